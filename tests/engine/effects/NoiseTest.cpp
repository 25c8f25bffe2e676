/*
 * Runs the noise module in a test engine and compares its four outputs, sample by sample, with
 * expectedOutputs, a second implementation of the same signal path. NoiseRig feeds dryAt to the
 * inputs, and expectedOutputs calls dryAt again for its dry part, so both sides see identical
 * input. A test first calls settle, which sets parameters and resets the module, then connects the
 * envelope input, and only then runs the driver. The model receives the parameter values that
 * setParameter returned, not the ones requested. Further tests cover decoding, silence, the amount
 * ramp and allocations.
 */
#include "engine/effects/DryWet.h"
#include "engine/effects/Noise.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
// Depends only on the channel and the absolute sample index, so any sample can be recomputed
// without state. The frequency differs per channel, which makes swapped channels show up: at i =
// 100, channel 0 gives 0.25 * sin (1) = 0.210 and channel 1 gives 0.25 * sin (2) = 0.227.
float dryAt (int channel, juce::int64 i)
{
    return 0.25f * (float) std::sin (0.01 * (double) (channel + 1) * (double) i);
}

struct NoiseRig
{
    explicit NoiseRig (double rate) : rate (rate)
    {
        module.prepare (rate, 64);
        for (int c = 0; c < 4; ++c)
            driver.setInput ("in" + juce::String (c), [c] (juce::int64 i) { return dryAt (c, i); });
    }

    /** Sets parameters, then snaps the smoothers to them as a graph reset does. */
    void settle (std::initializer_list<std::pair<const char*, float>> values)
    {
        // Keeps the value setParameter reports, since the expectations must use what the module
        // really got. Reading a name from the map that was never settled inserts it and yields 0.
        for (const auto& [name, value] : values)
            actual[name] = driver.setParameter (name, value);
        module.reset();
    }

    double rate;
    // Members are initialised in declaration order: module refers into engine, and driver takes
    // both, so this order must stay.
    GraphTestProcessor engine;
    orv::Noise& module = engine.module<orv::Noise> ("fx1-fx0-Noise1");
    ModuleSignalDriver driver { engine, module };
    std::map<juce::String, float> actual;
};

/** The module as described, for steady settings except the amount (given per block):
    interpolated read at 48000 file samples per second, amount, envelope 1, balance,
    high-pass then low-pass gliding per block, then the dry/wet mix. */
