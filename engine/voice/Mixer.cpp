/*
 * Turns each channel's smoothed volume into a gain once per block and ramps the five channel
 * outputs from the previous block's gain to the new one. The ramp also yields each output's sum of
 * squares, so the meters are taken after volume and modulation but before the mutes are applied.
 * The level reached is kept in previousDb, which joins one block's ramp to the next. Smoothers
 * belong to the processing side, while readers on other threads see only the atomic meters. While
 * bypassed, the meters sink and the channel outputs are silenced instead.
 */
#include "Mixer.h"

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>
#include <cstring>

namespace orv
{
namespace
{
// Gain is exactly 0 at or below this level, so it serves as the "off" value.
constexpr float silentDb = -100.0f;
// A volume at or below this is replaced by silentDb: -60 dB would otherwise still pass a gain of
// 0.001.
constexpr float bottomDb = -60.0f;
// These smoothers advance one step per block, not per sample: at 48 kHz this length gives floor
// (37.5) = 37 steps, so a full glide spans 37 blocks.
constexpr double volumeSeconds = 0.00078125;
constexpr double meterSeconds = 0.00390625;
constexpr double muteSeconds = 0.0046875;
constexpr float bypassedMeterFloor = 0.001f;

constexpr int numRamped = 5;

/** Each of the five channel outputs is its input times a gain moving linearly from
    start (sample 0) towards end; each output's sum of squares comes along (one double
    per output, in sample order), so the meters need no second pass. */
void rampAndSumSquares (const std::array<const float*, numRamped>& in, const std::array<float*, numRamped>& out,
                        int n, const std::array<float, numRamped>& start, const std::array<float, numRamped>& end,
                        std::array<double, numRamped>& sums) noexcept
{
    // n must be above 0, which the caller checks. The last sample stays one step short of end:
    // from 0 to 1 over 4 samples the gains are 0, 0.25, 0.5 and 0.75, and 1 is left for sample 0
    // of the next block.
    std::array<float, numRamped> step {};
    for (size_t k = 0; k < numRamped; ++k)
        step[k] = (end[k] - start[k]) / static_cast<float> (n);

    // The five accumulations are independent chains, run side by side.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Each gain is computed from the index rather than by adding up steps, so rounding errors
        // do not build up along the block.
        const float fi = static_cast<float> (i);
        const float y0 = in[0][i] * (start[0] + fi * step[0]);
        const float y1 = in[1][i] * (start[1] + fi * step[1]);
        const float y2 = in[2][i] * (start[2] + fi * step[2]);
        const float y3 = in[3][i] * (start[3] + fi * step[3]);
        const float y4 = in[4][i] * (start[4] + fi * step[4]);
        out[0][i] = y0;
        out[1][i] = y1;
        out[2][i] = y2;
        out[3][i] = y3;
        out[4][i] = y4;
        s0 += static_cast<double> (y0 * y0);
        s1 += static_cast<double> (y1 * y1);
        s2 += static_cast<double> (y2 * y2);
        s3 += static_cast<double> (y3 * y3);
        s4 += static_cast<double> (y4 * y4);
    }
    sums = { s0, s1, s2, s3, s4 };
}
} // namespace

Mixer::Mixer (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    muteCh0Param = bind.boolParam ("muteCh0");
    muteCh1Param = bind.boolParam ("muteCh1");
    muteCh2Param = bind.boolParam ("muteCh2");
    volCh0Param = bind.floatParam ("volCh0");
    volCh1Param = bind.floatParam ("volCh1");
    volCh2Param = bind.floatParam ("volCh2");
    // The order must match enum Input, whose values index this vector.
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "in4", "in5", "volAdsrIn", "volCh0ModIn", "volCh1ModIn", "volCh2ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    outputBuffers.push_back (bind.output ("out4"));
    outputBuffers.push_back (bind.output ("out5"));
    // Must come after the binding, because it reads the volume parameters.
    init();
}

Mixer::~Mixer() = default;

