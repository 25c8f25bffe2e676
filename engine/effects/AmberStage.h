#pragma once

#include "engine/graph/AudioBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The Amber distortion of the tube distortion effect, run on one mono work buffer per
    block: a soft clipper whose knee follows the drive, a fourth-order filter (blocks
    the lowest frequencies, about +10.9 dB from 500 Hz up at 44.1 kHz) and a two-sided
    static curve, scaled by the output level.

    Drive (normalised "drive" plus half its modulation input, x 80) and level
    (1.2 x normalised "outputVol") glide by a one-pole step of 0.001 per sample. The two
    curve tables (200 points each) are built once, on the first construction.
    Construct and prepare off the audio thread; process on the audio thread, in place,
    no allocation.
*/
class AmberStage
{
public:
    static constexpr int curvePoints = 200;
    static constexpr double curveScale = 142.143; // table points per unit of |y|
    static constexpr double positiveLimit = 0.83333333334, negativeLimit = 0.832410158846;

    AmberStage (juce::RangedAudioParameter& outputVol, juce::RangedAudioParameter& drive, const orv::AudioBuffer& driveModIn);

    /** Filter coefficients for the rate; clears the glides and the filter memory. */
    void prepare (double sampleRate) noexcept;
    void process (float* samples, int numSamples) noexcept;

    /** The static curve: the positive table for y >= 0, the negative one below. */
    static double curve (double y) noexcept;
    static const std::vector<double>& positiveCurve();
    static const std::vector<double>& negativeCurve();

    /** The filter's coefficients a0..a4, b0..b4 (unnormalised) for a rate. */
    static void coefficients (double sampleRate, double (&a)[5], double (&b)[5]) noexcept;

private:
    juce::RangedAudioParameter& outputVol;
    juce::RangedAudioParameter& drive;
    const orv::AudioBuffer& driveModIn;
    double a[5] {}, b[5] {};
    double driveState = 0.0, levelState = 0.0;
    double w1 = 0.0, w2 = 0.0, w3 = 0.0, w4 = 0.0;
};
