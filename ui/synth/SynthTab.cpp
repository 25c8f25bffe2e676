/*
 * Shows an oscillator's waveform above its wave selector and two tuning sliders. The constructor
 * creates the oscilloscope only when OpenGL is enabled and a context manager exists, so the code
 * that uses it later checks for null. The view is registered with the context manager for its
 * whole life and is taken out again in the destructor. The sliders always exist, and resized
 * relies on that.
 */
#include "SynthTab.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/visualisers/VisualiserPrograms.h"
#include "ui/visualisers/opengl/ContextManager.h"

SynthTab::SynthTab (RumblixAudioProcessorEditor& owner) : editor (&owner), waveSelector (owner, 0)
{
    if (owner.isOpenGLEnabled() && owner.getContextManager() != nullptr)
    {
        auto& program = VisualiserPrograms::of (owner.getProcessor()).getOscilloscope();
        program.setBackgroundColour (ThemePalette::panelBackground);
        oscilloscope = std::make_unique<OscilloscopeView<float>>();
        // The view gets only a pointer to the program, which is reached through the processor; it
        // is set before addView so that the manager does not receive a view without one.
        oscilloscope->setProgram (&program);
        owner.getContextManager()->addView (*oscilloscope);
        addAndMakeVisible (*oscilloscope);
    }

    addAndMakeVisible (waveSelector);

    octaveSlider = std::make_unique<NumberParamSlider> (editor, "synth0-voice0-AnalogOscillator1-octave",
                                                        ThemePalette::synthChannel, 1);
    octaveSlider->helpText = "Controls the octave tuning of the oscillator";
    semitoneSlider = std::make_unique<NumberParamSlider> (editor, "synth0-voice0-AnalogOscillator1-pitch",
                                                          ThemePalette::synthChannel, 1);
    semitoneSlider->helpText = "Controls the semitone tuning of the oscillator";
    addAndMakeVisible (*octaveSlider);
    addAndMakeVisible (*semitoneSlider);
}

SynthTab::~SynthTab()
{
    // Out of the render thread's list before the view goes.
    if (oscilloscope != nullptr)
    {
        if (auto* manager = editor->getContextManager())
            manager->removeView (*oscilloscope);
        oscilloscope.reset();
    }
}

void SynthTab::setVisible (bool shouldBeVisible)
{
    if (oscilloscope != nullptr)
        oscilloscope->setVisible (shouldBeVisible);
    juce::Component::setVisible (shouldBeVisible);
}

void SynthTab::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) juce::jmin (getHeight(), 50), 8.0f);
}

void SynthTab::resized()
{
    const int w = getWidth(), h = getHeight();

    const int top = juce::jmin (h, 36);
    int rest = h - top;
    // A height of 280 gives 192 - 36 = 156 px, so the oscilloscope ends at 192 and 88 px are left
    // for the controls.
    const int oh = juce::jmin (rest, (int) ((double) h * 0.6857143 - 36.0));
    if (oscilloscope != nullptr)
        oscilloscope->setBounds (0, top, w, oh);
    rest -= oh;
    const int y = top + oh;

    int x = juce::jmin (w, 8);
    int free = w - x;
    const int bw = juce::jmin (free, 296);
    waveSelector.setBounds (x, y + juce::jmin (rest, 19), bw, 60);
    x += bw;
    free -= bw;

    const int gap = juce::jmin (free, 35);
    x += gap;
    free -= gap;
    // Centres the 43 px sliders in the remaining height, then moves them 2 px down: with y at 192
    // and 88 px left, row is 192 + 22 + 2 = 216.
    const int row = y + (rest - 43) / 2 + 2;

    // The slider keeps its full 52 px even when less is free and is then centred on the free
    // space: with 40 px left it starts 6 px further left. The semitone slider below does the same
    // with 61 px.
    int c = juce::jmin (free, 52);
    octaveSlider->setBounds (x - (52 - c) / 2, row, 52, 43);
    x += c;
    free -= c;

    const int g = juce::jmin (free, 16);
    free -= g;
    c = juce::jmin (free, 61);
    semitoneSlider->setBounds (x + g - (61 - c) / 2, row, 61, 43);
}