std::array<std::vector<float>, 4> expectedOutputs (const juce::AudioBuffer<float>& recording, float recordingGain, double rate,
                                                   size_t length, const std::function<float (int)>& amountOfBlock,
                                                   float balance, float low, float high, float mix)
{
    // One filter per channel and kind, because each carries its state from block to block; sharing
    // one would mix the channels' histories.
    std::array<ButterworthFilter, 4> hp { { ButterworthFilter (1), ButterworthFilter (1), ButterworthFilter (1), ButterworthFilter (1) } };
    std::array<ButterworthFilter, 4> lp { { ButterworthFilter (0), ButterworthFilter (0), ButterworthFilter (0), ButterworthFilter (0) } };
    for (size_t c = 0; c < 4; ++c)
    {
        // The cutoffs start at their final values and process gets the same values later, so the
        // model never glides. It therefore fits only a module whose cutoffs were settled before
        // the run.
        hp[c].snapCutoff (low);
        lp[c].snapCutoff (high);
        hp[c].prepare (rate);
        lp[c].prepare (rate);
    }

    const int fileLength = recording.getNumSamples();
    // The rate is cut to an int and the quotient rounded to float before it widens to double. The
    // rounding matters because the step is added up thousands of times; a full double quotient
    // would slowly drift from this read position. At 96000 Hz the step is 0.5, at 44100 Hz about
    // 1.088.
    const auto step = (double) (float) (48000.0 / (double) (int) rate);
    const float wetGain = dryWetCurve (mix), dryGain = dryWetCurve (1.0f - mix);
    double position = 0.0;
    std::array<std::vector<float>, 4> out;
    std::array<orv::AudioBuffer, 4> block;

    // Works in whole blocks of 64, so a length that is no multiple of 64 gives outputs rounded up
    // to the next block.
    for (size_t start = 0, b = 0; start < length; start += 64, ++b)
    {
        const float amount = amountOfBlock ((int) b);
        for (int i = 0; i < 64; ++i)
        {
            const int j = (int) position;
            // The last frame blends into frame 0: in a file of 124644 frames, j = 124643 gives
            // next = 0. Without this the read would run past the buffer.
            const int next = j + 1 >= fileLength ? 0 : j + 1;
            // The fraction is taken in float. Position 2.5 gives j = 2 and t = 0.5, halfway
            // between frames 2 and 3.
            const float t = (float) position - (float) j;
            const float left = ((1.0f - t) * recording.getSample (0, j) + t * recording.getSample (0, next)) * recordingGain;
            const float right = ((1.0f - t) * recording.getSample (1, j) + t * recording.getSample (1, next)) * recordingGain;
            // Outputs 0 and 2 take the left side, 1 and 3 the right. A balance of 0.25 scales left
            // by 0.75 and right by 0.25.
            for (int c = 0; c < 4; ++c)
                block[(size_t) c].setSample (0, i, amount * (c % 2 == 0 ? left : right) * (c % 2 == 0 ? 1.0f - balance : balance));
            // The remainder keeps the fraction across the wrap and holds position below
            // fileLength, which the index j relies on.
            position = std::fmod (position + step, (double) fileLength);
        }
        for (size_t c = 0; c < 4; ++c)
        {
            // Both filters work in place on this one channel, so the low-pass reads what the
            // high-pass has just written.
            const float* channel[] = { block[c].getReadPointer (0) };
            hp[c].process (channel, block[c], 64, false, low);
            lp[c].process (channel, block[c], 64, false, high);
            for (int i = 0; i < 64; ++i)
                out[c].push_back (dryGain * dryAt ((int) c, (juce::int64) (start + (size_t) i)) + wetGain * block[c].getSample (0, i));
        }
    }
    return out;
}
} // namespace

TEST (Noise, EmbeddedRecordingsDecodeToTheirTabledLengths)
{
    GraphTestProcessor engine;
    const auto& module = engine.module<orv::Noise> ("fx1-fx0-Noise2");
    // Needs an entry for each recording, as the loop bound comes from the module. Entry 3 is the
    // shortest, which the wrap case of NoisePlayback depends on.
    const int lengths[] = { 192440, 156119, 249625, 124644, 193127, 240734, 261017, 190893, 298078, 302838 };
    for (int k = 0; k < orv::Noise::numRecordings; ++k)
    {
        const auto& recording = module.getRecording (k);
        EXPECT_EQ (recording.getNumChannels(), 2) << k;
        EXPECT_EQ (recording.getNumSamples(), lengths[k]) << k;
        // Catches a recording that decodes to the right length but holds silence.
        EXPECT_GT (recording.getMagnitude (0, recording.getNumSamples()), 0.01f) << k;
    }
    // Every instance plays the same decoded data.
    EXPECT_EQ (&module.getRecording (4), &engine.module<orv::Noise> ("fx1-fx0-Noise4").getRecording (4));
}