// A NaN fails the comparison and gives 0. For example, -20 dB gives 0.1 and 0 dB gives 1.
float Mixer::gainOf (float decibels) noexcept
{
    return decibels > silentDb ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

float Mixer::GainCache::gainOf (float decibels) noexcept
{
    // Keyed on the exact bits, so a NaN level is simply recomputed.
    juce::uint32 bits;
    std::memcpy (&bits, &decibels, sizeof (bits));
    // The initial bits, 0, are also those of 0 dB, whose gain is 1 and not the initial 0; without
    // valid, a first request for 0 dB would return silence.
    if (! valid || bits != decibelBits)
    {
        valid = true;
        decibelBits = bits;
        gain = Mixer::gainOf (decibels);
    }
    return gain;
}

float Mixer::volumeParamValue (int channel) const noexcept
{
    const orv::FloatParam* params[] = { volCh0Param, volCh1Param, volCh2Param };
    return params[channel]->get();
}

bool Mixer::muteParamValue (int channel) const noexcept
{
    const orv::BoolParam* params[] = { muteCh0Param, muteCh1Param, muteCh2Param };
    return params[channel]->get();
}

void Mixer::init()
{
    reset();
}

// Jumps to the current volume parameters, so the next ramp does not start from a level held before
// the reset. The published meters are left alone here.
void Mixer::reset()
{
    for (int c = 0; c < numChannels; ++c)
    {
        const float db = volumeParamValue (c);
        volumeSmoothers[(size_t) c].setCurrentAndTargetValue (db);
        meterSmoothers[(size_t) c].setCurrentAndTargetValue (0.0f);
        muteSmoothers[(size_t) c].setCurrentAndTargetValue (0.0f);
        previousDb[(size_t) c] = db;
    }
}

void Mixer::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;

    for (auto& smoother : volumeSmoothers)
        smoother.reset (newSampleRate, volumeSeconds);
    reset();
    // A new ramp length makes a smoother land on its target, which reset() has just put at 0.
    for (auto& smoother : meterSmoothers)
        smoother.reset (newSampleRate, meterSeconds);
    for (auto& smoother : muteSmoothers)
        smoother.reset (newSampleRate, muteSeconds);

    // Without this, readers would see the last reading from before the preparation until the next
    // block is published.
    for (auto& meter : meters)
        meter.store (0.0f, std::memory_order_relaxed);
}

float Mixer::getValue (const juce::String& name)
{
    for (int c = 0; c < numChannels; ++c)
        if (name == "rmsOut" + juce::String (c))
            return meters[(size_t) c].load (std::memory_order_relaxed);
    return 0.0f;
}

// Rises at once and falls smoothly, so a short peak is not missed.
void Mixer::publishMeter (int channel, float raw) noexcept
{
    auto& smoother = meterSmoothers[(size_t) channel];
    if (raw > smoother.getCurrentValue())
        smoother.setCurrentAndTargetValue (raw);
    else
        orvdsp::setTarget (smoother, raw);

    // Published before the step, so a new peak is seen at its full height.
    meters[(size_t) channel].exchange (smoother.getCurrentValue(), std::memory_order_relaxed);
    smoother.getNextValue();
}

