/*
 * Changes packs on disk, each a folder with a pack.xml manifest under the presets folder, and
 * keeps the library in step. Renaming, creating, deleting and giving a picture follow one order:
 * check the name or path, change the disk, then rescan and rebuild the filtered list from what is
 * there. Saving a blob configuration does not rescan; it writes one manifest and patches the other
 * pack objects of that name in memory. A failed disk step goes through saveFailed, while a refused
 * argument returns a plain failure.
 */
#include "PresetManager.h"

#include "GuardedImageReader.h"
#include "PresetFileNames.h"
#include "PresetManagerInternals.h"
#include "shared/files/SafePaths.h"

#include <algorithm>

juce::Result PresetManager::renamePack (std::shared_ptr<PresetPack> pack, const juce::String& newName)
{
    if (pack == nullptr)
        return juce::Result::fail ("No pack");

    // The manifest keeps the trimmed name as typed, the folder gets its safe form, so the two may
    // differ. Two display names can give the same folder name; then nothing is moved and only the
    // manifest changes.
    const auto displayName = newName.trim();
    const auto folderName = PresetFileNames::toSafeName (displayName);
    if (folderName.isEmpty())
        return juce::Result::fail ("The name \"" + newName + "\" cannot be used");

    const auto oldFolder = pack->folder;
    const auto newFolder = oldFolder.getSiblingFile (folderName);
    if (! PresetFileNames::isInside (newFolder, presetsFolder()))
        return juce::Result::fail ("The pack is not in the presets folder");

    if (newFolder != oldFolder)
    {
        if (newFolder.exists())
            return juce::Result::fail ("A folder named \"" + folderName + "\" exists already");
        if (! oldFolder.moveFileTo (newFolder))
            return saveFailed ("Could not move the pack folder " + oldFolder.getFullPathName() + " to "
                               + newFolder.getFullPathName());
    }

    // The rename is whole or not at all: a manifest that cannot be written (a full
    // disk) takes the folder back, and the pack keeps its name.
    const auto oldName = pack->name;
    // A deep copy is needed: a ValueTree is a handle to shared data, so a plain assignment would
    // change along with the setProperty below and leave nothing to go back to.
    const auto oldState = pack->state.createCopy();
    pack->folder = newFolder;
    pack->name = displayName;
    pack->state.setProperty ("name", displayName, nullptr);
    if (const auto written = pack->saveManifest (openStream); ! written)
    {
        pack->folder = oldFolder;
        pack->name = oldName;
        // Copies the old properties back into the same tree object, so other handles to it see the
        // old name again. Children are not touched, and the rename changed none.
        pack->state.copyPropertiesFrom (oldState, nullptr);
        const auto why = "Could not write the pack's manifest: " + written.problem;
        // If the folder never moved, the first test is enough and no move back is tried.
        if (newFolder == oldFolder || newFolder.moveFileTo (oldFolder))
            return saveFailed (why + "; the pack keeps its name and its folder " + oldFolder.getFullPathName());

        // The folder stays moved under its old manifest: the library shows it as it is.
        scanPresetFolder();
        updateCurrentPack();
        updateFilteredList();
        return saveFailed (why + ", and its folder could not be moved back from " + newFolder.getFullPathName() + " to "
                           + oldFolder.getFullPathName());
    }

    // The selection is kept by name, so it must take the new name before the list is filtered
    // again, or the renamed pack would drop out of it. The new name may be selected already and is
    // not entered twice.
    if (isPackSelected (oldName))
    {
        const auto found = std::find (selectedPackNames.begin(), selectedPackNames.end(), oldName);
        if (found != selectedPackNames.end())
            selectedPackNames.erase (found);
        if (std::find (selectedPackNames.begin(), selectedPackNames.end(), displayName) == selectedPackNames.end())
            selectedPackNames.push_back (displayName);
    }

    scanPresetFolder();
    // The current preset follows its file to the new folder.
    if (const auto current = getCurrentPreset())
        if (const auto library = findPresetByUuid (current->getUuid()); library != nullptr && current->getUuid().isNotEmpty())
        {
            current->presetFile = library->presetFile;
            current->state.setProperty ("pack", library->getPack(), nullptr);
        }
    updateCurrentPack();
    updateFilteredList();
    sendActionMessage ("PresetManager::renamedPack");
    return juce::Result::ok();
}

juce::Result PresetManager::createPack (const juce::String& name)
{
    const auto folderName = PresetFileNames::toSafeName (name);
    if (folderName.isEmpty())
        return juce::Result::fail ("The name \"" + name + "\" cannot be used for a pack");

    const auto root = presetsFolder();
    const auto folder = root.getChildFile (folderName);
    if (! SafePaths::isInside (folder, root))
        return juce::Result::fail ("The pack would not be in the presets folder");

    if (! folder.isDirectory() && ! FileManager::createFolder (folder))
        return saveFailed ("Could not make the pack folder " + folder.getFullPathName());

    // A folder that exists without a manifest is made into a pack. One that has a manifest is left
    // as it is, and the call still succeeds.
    if (! folder.getChildFile ("pack.xml").existsAsFile())
    {
        // Only the file counts here, not the object, which goes at the end of this block; the
        // library gets its own from the scan.
        PresetPack made (folder, true);
        if (! folder.getChildFile ("pack.xml").existsAsFile())
            return saveFailed ("Could not write the pack's manifest in " + folder.getFullPathName());
    }

    scanPresetFolder();
    updateFilteredList();
    sendActionMessage ("PresetManager::createNewPack");
    return juce::Result::ok();
}

