#include "PresetManager.h"

#include "PresetFileNames.h"
#include "PresetManagerInternals.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"
#include "engine/graph/NodeManager.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"

juce::Result PresetManager::setPresetFavorited (Preset* preset, bool favourite)
{
    if (preset == nullptr)
        return juce::Result::fail ("No preset");

    const auto library = findPresetByUuid (preset->getUuid());
    if (library == nullptr)
        return juce::Result::fail ("The preset is not in the library");

    // The star shows what the file says: a flag that could not be stored (a full disk,
    // a file gone or damaged meanwhile) is taken back and reported.
    const bool was = library->isFavorited();
    const bool written = library->setFavorited (favourite);
    if (! written)
        library->state.setProperty ("favorited", was, nullptr);
    else if (const auto current = getCurrentPreset(); current != nullptr && current->getUuid() == library->getUuid())
        current->state.setProperty ("favorited", favourite, nullptr);

    updateFilteredList();
    if (written)
        return juce::Result::ok();

    const auto problem = "Could not write " + library->presetFile.getFullPathName();
    GuardedXmlReader::report ("did not store the favourite of " + library->presetFile.getFullPathName(),
                              "the file could not be written");
    return juce::Result::fail (problem);
}

juce::Result PresetManager::renamePreset (Preset& preset, const juce::String& newName)
{
    if (PresetFileNames::toPresetFileName (newName).isEmpty())
        return juce::Result::fail ("The name \"" + newName + "\" cannot be used");

    const auto oldFile = preset.presetFile;
    const bool renamed = preset.rename (newName);
    if (! renamed && preset.presetFile == oldFile)
        return juce::Result::fail ("Could not rename the preset: is there another one of that name?");

    if (const auto current = getCurrentPreset(); current != nullptr && current->getUuid() == preset.getUuid())
    {
        current->presetFile = preset.presetFile;
        current->state.setProperty ("name", preset.getName(), nullptr);
    }

    scanPresetFolder();
    updateFilteredList();
    return renamed ? juce::Result::ok() : juce::Result::fail ("Renamed, but could not rewrite " + preset.presetFile.getFullPathName());
}

juce::Result PresetManager::savePreset (const juce::String& name, const juce::String& packName, bool replaceExisting)
{
    auto file = getPresetFile (name, packName);
    if (file == juce::File())
        return juce::Result::fail ("The name cannot be used for a preset or pack");

    // Presets name their pack after the folder without its extension ("Vol.2" gives
    // "Vol"): save into the folder of the pack that carries that name.
    if (! file.getParentDirectory().isDirectory())
        for (const auto& pack : allPacks)
            if (pack->folder.getFileNameWithoutExtension() == packName)
            {
                file = pack->folder.getChildFile (file.getFileName());
                break;
            }

    const auto folder = file.getParentDirectory();
    if (! folder.getChildFile ("pack.xml").existsAsFile())
    {
        if (! FileManager::createFolder (folder))
            return juce::Result::fail ("Could not make the pack folder " + folder.getFullPathName()); // reported there
        PresetPack made (folder, true);
        if (! folder.getChildFile ("pack.xml").existsAsFile())
            return saveFailed ("Could not write the pack's manifest " + folder.getChildFile ("pack.xml").getFullPathName());
    }

    return writeCurrentState (file, name, replaceExisting);
}

juce::Result PresetManager::savePresetInPack (const juce::String& name, const PresetPack& pack, bool replaceExisting)
{
    const auto fileName = PresetFileNames::toPresetFileName (name);
    if (fileName.isEmpty())
        return juce::Result::fail ("The name cannot be used for a preset");

    const auto file = pack.folder.getChildFile (fileName);
    if (! SafePaths::isInside (file, presetsFolder()))
        return juce::Result::fail ("The pack is not in the presets folder");

    // Another instance (or the user) may have renamed or removed the pack since it was
    // listed. The line names its folder; the dialog says what happened.
    if (! pack.folder.isDirectory() || ! pack.folder.getChildFile ("pack.xml").existsAsFile())
    {
        const auto what = "The pack \"" + pack.name + "\" was renamed or removed meanwhile";
        GuardedXmlReader::report ("save failed", what + ": " + pack.folder.getFullPathName() + " no longer holds it");
        return juce::Result::fail (what);
    }

    return writeCurrentState (file, name, replaceExisting);
}

