/*
 * Plays notes through one voice's modules, wired together in the engine's graph, and checks the
 * sound and the module states at the far end. The fixture makes the connections, sets the envelope
 * times and then prepares the engine. Notes enter through the key follow module, each rendered
 * block moves the whole voice on by 64 samples, and the tests read the amplifier's outputs. Since
 * time only moves forward, each check depends on the blocks rendered before it.
 */
#include "engine/voice/ADSR.h"
#include "engine/voice/ARRamp.h"
#include "engine/voice/Eq.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/LFO.h"
#include "engine/voice/Mixer.h"
#include "engine/voice/SineOsc.h"
#include "engine/voice/VCA.h"
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** The key follow, envelopes, ramp, LFO, sine, EQ, mixer and VCA of voice 0 wired
    together through real connections and rendered by the graph in 64-sample
    sub-blocks. The sine stands in for the oscillators on both mixer paths. */
struct VoiceGraph : ::testing::Test
{
    VoiceGraph()
    {
        const juce::String v = "synth0-voice0-";
        const auto connect = [&] (const juce::String& out, const juce::String& in) {
            engine.nodeManager.addConnection (v + out, v + in, {});
        };
        // One trigger output starts all the envelopes, the ramp and the LFO, so they share the
        // sample position of a note.
        for (const char* target : { "ADSR1", "ADSR2", "ADSR3", "ADSR4", "ARRamp1", "LFO1" })
            connect ("KeyFollow1-trigger", juce::String (target) + "-trigIn");
        connect ("KeyFollow1-velocity", "ADSR1-velocityIn");
        connect ("KeyFollow1-follow", "SineOsc1-pitchIn");
        connect ("SineOsc1-out0", "Mixer1-in0");
        // The second sine output takes the sampler's route: through the EQ, whose gain follows
        // ADSR4, into mixer input 2, then to the amplifier channel that is scaled by the delayed
        // copy of ADSR1.
        connect ("SineOsc1-out1", "Eq1-in0");
        connect ("ADSR4-adsrDelayedOut", "Eq1-volAdsrIn");
        connect ("Eq1-out0", "Mixer1-in2");
        connect ("ADSR1-adsrOut", "Mixer1-volAdsrIn");
        connect ("ADSR1-adsrOut", "VCA1-modIn");
        connect ("ADSR1-adsrDelayedOut", "VCA1-modInDelayed_ADSR1");
        connect ("Mixer1-out0", "VCA1-in0");
        connect ("Mixer1-out2", "VCA1-in2");

        setParam ("ADSR1-attack", 0.001f);
        setParam ("ADSR1-release", 0.01f);
        setParam ("ADSR1-sustain", 1.0f);
        setParam ("ADSR4-attack", 0.001f);
        setParam ("ADSR4-sustain", 1.0f);
        setParam ("LFO1-level1", 1.0f);
        // Comes last, so the modules are prepared with their connections and parameters in place.
        engine.prepareAll (48000.0, 64);
    }

    void setParam (const juce::String& id, float value)
    {
        auto* p = engine.paramManager.getParameter ("synth0-voice0-" + id);
        // JUCE takes parameter values normalised to 0..1, so the real value, such as 0.001 s, is
        // converted first. The id has to exist, as the pointer is used directly.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Renders blocks, collecting one output of a module. */
    std::vector<float> render (int blocks, ModuleBase& module, const char* output)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            engine.renderSubBlock (64);
            const float* s = module.getOutput (output)->getReadPointer (0);
            // Copied after each sub-block, because the next one writes over the port's buffer.
            out.insert (out.end(), s, s + 64);
        }
        return out;
    }

    // Gives 0 for an empty range, so a start index past the end would satisfy any check for
    // silence.
    static float peak (const std::vector<float>& v, size_t from = 0)
    {
        float p = 0.0f;
        for (size_t i = from; i < v.size(); ++i)
            p = juce::jmax (p, std::abs (v[i]));
        return p;
    }

    GraphTestProcessor engine;
    orv::KeyFollow& keyFollow = engine.module<orv::KeyFollow> ("synth0-voice0-KeyFollow1");
    orv::ADSR& adsr1 = engine.module<orv::ADSR> ("synth0-voice0-ADSR1");
    orv::ARRamp& ramp = engine.module<orv::ARRamp> ("synth0-voice0-ARRamp1");
    orv::LFO& lfo = engine.module<orv::LFO> ("synth0-voice0-LFO1");
    orv::Eq& eq = engine.module<orv::Eq> ("synth0-voice0-Eq1");
    orv::Mixer& mixer = engine.module<orv::Mixer> ("synth0-voice0-Mixer1");
    orv::VCA& vca = engine.module<orv::VCA> ("synth0-voice0-VCA1");
};
} // namespace

