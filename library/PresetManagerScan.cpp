/*
 * Turns the folder tree below the presets folder into the in-memory library and derives the
 * filtered view from it. A scan walks the tree, makes the packs, reads each listed preset once and
 * shares that one object among the packs enclosing its file. The filtered list is a second layer:
 * copies of the packs that pass the selection, holding the same preset objects. It is not
 * refreshed by a scan, so a caller that rescans has to call updateFilteredList afterwards, or the
 * view keeps showing the previous scan's presets. The current preset is matched by uuid, because a
 * scan replaces the objects themselves.
 */
#include "PresetManager.h"

#include "PresetFileNames.h"
#include "PresetManagerInternals.h"
#include "engine/processor/MessageId.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/OwnTemporaryFiles.h"

#include <algorithm>
#include <map>

namespace
{
// Ignores case and compares runs of digits as numbers, so "Pad 2" comes before "pad 10".
bool naturalLess (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false) < 0;
}

/** What one walk below root finds: its folders and its preset files, at most limit of
    each; cut tells whether more were there. */
struct Walked
{
    juce::Array<juce::File> folders, files;
    // Set only when an entry beyond the limit turns up: with a limit of 3, three folders leave
    // foldersCut false and a fourth sets it.
    bool foldersCut = false, filesCut = false;
};

/** Walks the tree once for both kinds (every entry found costs a look at the disk),
    links not followed: one pointing back up would make the walk endless. */
Walked walk (const juce::File& root, int limit)
{
    Walked found;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const bool isFolder = entry.isDirectory();
        if (! isFolder && ! entry.getFile().getFileName().endsWith (PresetFileNames::extension))
            continue;

        auto& list = isFolder ? found.folders : found.files;
        auto& cut = isFolder ? found.foldersCut : found.filesCut;
        if (list.size() < limit)
            list.add (entry.getFile());
        else
            cut = true;

        // One full list is not enough to stop, since entries of the other kind may still follow.
        if (found.foldersCut && found.filesCut)
            break;
    }
    return found;
}
} // namespace