juce::Result PresetManager::writeCurrentState (const juce::File& file, const juce::String& typedName, bool replaceExisting)
{
    // The preset keeps the name as typed; only its file name is made safe.
    const auto folder = file.getParentDirectory();
    auto preset = createPresetFromCurrentState (PresetFileNames::presetName (typedName, file),
                                                folder.getFileNameWithoutExtension());
    const auto exists = "A preset named \"" + preset->getName() + "\" exists already in this pack";

    // Only a file that is there already may be replaced: this preset's own, or another
    // one when asked. A new file is made only where none is, in one step with the
    // check, so that of two instances saving one name the second is told too.
    auto mode = CompleteFileWriter::Mode::createNew;
    if (file.exists())
    {
        if (! replaceExisting && Preset (file).getUuid() != preset->getUuid())
            return juce::Result::fail (exists);
        mode = CompleteFileWriter::Mode::replace;
    }

    if (const auto written = preset->saveToFile (file, mode, openStream); ! written)
        return written.alreadyExists ? juce::Result::fail (exists)
                                     : saveFailed ("Could not write " + file.getFullPathName() + ": " + written.problem);

    // The saved preset is the current one now, as a load of its file would make it:
    // what it says of the sound besides the parameters (connections, effects, macros,
    // sample) is what was just written, so that later edits of the current preset (a
    // deleted sample taken out) reach this file. Its parameters stay the live state.
    if (const auto current = getCurrentPreset())
    {
        const juce::ScopedLock lock (current->stateLock);
        for (const auto* key : { "name", "uuid", "pack", "favorited" })
            current->state.setProperty (key, preset->state[key], nullptr);
        for (const auto* type : { "CONNS", "FXSLOTS", "MACROS", "SYNTH" })
            current->state.removeChild (current->state.getChildWithName (type), nullptr);
        for (const auto* type : { "CONNS", "FXSLOTS", "MACROS", "SYNTH" })
            if (const auto saved = preset->state.getChildWithName (type); saved.isValid())
                current->state.appendChild (saved.createCopy(), nullptr);
        current->presetFile = file;
    }

    scanPresetFolder();
    updateCurrentPack();
    updateFilteredList();
    return juce::Result::ok();
}

juce::Result PresetManager::deletePreset (const Preset& preset)
{
    const auto file = preset.presetFile;
    if (file == juce::File() || ! SafePaths::isInside (file, presetsFolder()) || ! SafePaths::isRegularFile (file)
        || file.isSymbolicLink() || ! file.hasFileExtension (PresetFileNames::extension))
        return juce::Result::fail ("The preset has no file in the presets folder");

    const bool deleted = file.deleteFile();
    scanPresetFolder();
    updateFilteredList();
    return deleted ? juce::Result::ok() : saveFailed ("Could not delete " + file.getFullPathName());
}

std::unique_ptr<Preset> PresetManager::createPresetFromCurrentState (const juce::String& name,
                                                                     const juce::String& pack) const
{
    auto result = std::make_unique<Preset>();
    auto uuid = juce::Uuid().toString();
    bool favorited = false;

    if (const auto current = getCurrentPreset(); current != nullptr && current->getName() == name && current->getPack() == pack)
    {
        uuid = current->getUuid();
        favorited = current->isFavorited();
    }

    result->state.setProperty ("name", name, nullptr);
    result->state.setProperty ("uuid", uuid, nullptr);
    result->state.setProperty ("pack", pack, nullptr);
    result->setFavorited (favorited);

    if (engine.params != nullptr)
        result->state.appendChild (engine.params->getValueTreeState().copyState(), nullptr);
    for (XMLProvider* owner : { static_cast<XMLProvider*> (engine.nodes), static_cast<XMLProvider*> (engine.effects),
                                static_cast<XMLProvider*> (engine.macros), static_cast<XMLProvider*> (engine.synth) })
        if (owner != nullptr)
        {
            const juce::ScopedLock lock (owner->stateLock);
            result->state.appendChild (owner->state.createCopy(), nullptr);
        }
    return result;
}

juce::ValueTree PresetManager::createPresetFromCurrentState() const
{
    const juce::ScopedLock lock (loadLock); // never half of an apply
    juce::String name, pack;
    if (const auto current = getCurrentPreset())
    {
        const juce::ScopedLock presetLock (current->stateLock);
        name = current->getName();
        pack = current->getPack();
    }
    return createPresetFromCurrentState (name, pack)->state;
}
