#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class RumblixAudioProcessor;

/** Holds what the master EQ display needs to draw the response of the EQ's three
    bands: live pointers to each band's type, frequency, Q and gain values, and one
    set of IIR coefficients per band that the display computes and stores here.
    No audio processing.

    Built on the message thread with the processor; the value pointers are looked
    up once and stay valid for the parameter tree's life (null for a missing
    parameter). The display reads and replaces the coefficients on the message
    thread. Bands are indexed 0 to 2 (the parameters' "_1" to "_3").
*/
class FilterResponseManager
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    static constexpr int numBands = 3;

    FilterResponseManager (RumblixAudioProcessor* processor, const juce::AudioProcessorValueTreeState& parameters);
    virtual ~FilterResponseManager();

    /** The band's coefficient set; null until the display stores one. */
    Coefficients::Ptr getCoefficients (int band) const;
    void setCoefficients (int band, Coefficients::Ptr coefficients);

    /** Live raw values of the band's parameters; null when the parameter does not exist. */
    std::atomic<float>* getTypeValue (int band) const noexcept;
    std::atomic<float>* getFrequencyValue (int band) const noexcept;
    std::atomic<float>* getQValue (int band) const noexcept;
    std::atomic<float>* getGainValue (int band) const noexcept;

    RumblixAudioProcessor* getProcessor() const noexcept { return processor; }

    /** Multiplies two second-order sections given in JUCE's normalised layout
        (b0, b1, b2, a1, a2 with a0 = 1; missing values count as 0) into the 9 values
        of the fourth-order cascade (c0..c4 numerator, c5..c8 denominator). */
    static juce::Array<double> multiplyPolynomials (const juce::Array<double>& x, const juce::Array<double>& y);

private:
    using ValuePointers = std::array<std::atomic<float>*, numBands>;

    static ValuePointers findValues (const juce::AudioProcessorValueTreeState& parameters, const char* prefix);
    static std::atomic<float>* valueAt (const ValuePointers& values, int band) noexcept;

    std::array<Coefficients::Ptr, numBands> bandCoefficients;
    ValuePointers typeValues;
    ValuePointers frequencyValues;
    ValuePointers qValues;
    ValuePointers gainValues;
    RumblixAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseManager)
};