void PresetManager::scanPresetFolder()
{
    allPacks.clear();
    const auto root = presetsFolder();

    auto walked = walk (root, maxWalkedEntries);
    auto& folders = walked.folders;
    auto& files = walked.files;
    const bool foldersCut = walked.foldersCut, filesCut = walked.filesCut;
    // The iterator promises no order. Sorting first makes the pack bound below keep the same
    // packs, the first by folder name, on every scan of an unchanged tree.
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return naturalLess (a.getFileName(), b.getFileName()); });

    std::map<juce::String, PresetPack*> packsByFolder;
    int packsLeftOut = 0;
    for (const auto& folder : folders)
    {
        // The walk does not descend into a linked folder but still returns the link itself as an
        // entry, so it has to be turned away here.
        if (folder.isSymbolicLink())
        {
            reportOnce (folder, "did not follow the link", "links to folders are not scanned");
            continue;
        }
        // Counts packs, not folders: plain folders without a manifest do not use up the bound.
        if ((int) allPacks.size() >= packBound)
        {
            // Counted, not read.
            packsLeftOut += folder.getChildFile ("pack.xml").existsAsFile() ? 1 : 0;
            continue;
        }

        auto pack = std::make_shared<PresetPack> (folder, false);
        // With createIfMissing false a folder without pack.xml stays unloaded and nothing is
        // written to it. A manifest that exists but does not read still counts as loaded, so that
        // pack is listed and its problem reported.
        if (! pack->loaded)
            continue;
        if (pack->getReadProblem().isNotEmpty())
            reportOnce (folder.getChildFile ("pack.xml"), "cannot read", pack->getReadProblem());
        // A plain pointer is enough: allPacks takes ownership on the next line, and growing or
        // sorting that vector moves the shared pointers, not the packs.
        packsByFolder[folder.getFullPathName()] = pack.get();
        allPacks.push_back (std::move (pack));
    }

    // A preset belongs to every pack above it, a nested pack's to the enclosing ones
    // too: each file is listed once for the whole folder and read once, however many
    // packs hold it. Taken in name order, each pack's presets come out sorted.
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b) { return naturalLess (a.getFileName(), b.getFileName()); });

    // The packs that hold the files of a folder, worked out once per folder: up to the
    // nearest folder already known (the root is), then back down.
    std::map<juce::String, std::vector<PresetPack*>> holders { { root.getFullPathName(), {} } };
    // For root/A/B with packs in both A and B, the climb collects B, then A, and stops at the root
    // with its empty list. Going back down stores {A} for A and {A, B} for B. A later folder
    // root/A/C then climbs only as far as A.
    const auto packsHolding = [&] (const juce::File& folder)
    {
        std::vector<juce::File> unknown;
        auto known = holders.find (folder.getFullPathName());
        for (auto above = folder; known == holders.end() && above.isAChildOf (root);)
        {
            unknown.push_back (above);
            above = above.getParentDirectory();
            known = holders.find (above.getFullPathName());
        }

        auto packs = known != holders.end() ? known->second : std::vector<PresetPack*>();
        for (auto f = unknown.rbegin(); f != unknown.rend(); ++f)
        {
            if (const auto own = packsByFolder.find (f->getFullPathName()); own != packsByFolder.end())
                packs.push_back (own->second);
            // Stored for folders that are no pack too; they pass on the list of the folder above.
            holders.emplace (f->getFullPathName(), packs);
        }
        return packs;
    };

    int presetsListed = 0, presetsLeftOut = 0;
    for (const auto& file : files)
    {
        // A save cut short leaves its hidden temporary file: no preset of the pack.
        if (OwnTemporaryFiles::isTemporaryName (file.getFileName(), { "*" + PresetFileNames::extension }))
            continue;

        const auto packs = packsHolding (file.getParentDirectory());
        // Files outside every pack, such as those directly in the root, are skipped before
        // counting, so they neither use up the bound nor appear in the report.
        if (packs.empty())
            continue;
        // The counter runs on past the bound. With a bound of 100 and 103 files it ends at 103
        // with 3 left out, which is why the report below takes the smaller of counter and bound.
        if (presetsListed++ >= presetBound)
        {
            ++presetsLeftOut;
            continue;
        }

        auto preset = std::make_shared<Preset> (file, Preset::Contents::rootProperties);
        if (! preset->isReadable())
            reportOnce (file, "cannot read", preset->getReadProblem());
        // An unreadable preset is listed as well. All packs get the same object, so a favourite
        // changed through one shows in the others.
        for (auto* pack : packs)
            pack->presets.push_back (preset);
    }

    // When the walk itself was cut the true total is unknown, so the sum is worded as "more than".
    const auto reportCut = [this, &root] (const juce::String& kind, int listed, int leftOut, bool walkCut)
    {
        if (leftOut == 0 && ! walkCut)
            return;
        reportOnce (root, "listed only part of",
                    "it holds " + juce::String (walkCut ? "more than " : "") + juce::String (listed + leftOut) + " " + kind
                        + ": only the first " + juce::String (listed) + " by name are listed, "
                        + (walkCut ? juce::String ("the others are left out") : GuardedXmlReader::leftOut (leftOut))
                        + " (no library of one instrument holds that many); the files are left as they are");
    };
    reportCut ("packs", (int) allPacks.size(), packsLeftOut, foldersCut);
    reportCut ("presets", juce::jmin (presetsListed, presetBound), presetsLeftOut, filesCut);

    // Until here the packs stood in folder name order; from now on they are ordered by the name in
    // their manifest, with plain string comparison.
    std::sort (allPacks.begin(), allPacks.end(), [] (const auto& a, const auto& b) { return a->name < b->name; });
    // Needs the packs filled, as it looks the current preset up in them.
    adoptFavouriteFromFile();
}

void PresetManager::adoptFavouriteFromFile()
{
    // The file of the current preset may have been replaced (an import, another
    // program): its star shows what the file says now.
    const auto current = getCurrentPreset();
    if (current == nullptr || current->presetFile == juce::File() || current->getUuid().isEmpty())
        return;

    for (const auto& pack : allPacks)
        for (const auto& preset : pack->presets)
            if (preset->presetFile == current->presetFile && preset->getUuid() == current->getUuid())
            {
                // Path and uuid must both match: a different preset now lying at the same path
                // does not pass on its star.
                const juce::ScopedLock lock (current->stateLock);
                current->state.setProperty ("favorited", preset->isFavorited(), nullptr);
                return;
            }
}

