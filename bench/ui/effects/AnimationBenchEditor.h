/*
 * Gives the effect benchmarks a processor with an open editor and one shared loop that times a
 * tick plus a repaint. A caller needs JUCE initialised before it creates this, and must destroy
 * panels built on the editor first.
 */
#pragma once

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

/** A processor with its software-painted editor, for the effect animation frames. */
struct AnimationBenchEditor
{
    AnimationBenchEditor()
    {
        processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        editor.reset (processor.createEditorIfNeeded());
    }
    ~AnimationBenchEditor() { editor.reset(); }

    RumblixAudioProcessorEditor& get() { return dynamic_cast<RumblixAudioProcessorEditor&> (*editor); }
    /* The module is used unchecked, so the id must name one that the graph holds. */
    ModuleInfo info (const char* moduleId) { return processor.getSynthManager().getGraph().getModule (moduleId)->getInfo(); }

    /** One frame: the tick, then the component painted at zoom 0.9. */
    template <typename Tick>
    static void frames (benchmark::State& state, juce::Component& c, Tick&& tick)
    {
        constexpr float zoom = 0.9f;
        /* The size is read once, so the component must be laid out beforehand: 224 x 189 gives a
           202 x 170 image. */
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * zoom),
                           juce::roundToInt ((float) c.getHeight() * zoom), true);
        for (auto _ : state)
        {
            tick();
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (zoom));
            c.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }

    /* Declared before the editor, so that it outlives it. */
    RumblixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