TEST (Noise, UndecodableOrEmptyRecordingsAreSilentAndMonoFeedsBothSides)
{
    auto wav = [] (int channels, int frames) {
        // The writer owns the stream that fills this block. The inner scope destroys the writer
        // first, so the header and data are complete before the block is returned.
        juce::MemoryBlock block;
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false), 48000.0,
                                                                                     (unsigned int) channels, 16, {}, 0));
            // Only channel 0 gets samples. That suffices for one channel or for zero frames; a
            // stereo file with frames would need its second channel filled too.
            juce::AudioBuffer<float> data (channels, frames);
            for (int i = 0; i < frames; ++i)
                data.setSample (0, i, 0.5f * (float) std::sin (0.1 * i));
            writer->writeFromAudioSampleBuffer (data, 0, frames);
        }
        return block;
    };

    const auto mono = wav (1, 1000);
    const auto decoded = orv::Noise::decodeRecording (mono.getData(), mono.getSize());
    ASSERT_EQ (decoded.getNumChannels(), 2);
    ASSERT_EQ (decoded.getNumSamples(), 1000);
    EXPECT_GT (decoded.getMagnitude (0, 0, 1000), 0.4f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (decoded.getSample (0, i), decoded.getSample (1, i));

    const auto empty = wav (2, 0);
    const char garbage[] = "not an audio file at all, just some bytes";
    // A valid header without frames, unrecognisable bytes and a null pointer of size 0 must all
    // give an empty buffer.
    EXPECT_EQ (orv::Noise::decodeRecording (empty.getData(), empty.getSize()).getNumSamples(), 0);
    EXPECT_EQ (orv::Noise::decodeRecording (garbage, sizeof (garbage)).getNumSamples(), 0);
    EXPECT_EQ (orv::Noise::decodeRecording (nullptr, 0).getNumSamples(), 0);
}

TEST (Noise, SilentNoiseLeavesEachPairAtItsDryGain)
{
    struct Case { float mix; float dryGain; };
    for (const bool viaAmount : { true, false })
        for (const auto& c : { Case { 0.0f, 1.0f }, Case { 5.0f / 12.0f, 1.0f }, Case { 0.5f, 0.999f }, Case { 1.0f, 0.0f } })
        {
            NoiseRig rig (48000.0);
            // Both mixes get the same value because the gain below is read from drywetCh0 alone
            // and applied to all four outputs.
            rig.settle ({ { "drywetCh0", c.mix }, { "drywetCh1", c.mix }, { "amount", viaAmount ? 0.0f : 1.0f } });
            if (viaAmount)
                rig.driver.setConstantInput ("noiseADSRIn", 1.0f); // otherwise the envelope input is unconnected
            auto s = rig.driver.run (2048);
            const float gain = dryWetCurve (1.0f - rig.actual["drywetCh0"]);
            // Ties the curve to fixed numbers; the loop below would otherwise only compare
            // dryWetCurve with itself. Up to a mix of 5/12 the dry signal keeps its full gain.
            EXPECT_NEAR (gain, c.dryGain, 1e-3f);
            for (int ch = 0; ch < 4; ++ch)
                for (size_t i = 0; i < 2048; ++i)
                    ASSERT_EQ (s["out" + juce::String (ch)][i], gain * dryAt (ch, (juce::int64) i)) << c.mix << " ch " << ch << " at " << i;
        }
}

struct NoiseCase
{
    int type;
    double rate;
    float balance;
    float mix;
    size_t length;
};

class NoisePlayback : public ::testing::TestWithParam<NoiseCase>
{
};

// The recording plays at 48000 file samples per second at every rate, interpolated,
// wraps to its first sample after its last, and is placed by the balance.
TEST_P (NoisePlayback, MatchesTheDescribedSignalPath)
{
    const auto c = GetParam();
    NoiseRig rig (c.rate);
    rig.settle ({ { "noise_type", (float) c.type }, { "amount", 1.0f }, { "balance", c.balance }, { "low", 40.0f },
                  { "high", 12000.0f }, { "drywetCh0", c.mix }, { "drywetCh1", c.mix } });
    // Holding the envelope at 1 lets the model leave it out.
    rig.driver.setConstantInput ("noiseADSRIn", 1.0f);
    auto s = rig.driver.run ((int) c.length);

    const auto expected = expectedOutputs (rig.module.getRecording (c.type), orv::Noise::recordingGain (c.type), c.rate, c.length,
                                           [] (int) { return 1.0f; }, rig.actual["balance"], rig.actual["low"], rig.actual["high"],
                                           rig.actual["drywetCh0"]);
    for (int ch = 0; ch < 4; ++ch)
    {
        const auto& out = s["out" + juce::String (ch)];
        for (size_t i = 0; i < c.length; ++i)
            ASSERT_NEAR (out[i], expected[(size_t) ch][i], 1e-6f) << "ch " << ch << " at " << i;
    }

    // Balance 0 is left only, 1 right only: the other side carries only the dry signal.
    if (c.mix == 1.0f && c.balance == 0.0f)
    {
        EXPECT_EQ (SignalMeasures::peak (s["out1"]), 0.0f);
    }
    if (c.mix == 1.0f && c.balance == 1.0f)
    {
        EXPECT_EQ (SignalMeasures::peak (s["out2"]), 0.0f);
    }
    // Guards against a module and model that agree only because both are silent; it looks at a
    // side the balance leaves audible.
    EXPECT_GT (SignalMeasures::peak (s[c.balance < 0.5f ? "out0" : "out3"]), 0.01f);
}