void PresetManager::updateFilteredList()
{
    filteredPacks.clear();

    for (const auto& pack : allPacks)
    {
        if (! isPackSelected (pack->name) || pack->presets.empty())
            continue;

        // The copy comes without presets; those that pass the filter are added below, while the
        // pack in allPacks keeps its full list.
        auto copy = PresetPack::createFilteredCopy (*pack);
        for (const auto& preset : pack->presets)
            if ((! showFavouritesOnly || preset->isFavorited())
                && (searchText.isEmpty() || preset->getName().containsIgnoreCase (searchText)))
                copy->presets.push_back (preset);

        if (! copy->presets.empty())
            filteredPacks.push_back (std::move (copy));
    }

    std::sort (filteredPacks.begin(), filteredPacks.end(), [] (const auto& a, const auto& b) { return a->name < b->name; });

    // Before the messages, so that listeners find indices that fit the new list.
    updateCurrentFilteredPack();
    sendActionMessage ("PresetManager::updateFilteredList");
    sendDirect (orv::Message (MessageId::presetListChanged));
}

bool PresetManager::isPackSelected (const juce::String& packName) const
{
    // An empty selection means no restriction, so deselecting the last pack shows all of them
    // again.
    return selectedPackNames.empty()
           || std::find (selectedPackNames.begin(), selectedPackNames.end(), packName) != selectedPackNames.end();
}

void PresetManager::deselectPack (const juce::String& packName)
{
    const auto found = std::find (selectedPackNames.begin(), selectedPackNames.end(), packName);
    if (found != selectedPackNames.end())
        selectedPackNames.erase (found);
    updateFilteredList();
}

std::shared_ptr<Preset> PresetManager::findPresetByUuid (const juce::String& uuid) const
{
    for (const auto& pack : allPacks)
        for (const auto& preset : pack->presets)
            if (preset->getUuid() == uuid)
                return preset;
    // With duplicate uuids the first pack by name wins; an unknown uuid gives null.
    return {};
}

void PresetManager::updateCurrentPack()
{
    const auto current = getCurrentPreset();
    if (current == nullptr)
        return;

    const auto uuid = current->getUuid();
    for (const auto& pack : allPacks)
        for (const auto& preset : pack->presets)
            if (preset->getUuid() == uuid)
            {
                currentPack = pack; // the last pack holding it wins
                // Leaves only the inner loop; the search goes on through the remaining packs.
                break;
            }
}

void PresetManager::updateCurrentFilteredPack()
{
    const auto current = getCurrentPreset();
    if (current == nullptr)
        return;

    // Both stay -1 when the filter hides the current preset; currentPack then keeps its former
    // value.
    currentPackIndex = -1;
    currentPresetIndex = -1;
    const auto uuid = current->getUuid();
    // The first match ends both loops, so a preset held by nested packs is placed in the one whose
    // name sorts first.
    for (size_t p = 0; p < filteredPacks.size() && currentPackIndex < 0; ++p)
        for (size_t i = 0; i < filteredPacks[p]->presets.size(); ++i)
            if (filteredPacks[p]->presets[i]->getUuid() == uuid)
            {
                currentPackIndex = (juce::int64) p;
                currentPresetIndex = (juce::int64) i;
                currentPack = filteredPacks[p];
                break;
            }

    pendingPackIndex = currentPackIndex.load();
    pendingPresetIndex = currentPresetIndex.load();
}

juce::File PresetManager::getPresetFile (const juce::String& presetName, const juce::String& packName)
{
    const auto fileName = PresetFileNames::toPresetFileName (presetName);
    const auto packFolderName = PresetFileNames::toSafeName (packName);
    // An empty File is the sign of failure, which callers have to test for.
    if (fileName.isEmpty() || packFolderName.isEmpty())
        return {};

    const auto root = presetsFolder();
    const auto file = root.getChildFile (packFolderName).getChildFile (fileName);
    return PresetFileNames::isInside (file, root) ? file : juce::File();
}

juce::String PresetManager::getPresetName (const Preset* preset)
{
    return preset != nullptr ? preset->getName() : juce::String ("no preset loaded");
}

juce::String PresetManager::getPresetPackName (const Preset& preset)
{
    return preset.getPack();
}