TEST_F (VoiceGraph, ANotePlaysThroughEnvelopeMixerAndAmplifierAndDiesAfterRelease)
{
    EXPECT_EQ (peak (render (4, vca, "out0")), 0.0f);
    EXPECT_EQ (adsr1.getStage(), orv::ADSR::Idle);

    keyFollow.noteOn (72, 5, 1.0f);
    const auto firstBlocks = render (8, vca, "out0");
    // The envelope output is phase-locked (delayed by 239 samples at 48 kHz).
    EXPECT_EQ (peak (std::vector<float> (firstBlocks.begin(), firstBlocks.begin() + 5 + 239)), 0.0f);
    // Attack is 0.001 s, or 48 samples. Counting from note offset 5 and the 239-sample delay, the
    // envelope has had time to open by sample 292 of the 512 rendered.
    EXPECT_GT (peak (firstBlocks, 5 + 239 + 48), 0.2f);
    EXPECT_EQ (adsr1.getStage(), orv::ADSR::Sustain);
    EXPECT_GT (mixer.getValue ("rmsOut0"), 0.1f);
    EXPECT_GT (ramp.getOutput ("rampOut")->getSample (0, 63), 0.0f);
    EXPECT_LT (ramp.getOutput ("rampOut")->getSample (0, 63), 1.0f);
    EXPECT_GT (lfo.getValue ("phase"), 0.0f);

    // The sine is two octaves below note 72: 130.82 Hz, at a quarter of full scale.
    const auto held = render (150, vca, "out0");
    // Each cycle has one upward crossing. 150 blocks are 9600 samples or 0.2 s, so about 26 are
    // expected, and the tolerance of 1 covers a part cycle at either end.
    int crossings = 0;
    for (size_t i = 1; i < held.size(); ++i)
        crossings += held[i - 1] < 0.0f && held[i] >= 0.0f ? 1 : 0;
    EXPECT_NEAR (crossings, 130.82 * held.size() / 48000.0, 1.0);
    EXPECT_NEAR (peak (held), 0.25f, 1e-3f);

    // The sampler path: the EQ (gain from "ADSR4") into the mixer's second channel.
    EXPECT_NEAR (peak (render (10, vca, "out2")), 0.25f, 2e-3f);
    EXPECT_GT (peak (std::vector<float> (eq.getOutput ("out0")->getReadPointer (0),
                                         eq.getOutput ("out0")->getReadPointer (0) + 64)), 0.0f);

    keyFollow.noteOff (72, 0);
    // 20 blocks are 1280 samples, enough for the 480 samples of release and the 239 of delay.
    render (20, vca, "out0");
    EXPECT_EQ (adsr1.getStage(), orv::ADSR::ReleaseHold);
    EXPECT_EQ (peak (render (2, vca, "out0")), 0.0f);
    EXPECT_EQ (keyFollow.getPlayingNote(), -1);
}

TEST_F (VoiceGraph, ABypassedVoiceIsSilentAndComesBackOnTheNextNote)
{
    keyFollow.noteOn (60, 0, 1.0f);
    render (20, vca, "out0");
    keyFollow.noteOff (60, 0);
    render (20, vca, "out0");

    // Read straight from the port afterwards, because render() would run the voice as active
    // again.
    for (int b = 0; b < 10; ++b)
        engine.renderSubBlock (64, false);
    EXPECT_EQ (peak (std::vector<float> (vca.getOutput ("out0")->getReadPointer (0),
                                         vca.getOutput ("out0")->getReadPointer (0) + 64)), 0.0f);

    keyFollow.noteOn (64, 0, 1.0f);
    // 640 samples leave room for the delay and the attack, so this fails if the bypassed blocks
    // left the voice unable to restart.
    EXPECT_GT (peak (render (10, vca, "out0")), 0.2f);
}