// In the last case the step is 1, so 126976 samples pass the end of the 124644 frames and replay
// the first 2332.
INSTANTIATE_TEST_SUITE_P (Noise, NoisePlayback,
                          ::testing::Values (NoiseCase { 0, 48000.0, 0.0f, 1.0f, 4096 }, NoiseCase { 1, 96000.0, 1.0f, 1.0f, 4096 },
                                             NoiseCase { 2, 44100.0, 0.5f, 0.5f, 4096 },
                                             NoiseCase { 6, 48000.0, 0.5f, 1.0f, 4096 },   // stored at 44.1 kHz, stepped as 48 kHz
                                             NoiseCase { 3, 48000.0, 0.25f, 1.0f, 126976 } // past the end of the shortest file
                                             ));

TEST (Noise, AmountRisesOneStepPerBlockOverSeventyFiveBlocks)
{
    NoiseRig rig (48000.0);
    rig.settle ({ { "amount", 0.0f }, { "balance", 0.5f }, { "low", 6.0f }, { "high", 20000.0f }, { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } });
    rig.driver.setConstantInput ("noiseADSRIn", 1.0f);
    // Set after settle and without another reset, so the amount has to climb from 0 instead of
    // jumping.
    rig.driver.setParameter ("amount", 1.0f);
    auto s = rig.driver.run (64 * 100);

    // The first block already has 1/75, block 74 reaches 1, and the last 25 of the 100 blocks stay
    // there.
    auto amount = [] (int block) { return juce::jmin (1.0f, (float) (block + 1) / 75.0f); };
    const auto expected = expectedOutputs (rig.module.getRecording (0), 0.5f, 48000.0, 6400, amount, 0.5f, rig.actual["low"],
                                           rig.actual["high"], 1.0f);
    for (size_t i = 0; i < 6400; ++i)
        ASSERT_NEAR (s["out0"][i], expected[0][i], 1e-6f) << i;
}

TEST (Noise, OutputStaysFiniteAndProcessNeverAllocates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float level : { 0.0f, 1.0f })
        {
            NoiseRig rig (rate);
            rig.settle ({ { "noise_type", 9.0f }, { "amount", 1.0f }, { "drywetCh0", 0.5f }, { "drywetCh1", 1.0f }, { "low", 6.0f } });
            // A square wave with five samples at level and five at -level. It drives the envelope
            // input as well, so the noise is also scaled by negative values.
            for (const char* port : { "in0", "in1", "in2", "in3", "noiseADSRIn" })
                rig.driver.setInput (port, [level] (juce::int64 i) { return (i / 5) % 2 == 0 ? level : -level; });
            auto s = rig.driver.run (4096, 37);
            for (auto& [port, samples] : s)
            {
                ASSERT_TRUE (SignalMeasures::allFinite (samples)) << port;
                ASSERT_LE (SignalMeasures::peak (samples), 4.0f) << port;
            }
            EXPECT_EQ (rig.driver.processAllocations, 0u);
        }
}
