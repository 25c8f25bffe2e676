#include "engine/processor/FXManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXPanel.h"

#include <benchmark/benchmark.h>

namespace
{
const char* const fourSlots[] = { "fx1-fx0-TubeDistortion", "fx1-fx0-TapeDrive", "fx1-fx0-Compressor",
                                  "fx1-fx0-Noise" };

/** A processor with its editor painted in software and an effects panel of four frames. */
struct EffectsRow
{
    explicit EffectsRow (int width, int height)
    {
        auto& settings = processor.getSettingsManager().state;
        previousOpenGL = settings.getProperty (SettingsIDs::disableOpenGL);
        settings.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        editor.reset (processor.createEditorIfNeeded());
        panel = std::make_unique<FXPanel> (dynamic_cast<RumblixAudioProcessorEditor&> (*editor));
        panel->setSize (width, height);
        std::vector<juce::String> ids;
        for (int k = 0; k < 4; ++k)
            ids.push_back (juce::String (fourSlots[k]) + juce::String (k + 1));
        processor.getFXManager().pushStack (ids, { StackActionMeta::initialFill, {}, {} });
        rebuild();
    }
    ~EffectsRow()
    {
        panel.reset();
        editor.reset();
        auto& settings = processor.getSettingsManager().state;
        if (previousOpenGL.isVoid())
            settings.removeProperty (SettingsIDs::disableOpenGL, nullptr);
        else
            settings.setProperty (SettingsIDs::disableOpenGL, previousOpenGL, nullptr);
    }
    /** Delivers a message 23 with the four committed slots, as the message loop would. */
    void rebuild()
    {
        FXMessage message;
        for (int k = 0; k < 4; ++k)
            message.slotNames[k] = fourSlots[k];
        message.action = StackActionMeta::initialFill;
        panel->getRow().handleMessage (message);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<FXPanel> panel;
    juce::var previousOpenGL;
};

// Message 23 with four effects: every frame deleted and built again, then laid out
// (target: under 4 ms).
void BM_FXPanel_RebuildFourFrames (benchmark::State& state)
{
    EffectsRow row (624, 456);
    for (auto _ : state)
    {
        row.rebuild();
        benchmark::DoNotOptimize (row.panel->getRow().getWidth());
    }
    state.counters["frames"] = (double) row.panel->getRow().getModules().size();
}

// A full software repaint of the panel at 624 x 456 drawn at zoom 0.9 (target: under 4 ms).
void BM_FXPanel_FullRepaint (benchmark::State& state)
{
    EffectsRow row (624, 456);
    const float zoom = 0.9f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (624 * zoom), juce::roundToInt (456 * zoom), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        row.panel->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
} // namespace

BENCHMARK (BM_FXPanel_RebuildFourFrames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FXPanel_FullRepaint)->Unit (benchmark::kMillisecond);
