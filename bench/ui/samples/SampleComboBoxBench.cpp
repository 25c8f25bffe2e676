#include "bench/library/BoundSampleLibrary.h"
#include "bench/support/HeapInUse.h"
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

/** A processor and editor over a library at every bound of the sample menu: fifty
    thousand favourite samples (the list's bound) whose files exist, over 1,999 tags and
    "Imported" (the tag bound): every sample has a row in its tag's submenu, and the
    favourites fill theirs (maxSubmenuEntries). */
struct ChooserAtTheBound
{
    ChooserAtTheBound()
    {
        processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        processor.getSampleManager().loadSampleList (orv::MessageBroadcaster::direct);
        editor.reset (processor.createEditorIfNeeded());
        renewBox();
    }

    ~ChooserAtTheBound()
    {
        box.reset();
        editor.reset();
    }

    /** A new box, whose menu was never built. */
    void renewBox()
    {
        box.reset();
        box = std::make_unique<SampleComboBox> (dynamic_cast<RumblixAudioProcessorEditor&> (*editor), "Sample Selector");
        box->setSize (260, 32);
    }

    /** False, and the benchmark skipped, without a display for popups (run it under xvfb-run). */
    static bool hasDisplay (benchmark::State& state)
    {
        if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return true;
        state.SkipWithError ("needs a display");
        return false;
    }

    /** Dismisses the open menus and runs the message loop until their windows are gone. */
    static void closeMenus (int windowsBefore)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        while (juce::Desktop::getInstance().getNumComponents() > windowsBefore)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Without a window manager, X reports harmless errors for a popup's properties; as
    // for an application, JUCE then installs handlers that ignore them instead of ending
    // the process.
    struct AsAnApplication
    {
        AsAnApplication() { juce::JUCEApplicationBase::createInstance = [] { return (juce::JUCEApplicationBase*) nullptr; }; }
        ~AsAnApplication() { juce::JUCEApplicationBase::createInstance = nullptr; }
    } asAnApplication;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    BoundSampleLibrary library { SampleManager::maxListedSamples, true, 0, SampleManager::maxListedTags - 1 };
    RumblixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<SampleComboBox> box;
};

// Building the sample menu at the bound, as each sample chooser does when it is first
// needed and after the library changed. "heapMB" is what the built menu keeps.
// Target: under 500 ms and 50 MB.
void BM_SampleComboBox_RebuildMenuAtTheBound (benchmark::State& state)
{
    ChooserAtTheBound chooser;
    for (auto _ : state)
    {
        state.PauseTiming();
        chooser.renewBox();
        const auto before = heapBytesInUse();
        state.ResumeTiming();
        chooser.box->rebuildMenu();
        state.counters["heapMB"] = (double) (heapBytesInUse() - before) / (1024.0 * 1024.0);
    }
    state.counters["items"] = chooser.box->getNumItems();
}
BENCHMARK (BM_SampleComboBox_RebuildMenuAtTheBound)->Unit (benchmark::kMillisecond)->Iterations (3);

// Opening the chooser's popup over a menu already built at the bound, until its window
// is on the desktop (closing it is not timed). Needs a display (xvfb-run).
// "heapMB" is what the open popup holds. Target: under 200 ms and 100 MB.
void BM_SampleComboBox_OpenPopupAtTheBound (benchmark::State& state)
{
    ChooserAtTheBound chooser;
    if (! ChooserAtTheBound::hasDisplay (state))
        return;

    chooser.box->rebuildMenu();
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        chooser.box->showPopup();
        state.PauseTiming();
        state.counters["heapMB"] = (double) (heapBytesInUse() - before) / (1024.0 * 1024.0);
        ChooserAtTheBound::closeMenus (windowsBefore);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_SampleComboBox_OpenPopupAtTheBound)->Unit (benchmark::kMillisecond)->Iterations (3);

// Opening and closing a submenu at its bound, the favourites' 2,000 rows, as the popup
// shows it when the pointer rests on its entry (a menu window of its own); the window
// removes its entries in time growing with the square of their number. Needs a display.
// "heapMB" is what the open submenu holds. Target: under 100 ms.
void BM_SampleComboBox_OpenAndCloseASubmenuAtTheBound (benchmark::State& state)
{
    ChooserAtTheBound chooser;
    if (! ChooserAtTheBound::hasDisplay (state))
        return;

    chooser.box->rebuildMenu();
    const auto shown = chooser.box->getMenuToShow();
    std::unique_ptr<juce::PopupMenu> favourites;
    for (juce::PopupMenu::MenuItemIterator it (shown, false); it.next();)
        if (it.getItem().text == "Favorite Samples" && it.getItem().subMenu != nullptr)
            favourites = std::make_unique<juce::PopupMenu> (*it.getItem().subMenu);
    if (favourites == nullptr)
    {
        state.SkipWithError ("no favourites");
        return;
    }

    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        favourites->showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }));
        state.counters["heapMB"] = (double) (heapBytesInUse() - before) / (1024.0 * 1024.0);
        ChooserAtTheBound::closeMenus (windowsBefore);
    }
    state.counters["rows"] = favourites->getNumItems();
}
BENCHMARK (BM_SampleComboBox_OpenAndCloseASubmenuAtTheBound)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
