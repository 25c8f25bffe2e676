/*
 * Times the browser's pack column against a library of one thousand packs written to disk for the
 * run. One shared routine empties the presets folder, writes and scans the packs, opens an editor,
 * hands both to the benchmark's body and empties the folder again. The two bodies time building
 * the column and refiltering with a column already built. Whatever the presets folder held before
 * a run is deleted.
 */
#include "bench/support/HeapInUse.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "library/PresetManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/browser/PackList.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int packCount = 1000;

/** The library's packs, each of one small preset, scanned into the processor's manager. */
void makePacks (PresetManager& presets)
{
    const auto root = FileManager::getInstance()->presetsFolder;
    for (int p = 0; p < packCount; ++p)
    {
        // Padding to four digits keeps name order equal to number order: 7 gives "Pack 0007", 999
        // gives "Pack 0999".
        const auto folder = root.getChildFile ("Pack " + juce::String (p).paddedLeft ('0', 4));
        folder.createDirectory();
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + folder.getFileName() + "\"/>");
        folder.getChildFile ("Bass.rumx")
            .replaceWithText ("<PRESET name=\"Bass\" uuid=\"" + juce::Uuid().toDashedString() + "\"><PARAMS/></PRESET>");
    }
    // The files were written behind the manager's back, so the scan must come first for the filter
    // to have them.
    presets.scanPresetFolder();
    presets.updateFilteredList();
}

void clearLibrary()
{
    for (const auto& child : FileManager::getInstance()->presetsFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}

// The body runs while processor and editor are alive, and what it builds on the editor must be
// gone when it returns. The inner scope then frees the editor before the processor, and both
// before the folder is emptied.
template <typename Body>
void withPackColumn (benchmark::State& state, Body&& body)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    clearLibrary();
    {
        RumblixAudioProcessor processor;
        processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        makePacks (processor.getPresetManager());
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        body (dynamic_cast<RumblixAudioProcessorEditor&> (*editor), processor.getPresetManager());
        state.counters["packs"] = packCount;
    }
    clearLibrary();
}
} // namespace

// The pack column of a library at the pack bound, as the browser makes it with the editor.
static void BM_PackList_BuildColumnOfAThousandPacks (benchmark::State& state)
{
    withPackColumn (state, [&state] (RumblixAudioProcessorEditor& editor, PresetManager&)
    {
        double held = 0.0;
        for (auto _ : state)
        {
            const auto before = heapBytesInUse();
            PackList list (editor);
            // The count covers the whole heap, so nothing else may allocate between the two reads.
            // Each pass overwrites the figure and the last one is reported.
            held = heapBytesInUse() - before;
            benchmark::DoNotOptimize (list.getHeight());
        }
        state.counters["bytesHeld"] = held;
    });
}
BENCHMARK (BM_PackList_BuildColumnOfAThousandPacks)->Unit (benchmark::kMillisecond);

// A search keystroke in the browser refilters the list, which the column hears.
static void BM_PackList_RefilterWithAThousandPacks (benchmark::State& state)
{
    withPackColumn (state, [&state] (RumblixAudioProcessorEditor& editor, PresetManager& presets)
    {
        PackList list (editor);
        for (auto _ : state)
        {
            presets.updateFilteredList();
            // No message loop runs here, so a direct call puts the column's work inside the timed
            // pass.
            list.actionListenerCallback ("PresetManager::updateFilteredList");
            benchmark::DoNotOptimize (list.getHeight());
        }
    });
}
BENCHMARK (BM_PackList_RefilterWithAThousandPacks)->Unit (benchmark::kMillisecond);
