#pragma once

#include "FilterVisualizer.h"
#include "ReverseSlider.h"
#include "ui/foundation/PollPace.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class RumblixAudioProcessorEditor;

/** The three-band master EQ over the tone card's spectrum: the summed response of the
    bands that are on, with a handle per band (drag: frequency and gain; wheel: Q;
    double-click: frequency and gain back to their defaults). Every 20 ms while showing
    it rebuilds the bands' coefficients at 44100 Hz from the parameters' live values,
    stores them in the processor's FilterResponseManager and redraws only when a band's
    coefficients changed.

    The band values are bound through unseen zero-size sliders and toggles. Message
    thread only; the parameters' raw values are read atomically.
*/
class MasterEQDisplay : public juce::Component,
                        public juce::Timer,
                        public juce::Button::Listener,
                        public FilterVisualizer<double>::Listener
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    static constexpr int numBands = 3;
    static constexpr int intervalMs = 20;
    static constexpr double displayRate = 44100.0;

    explicit MasterEQDisplay (RumblixAudioProcessorEditor& editor);
    ~MasterEQDisplay() override;

    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void bandResetRequested (int band) override;

    /** Rebuilds and publishes the bands' coefficients whose settings changed; redraws on
        a change. True when a band changed. */
    bool updateResponses();

    /** The coefficients of a band (0 to 2) for a type index, frequency (Hz), Q and gain
        (dB) at 44100 Hz; null for a type the band does not have. */
    static Coefficients::Ptr makeBandCoefficients (int band, int type, float frequency, float q, float gain);

    FilterVisualizer<double>& getPlotter() noexcept { return *plotter; }
    ReverseSlider& getFrequencySlider (int band) noexcept { return frequencySliders[(size_t) band]; }
    ReverseSlider& getQSlider (int band) noexcept { return qSliders[(size_t) band]; }
    ReverseSlider& getGainSlider (int band) noexcept { return gainSliders[(size_t) band]; }
    juce::ToggleButton& getOnToggle (int band) noexcept { return onToggles[(size_t) band]; }

private:
    void applyEnabled (int band);
    void updateTimer();

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<FilterVisualizer<double>> plotter;
    std::array<juce::Array<double>, numBands> cachedCoefficients;
    struct BandSettings
    {
        int type = -1;
        float frequency = 0.0f, q = 0.0f, gain = 0.0f;
        bool operator== (const BandSettings& other) const noexcept
        {
            return type == other.type && frequency == other.frequency && q == other.q && gain == other.gain;
        }
    };
    std::array<BandSettings, numBands> lastSettings;
    PollPace pace { intervalMs };
    double cachedRate = 0.0;
    std::array<ReverseSlider, numBands> frequencySliders, qSliders, gainSliders;
    std::array<juce::ToggleButton, numBands> onToggles;
    std::array<std::unique_ptr<ReverseSlider::SliderAttachment>, numBands * 3> sliderAttachments;
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, numBands> toggleAttachments;
    InViewWatcher showingWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEQDisplay)
};
