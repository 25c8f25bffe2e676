/*
 * Times the blob editor panel in two ways: painting it whole into an image, and moving one of its
 * sliders. Both build a processor, an editor and a default config tree, then bind the panel's
 * controls to that tree before sizing it. The slider run reads the tree back after each step, so
 * the path from control to property is what it measures.
 */
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blobeditor/BlobMixerPanel.h"

#include <benchmark/benchmark.h>

namespace
{
// A full software repaint of the blob editor panel at 330 x 808 with every section
// open (target: under 3 ms median).
void BM_BlobMixerPanel_FullRepaintAllOpen (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    {
        // The inner scope destroys the panel before the editor, to which it was given a reference.
        auto tree = makeDefaultBlobConfig();
        BlobMixerPanel panel (dynamic_cast<RumblixAudioProcessorEditor&> (*editor), tree);
        panel.controlLayout.bindToTree (tree);
        panel.setSize (330, 808);
        panel.toggleAllSections();

        juce::Image image (juce::Image::ARGB, 330, 808, true);
        for (auto _ : state)
        {
            // A fresh Graphics for each pass starts with a clean transform and clip, while the
            // image's pixels carry over from the pass before.
            juce::Graphics g (image);
            panel.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (100, 300));
        }
    }
    editor.reset();
}
BENCHMARK (BM_BlobMixerPanel_FullRepaintAllOpen)->Unit (benchmark::kMillisecond);

// One slider step of a drag: the value reaches its tree property (one change) and the
// slider's row repaints.
void BM_BlobMixerPanel_SliderStep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    {
        auto tree = makeDefaultBlobConfig();
        BlobMixerPanel panel (dynamic_cast<RumblixAudioProcessorEditor&> (*editor), tree);
        panel.controlLayout.bindToTree (tree);
        panel.setSize (330, 808);
        // The third row of the first section; the read in the loop expects this slider to drive
        // the material's transparency, so reordering the rows would change what is measured.
        auto* slider = panel.controlLayout.getSections()[0]->rows[2].slider;

        double value = 0.0;
        for (auto _ : state)
        {
            // Climbs by 0.01 and returns to 0 once past 0.9, so that each pass asks for a new
            // value: JUCE sends no notification for an unchanged one.
            value = value > 0.9 ? 0.0 : value + 0.01;
            // The synchronous notification calls the listeners inside setValue, which keeps their
            // work within the timed pass.
            slider->setValue (value, juce::sendNotificationSync);
            benchmark::DoNotOptimize (tree.getChildWithName (BlobIDs::MATERIAL)[BlobIDs::transparency]);
        }
    }
    editor.reset();
}
BENCHMARK (BM_BlobMixerPanel_SliderStep)->Unit (benchmark::kMicrosecond);
} // namespace
