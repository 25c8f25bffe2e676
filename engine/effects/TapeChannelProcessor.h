#pragma once

#include "ChewStage.h"
#include "DegradeStage.h"
#include "HysteresisStage.h"
#include "InternalSetting.h"
#include "WowFlutterStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace orv
{
class FloatParam;
}

/** The tape chain for one mono signal: input gain, hysteresis saturation (with its
    35 Hz high-pass), loss low-pass, hiss and level loss, wow and flutter (with its
    30 Hz high-pass), output gain. Gain changes ramp across one block.

    Reads the owner's settings each block: the drive parameter (0..1, scaled by
    1 - driveModulation) drives and saturates the hysteresis; the noise settings
    feed the degrade stage, the flutter and wow settings the wow and flutter stage.

    prepare where the owner prepares (it sizes every buffer); process on the audio
    thread, in place on channel 0, no allocation.
*/
class TapeChannelProcessor
{
public:
    TapeChannelProcessor (const InternalSetting& inGain, const InternalSetting& outGain, const orv::FloatParam& drive,
                          const InternalSetting& noiseDepth, const InternalSetting& noiseAmount, const InternalSetting& noiseVariance,
                          const InternalSetting& flutterRate, const InternalSetting& flutterDepth, const InternalSetting& wowRate,
                          const InternalSetting& wowDepth);

    void prepare (int maxBlockSize, double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** Two chains on their own buffers, their hysteresis solves and recursive filters
        run side by side; the result is exactly that of two process calls. */
    static void processPair (TapeChannelProcessor& first, juce::AudioBuffer<float>& firstBuffer, TapeChannelProcessor& second,
                             juce::AudioBuffer<float>& secondBuffer, int numSamples) noexcept;

    /** driveModIn[0] of the block, set before process. */
    float driveModulation = 0.0f;

    HysteresisStage hysteresis;
    ChewStage chew;
    DegradeStage degrade;
    WowFlutterStage wowFlutter;

private:
    /** Reads the settings and runs the stages before the hysteresis; returns the work
        samples and their count (nullptr when there is nothing to do). */
    float* beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int& n) noexcept;
    /** Runs the stages after the hysteresis and writes the result back. */
    void endBlock (juce::AudioBuffer<float>& buffer, int n) noexcept;
    /** The output gain and the write-back, the last part of endBlock. */
    void finishBlock (juce::AudioBuffer<float>& buffer, int n) noexcept;
    static void applyGain (float* samples, int numSamples, float gain, float& previous) noexcept;

    const InternalSetting& inGain;
    const InternalSetting& outGain;
    const orv::FloatParam& drive;
    const InternalSetting& noiseDepth;
    const InternalSetting& noiseAmount;
    const InternalSetting& noiseVariance;
    const InternalSetting& flutterRate;
    const InternalSetting& flutterDepth;
    const InternalSetting& wowRate;
    const InternalSetting& wowDepth;

    juce::AudioBuffer<float> work;
    float inputGainPrevious = 1.0f, outputGainPrevious = 1.0f;
};
