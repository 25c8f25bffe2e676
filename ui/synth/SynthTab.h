#pragma once

#include "ui/synth/WaveSelectorButtons.h"
#include "ui/visualisers/opengl/OscilloscopeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NumberParamSlider;
class RumblixAudioProcessorEditor;

/** The Synth tab of the Sound panel: the oscillator's oscilloscope (only with OpenGL
    on), the wave selector and the octave and semitone tuning, under a darker header
    band 50 px high. Sizes in pixels.

    Message thread only; the oscilloscope program's colour and the context manager's
    view list are changed under their own locks.
*/
class SynthTab : public juce::Component
{
public:
    explicit SynthTab (RumblixAudioProcessorEditor& editor);
    ~SynthTab() override;

    /** Passes the visibility to the oscilloscope first, so that it renders only while
        the tab shows. */
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Null when OpenGL is off. */
    OscilloscopeView<float>* getOscilloscope() noexcept { return oscilloscope.get(); }
    WaveSelectorButtons& getWaveSelector() noexcept { return waveSelector; }
    NumberParamSlider& getSemitoneSlider() noexcept { return *semitoneSlider; }
    NumberParamSlider& getOctaveSlider() noexcept { return *octaveSlider; }

private:
    RumblixAudioProcessorEditor* editor;
    std::unique_ptr<OscilloscopeView<float>> oscilloscope;
    WaveSelectorButtons waveSelector;
    std::unique_ptr<NumberParamSlider> semitoneSlider, octaveSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthTab)
};
