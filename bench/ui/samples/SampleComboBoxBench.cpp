#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "library/PersistentStore.h"
#include "library/SampleManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/SampleComboBox.h"

#include <benchmark/benchmark.h>

namespace
{
void runSql (const juce::String& statement)
{
    PersistentStore::getInstance()->database.run (statement, {}, {});
}

// Rebuilding the sample menu over 1,000 library rows in ten tags, with ten recent rows
// and twenty favourites (target: under 50 ms).
void BM_SampleComboBox_RebuildMenu1000Rows (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    runSql ("DELETE FROM samples");
    runSql ("DELETE FROM recent_samples");

    const auto folder = FileManager::getInstance()->samplesFolder;
    {
        // One short WAV, copied for every row so that each file exists.
        juce::AudioBuffer<float> data (1, 441);
        data.clear();
        const auto first = folder.getChildFile ("Bench0/template.wav");
        first.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (first), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (data, 0, 441);
    }

    auto* store = PersistentStore::getInstance();
    for (int t = 0; t < 10; ++t)
        store->ensureTag ("Bench" + juce::String (t));
    for (int i = 0; i < 1000; ++i)
    {
        orv::SampleDescriptor d;
        d.uuid = juce::Uuid().toDashedString();
        d.name = "Sample " + juce::String (i).paddedLeft ('0', 4);
        d.primaryTag = i < 100 ? juce::String ("Imported") : "Bench" + juce::String (i % 10);
        d.local_path = "/" + d.primaryTag + "/" + d.uuid + ".wav";
        d.is_favorite = i % 50 == 0;
        folder.getChildFile ("Bench0/template.wav").copyFileTo (folder.getChildFile (d.primaryTag).getChildFile (d.uuid + ".wav"));
        store->addSample (d);
    }

    {
        RumblixAudioProcessor processor;
        processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        auto& samples = processor.getSampleManager();
        samples.loadSampleList (orv::MessageBroadcaster::direct);
        for (int i = 0; i < 10; ++i)
            samples.addRecentSample (samples.getSample (i * 37));
        processor.getSynthManager().loadSampleByIndex (500);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        SampleComboBox box (dynamic_cast<RumblixAudioProcessorEditor&> (*editor), "Sample Selector");
        box.setSize (260, 32);
        box.setText (samples.getSample (500).name, juce::dontSendNotification);

        for (auto _ : state)
        {
            box.rebuildMenu();
            benchmark::DoNotOptimize (box.getNumItems());
        }
        state.counters["items"] = box.getNumItems();
    }

    runSql ("DELETE FROM samples");
    runSql ("DELETE FROM recent_samples");
    runSql ("DELETE FROM tags WHERE name LIKE 'Bench%'");
    for (int t = 0; t < 10; ++t)
        folder.getChildFile ("Bench" + juce::String (t)).deleteRecursively();
}
BENCHMARK (BM_SampleComboBox_RebuildMenu1000Rows)->Unit (benchmark::kMillisecond);
} // namespace