void Mixer::process (int numSamples)
{
    sumAllInputs (numSamples);
    // A negative count becomes 0, which the checks below turn into no ramp and zero meter input.
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    std::array<float, numChannels> blockDb {};
    std::array<float, numChannels> modFactor {};
    const int modInputs[] = { volCh0ModIn, volCh1ModIn, volCh2ModIn };

    for (int c = 0; c < numChannels; ++c)
    {
        auto& smoother = volumeSmoothers[(size_t) c];
        orvdsp::setTarget (smoother, volumeParamValue (c));
        const float v = smoother.getCurrentValue();
        smoother.getNextValue();
        blockDb[(size_t) c] = v > bottomDb ? v : silentDb;
        // An input of 0 leaves the level alone, 0.25 scales it by 0.75 and 1 silences the channel.
        modFactor[(size_t) c] = 1.0f - inputBuffers[(size_t) modInputs[c]]->getSample (0, 0);
    }

    // The scope feed is copied as it is; the five channel outputs are ramped on the way.
    orvdsp::copy (outputBuffers[in5]->getWritePointer (0), inputBuffers[in5]->getReadPointer (0), numSamples);

    // Outputs of each channel: 0 -> out0, out1; 1 -> out2, out3; 2 -> out4.
    const int channelOf[] = { 0, 0, 1, 1, 2 };

    std::array<float, numChannels> startGain {}, endGain {};
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        // Two caches per channel, because the two levels differ during a glide and would keep
        // displacing each other in one. From 0 dB to -6 dB with a factor of 0.5, the ramp runs
        // from 0.5 to about 0.25.
        startGain[c] = previousGains[c].gainOf (previousDb[c]) * modFactor[c];
        endGain[c] = blockGains[c].gainOf (blockDb[c]) * modFactor[c];
    }

    std::array<const float*, numRamped> channelIn {};
    std::array<float*, numRamped> channelOut {};
    std::array<float, numRamped> rampStart {}, rampEnd {};
    for (size_t k = 0; k < (size_t) numRamped; ++k)
    {
        const auto c = (size_t) channelOf[k];
        channelIn[k] = inputBuffers[k]->getReadPointer (0);
        channelOut[k] = outputBuffers[k]->getWritePointer (0);
        rampStart[k] = startGain[c];
        rampEnd[k] = endGain[c];
    }

    std::array<double, numRamped> sumsOfSquares {};
    if (numSamples > 0)
        rampAndSumSquares (channelIn, channelOut, numSamples, rampStart, rampEnd, sumsOfSquares);
    previousDb = blockDb;

    // The scope feed follows channel 0 at the block's level, with the mute as it stood.
    const float scopeGain = blockGains[0].gainOf (blockDb[0]) * (1.0f - muteSmoothers[0].getCurrentValue()) * modFactor[0];
    auto* scope = outputBuffers[in5];
    orvdsp::scalarMultiply (scope->getReadPointer (0), scopeGain, scope->getWritePointer (0), scope->getNumSamples());

    std::array<float, numRamped> rms {};
    for (size_t k = 0; k < rms.size(); ++k)
        rms[k] = numSamples > 0 ? static_cast<float> (std::sqrt (sumsOfSquares[k] / numSamples)) : 0.0f;

    const float envelope = numSamples > 0 ? inputBuffers[volAdsrIn]->getSample (0, 0) : 0.0f;
    // The two RMS values are averaged, not the signals: 0.4 and 0.2 with an envelope of 0.5 give
    // 0.15.
    const float raw[] = { numSamples > 0 ? (rms[0] + rms[1]) / 2.0f * envelope : 0.0f,
                          numSamples > 0 ? (rms[2] + rms[3]) / 2.0f * envelope : 0.0f,
                          numSamples > 0 ? rms[4] * envelope : 0.0f };
    for (int c = 0; c < numChannels; ++c)
        publishMeter (c, raw[c]);

    // Mutes switch at once here (they glide only while bypassed), after the metering,
    // so a muted channel's meter still shows its level.
    for (int c = 0; c < numChannels; ++c)
        muteSmoothers[(size_t) c].setCurrentAndTargetValue (muteParamValue (c) ? 1.0f : 0.0f);
    for (int k = 0; k < 5; ++k)
    {
        auto* out = outputBuffers[(size_t) k];
        const float open = 1.0f - muteSmoothers[(size_t) channelOf[k]].getCurrentValue();
        // The exact comparison works because the smoothers were just set to precisely 0 or 1.
        if (open == 1.0f) // an open channel: the product would be the samples themselves
            continue;
        orvdsp::scalarMultiply (out->getReadPointer (0), open, out->getWritePointer (0), out->getNumSamples());
    }
    for (auto& smoother : muteSmoothers)
        smoother.getNextValue();
}

// Volume smoothers and previousDb stay as they are, so processing resumes from the last level.
void Mixer::processBypassed (int)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& meter = meterSmoothers[(size_t) c];
        orvdsp::setTarget (meter, bypassedMeterFloor);
        meters[(size_t) c].exchange (meter.getCurrentValue(), std::memory_order_relaxed);
        meter.getNextValue();

        // The gliding value is used by the scope gain of the next processed block, before the mute
        // switches there.
        auto& mute = muteSmoothers[(size_t) c];
        orvdsp::setTarget (mute, muteParamValue (c) ? 1.0f : 0.0f);
        mute.getNextValue();
    }

    // Runs on every bypassed block, so the check spares clearing outputs that are already silent.
    for (int k = 0; k < 5; ++k)
    {
        auto* out = outputBuffers[(size_t) k];
        if (! out->hasBeenCleared())
            out->clear();
    }
}

} // namespace orv
