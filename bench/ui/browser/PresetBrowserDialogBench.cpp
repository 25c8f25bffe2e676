/*
 * Times what one search keystroke costs the preset browser in a library of 5,000 or 10,000
 * presets. It empties the presets folder, has the engine save one preset, multiplies that file as
 * text over 100 packs, and scans the result before the browser opens. Each timed pass changes the
 * search text, refilters in the manager and then calls the listeners directly. The folder is
 * emptied again at the end, so nothing kept there survives a run.
 */
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "library/PresetManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/browser/PackList.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// One search keystroke in a library of 100 packs of 50 presets (and of 100, ten thousand
// presets, the library's bound): the manager refilters, the browser rebuilds its list
// rows, pack tiles and count (target: under 30 ms for the first).
void BM_PresetBrowserDialog_RefilterOnKeystroke (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto root = FileManager::getInstance()->presetsFolder;
    for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();

    {
        RumblixAudioProcessor processor;
        processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        auto& presets = processor.getPresetManager();

        // One preset written by the engine, copied under other names and uuids.
        presets.createPack ("Pack 000");
        // The pack just created must be first in the manager's list, because the saved file is
        // read back from the folder "Pack 000".
        presets.savePresetInPack ("Template", *presets.allPacks.front(), false);
        const auto text = root.getChildFile ("Pack 000/Template.rumx").loadFileAsString();
        // Left in place, the template would give the first pack one preset too many.
        root.getChildFile ("Pack 000/Template.rumx").deleteFile();
        const auto perPack = (int) state.range (0);
        for (int p = 0; p < 100; ++p)
        {
            const auto folder = root.getChildFile ("Pack " + juce::String (p).paddedLeft ('0', 3));
            folder.createDirectory();
            folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + folder.getFileName() + "\"/>");
            for (int i = 0; i < perPack; ++i)
            {
                // The running number keeps names unique across packs: with 50 per pack, pack 2 and
                // i = 3 give "Lead 103".
                const auto name = (i % 2 == 0 ? "Bass " : "Lead ") + juce::String (p * perPack + i);
                // The current preset's uuid must be the one in the saved text. If it were not
                // found, the replacement would change nothing and the copies would share a uuid.
                folder.getChildFile (name + ".rumx")
                    .replaceWithText (text.replace ("Template", name).replace (presets.getCurrentPreset()->getUuid(),
                                                                               juce::Uuid().toDashedString()));
            }
        }
        presets.scanPresetFolder();
        presets.updateFilteredList();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        PresetBrowserDialog browser (dynamic_cast<RumblixAudioProcessorEditor&> (*editor));
        browser.setSize (1176, 808);
        browser.setVisible (true);

        int keystroke = 0;
        for (auto _ : state)
        {
            // "b", "ba", "b", "ba"...: every keystroke changes the filter.
            presets.searchText = (keystroke++ % 2 == 0) ? "b" : "ba";
            // The filter runs first, so that both callbacks work from the new result.
            presets.updateFilteredList();
            browser.actionListenerCallback ("PresetManager::updateFilteredList");
            browser.packList->actionListenerCallback ("PresetManager::updateFilteredList");
            benchmark::DoNotOptimize (browser.countLabel->getText());
        }
        state.counters["presets"] = 100 * perPack;
    }

    for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}
// The fixed count spares repeated calls to find one, each of which would write the whole library
// again.
BENCHMARK (BM_PresetBrowserDialog_RefilterOnKeystroke)->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace
