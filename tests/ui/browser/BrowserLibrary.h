/*
 * Builds packs and presets for browser tests through the preset manager's own calls, then looks
 * them up by name. make saves the presets, clears the filters, scans the folder and refreshes the
 * filtered list, in that order, so a test starts from an unfiltered view.
 */
#pragma once

#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetLibraryFolder.h"
#include "library/PresetManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

/** A preset library made by the engine itself in the test run's "Presets" folder:
    packs through PresetManager::createPack, presets by saving the engine's state into
    them. Emptied before and after. */
class BrowserLibrary
{
public:
    using PackContents = std::pair<juce::String, std::initializer_list<const char*>>;

    explicit BrowserLibrary (PresetManager& manager) : presets (manager) {}

    void make (std::initializer_list<PackContents> packs)
    {
        for (const auto& [packName, presetNames] : packs)
        {
            /* A failed assertion returns from make only; the calling test goes on with a partly
               built library. */
            ASSERT_TRUE (presets.createPack (packName).wasOk()) << packName;
            const auto pack = find (packName);
            ASSERT_NE (pack, nullptr) << packName;
            for (const auto* presetName : presetNames)
                ASSERT_TRUE (presets.savePresetInPack (presetName, *pack, false).wasOk()) << presetName;
        }
        presets.selectedPackNames.clear();
        presets.showFavouritesOnly = false;
        presets.searchText = {};
        presets.scanPresetFolder();
        presets.updateFilteredList();
    }

    std::shared_ptr<PresetPack> find (const juce::String& packName) const
    {
        /* Exact, case-sensitive match; the first hit wins and an unknown name gives null. */
        for (const auto& pack : presets.allPacks)
            if (pack->name == packName)
                return pack;
        return {};
    }

    std::shared_ptr<Preset> preset (const juce::String& packName, const juce::String& presetName) const
    {
        if (const auto pack = find (packName))
            for (const auto& p : pack->presets)
                if (p->getName() == presetName)
                    return p;
        return {};
    }

    juce::File root() const { return folder.root(); }

    PresetLibraryFolder folder;
    /* Held by reference, so the manager must outlive this object. */
    PresetManager& presets;
};