juce::Result PresetManager::deletePack (const std::shared_ptr<PresetPack>& pack)
{
    if (pack == nullptr)
        return juce::Result::fail ("No pack");

    const auto root = presetsFolder();
    const auto folder = pack->folder;
    // A link is refused even when it lies in the presets folder, since its contents may be
    // elsewhere.
    if (! SafePaths::isInside (folder, root) || ! folder.isDirectory() || folder.isSymbolicLink())
        return juce::Result::fail ("The pack's folder is not in the presets folder");

    const auto found = std::find (selectedPackNames.begin(), selectedPackNames.end(), pack->name);
    if (found != selectedPackNames.end())
        selectedPackNames.erase (found);

    // The trash comes first if a handler is set; deleting for good is the fallback. The false
    // keeps the deletion from following links out of the pack.
    const bool trashed = moveFolderToTrash != nullptr && moveFolderToTrash (folder);
    if (! trashed && folder.exists())
        folder.deleteRecursively (false);
    // Success is judged by the folder itself, not by what the calls returned. The rescan below
    // runs either way, because a failed deletion may have removed some of the files.
    const bool gone = ! folder.exists();

    scanPresetFolder();
    updateCurrentPack();
    updateFilteredList();
    if (! gone)
        return saveFailed ("Could not delete the pack folder " + folder.getFullPathName());

    sendActionMessage ("PresetManager::deletedPack");
    return juce::Result::ok();
}

juce::Result PresetManager::setPackImage (const std::shared_ptr<PresetPack>& pack, const juce::File& picture)
{
    if (pack == nullptr || ! SafePaths::isInside (pack->folder, presetsFolder()) || ! pack->folder.isDirectory())
        return juce::Result::fail ("The pack is not in the presets folder");

    if (! SafePaths::isRegularFile (picture))
        return juce::Result::fail ("The picture is not a file");
    // Decoded before anything is copied, so an unreadable picture leaves the pack's present ones
    // alone.
    const auto image = GuardedImageReader::loadFrom (picture);
    if (image.isNull())
        return juce::Result::fail ("The picture could not be read");

    juce::String problem;
    for (const auto* baseName : { "pack_square", "pack_rectangle" })
    {
        const auto target = pack->folder.getChildFile (juce::String (baseName) + ".png");
        if (! SafePaths::isInside (target, presetsFolder())
            || ! SafePaths::copyRegularFile (picture, target, SafePaths::maxCopyBytes, problem))
            return saveFailed ("Could not copy the picture into " + pack->folder.getFullPathName() + ": " + problem);

        // The pack finds the last picture of a name; only the new one may be left.
        for (const auto* other : { ".jpg", ".jpeg" })
            pack->folder.getChildFile (juce::String (baseName) + other).deleteFile();
    }

    // The copies hold the picture just read, so its corner gives the colour.
    pack->loadPackImages();
    juce::Result result = juce::Result::ok();
    if (const auto& square = image; ! pack->squarePicture.isDefault())
    {
        // Takes the last column of the second row; a picture one pixel high has only row 0. So 400
        // x 300 reads (399, 1) and 400 x 1 reads (399, 0). Opaque red is stored as "ffff0000".
        const auto pixel = square.getPixelAt (square.getWidth() - 1, juce::jmin (1, square.getHeight() - 1));
        pack->state.setProperty ("color", juce::String::toHexString ((int) pixel.getARGB()), nullptr);
        if (const auto written = pack->saveManifest (openStream); ! written)
            result = saveFailed ("Could not write the pack's manifest in " + pack->folder.getFullPathName() + ": "
                                 + written.problem);
    }

    scanPresetFolder();
    updateCurrentPack();
    updateFilteredList();
    return result;
}

juce::ValueTree PresetManager::getCurrentPackBlobConfig() const
{
    if (getCurrentPreset() == nullptr || currentPack == nullptr)
        return {};
    return findBlobConfigChild (*currentPack);
}

bool PresetManager::saveBlobConfigToPack (const juce::String& packName, const juce::ValueTree& blobConfig)
{
    if (! blobConfig.isValid())
        return false;

    const auto found = std::find_if (allPacks.begin(), allPacks.end(), [&] (const auto& p) { return p->name == packName; });
    if (found == allPacks.end())
        return false;

    auto& pack = **found;
    replacePackBlobConfig (pack, blobConfig);
    const auto written = pack.saveManifest (openStream);
    if (! written)
        saveFailed ("Could not write the pack's manifest in " + pack.folder.getFullPathName() + ": " + written.problem);

    // The filtered list and currentPack may hold other objects for the same pack, so each gets the
    // configuration too. This happens even if the manifest could not be written: the session then
    // uses the new configuration while the caller gets false.
    for (const auto& copy : filteredPacks)
        if (copy->name == packName)
            replacePackBlobConfig (*copy, blobConfig);
    if (currentPack != nullptr && currentPack.get() != &pack && currentPack->name == packName)
        replacePackBlobConfig (*currentPack, blobConfig);
    return written.ok();
}

void PresetManager::replacePackBlobConfig (PresetPack& pack, const juce::ValueTree& blobConfig)
{
    // Runs backwards so that a removal does not shift the children still to be visited. Every
    // BLOB_CONFIG goes, so exactly one is left after the append.
    for (int i = pack.state.getNumChildren(); --i >= 0;)
        if (pack.state.getChild (i).hasType ("BLOB_CONFIG"))
            pack.state.removeChild (i, nullptr);
    // A tree node can have only one parent, so each pack needs a copy of its own.
    pack.state.appendChild (blobConfig.createCopy(), nullptr);
}
