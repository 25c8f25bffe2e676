#pragma once

#include "InternalSetting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>

/** A passive three-knob amplifier tone control (treble, middle, bass potentiometers,
    three capacitors and a fixed resistor) as its third-order analog transfer
    function, mapped by the bilinear transform (no prewarping) and recomputed every
    sample from knob positions that glide over 10 ms. Knobs are 0..1; the middle
    knob has a 10^(3.5 (x - 1)) taper, bass and treble are linear.

    Reads the owner's three knob settings. prepare where the owner prepares;
    process on the audio thread, in place on channel 0, no allocation.
*/
class ToneStack
{
public:
    ToneStack (const InternalSetting& bass, const InternalSetting& medium, const InternalSetting& treble) noexcept;

    /** Sets the glide length and the bilinear constant; keeps the filter state. */
    void prepare (double sampleRate) noexcept;
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The analog prototype's response at a frequency (Hz) for knob positions l, m (tapered), t. */
    static std::complex<double> analogResponse (double l, double m, double t, double hz) noexcept;

private:
    struct Analog
    {
        double b1, b2, b3, a1, a2, a3;
    };
    static Analog analogCoefficients (double l, double m, double t) noexcept;

    const InternalSetting& bassKnob;
    const InternalSetting& mediumKnob;
    const InternalSetting& trebleKnob;
    juce::SmoothedValue<double> bassSm, mediumSm, trebleSm;
    double c = 2.0 * 44100.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
};
