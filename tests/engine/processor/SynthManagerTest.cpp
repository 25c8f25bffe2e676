/*
 * Drives the synth manager without an audio device: notes go in through its calls, blocks of 64
 * samples are rendered by hand, and the results are read from the output buffers and from a log of
 * the messages it sends. Output buffers hold only the latest block, so a test must look at them
 * before rendering again. The sample tests add a short sine file to the library and follow it
 * through loading, state and clearing. The last test renders two separate engines side by side to
 * show that leaving out switched-off modules changes no output sample.
 */
#include "support/WavTestFile.h"
#include "engine/graph/NodeManager.h"
#include "engine/parameters/ParamTestProcessor.h"
#include "engine/processor/DefaultConnections.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/KeyFollow.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
struct DirectLog : orv::MessageListener
{
    void handleMessage (const orv::Message& m) override
    {
        codes.push_back (m.id);
        // A first value that is not an integer is logged as -99, which keeps both vectors the same
        // length and their entries paired.
        firstValues.push_back (m.values[0].isInt() ? (int) m.values[0] : -99);
    }
    std::vector<int> codes;
    std::vector<int> firstValues;
};

/** The engine as the processor builds it, without the audio callback. */
struct SynthFixture : ::testing::Test
{
    SynthFixture()
    {
        nodes.createNodes();
        synth = std::make_unique<SynthManager> (processor.paramManager, nodes, &presets, &samples);
        DefaultConnections::wireEffectChain (*synth->getGraph().findGroup ("fx0"), nodes);
        DefaultConnections::makeDefaultConnections (nodes);
        // Prepares the modules for 48 kHz and 64 samples. The render helpers and the sample counts
        // in the tests depend on both numbers.
        for (auto* module : synth->getGraph().getModuleList())
            module->prepare (48000.0, 64);
        // Joins last, so the log starts without anything sent during the set-up.
        synth->addListener (&log, false);
    }

    // The log is declared after the synth and is therefore destroyed first; without this call the
    // synth would be left with a dangling listener.
    ~SynthFixture() override { synth->removeListener (&log); }

    void render (int blocks)
    {
        auto& graph = synth->getGraph();
        for (int b = 0; b < blocks; ++b)
        {
            // Read once per block, so all three levels get the same answer even if the voice ends
            // while the first one is processed.
            const bool active = synth->isFirstVoiceActive();
            for (auto* level : { graph.getLevel ("synth0"), graph.getLevel ("fx1"), graph.getLevel ("master2") })
                synth->processGraph (*level, 64, active);
        }
    }

    float lastFollow() { return synth->getOutputBuffer ("synth0-voice0-KeyFollow1-follow")->getSample (0, 63); }
    int triggersInLastBlock()
    {
        // A note start is a single sample of value 3 in the trigger stream, so counting these
        // samples counts the starts in the latest block.
        auto* trigger = synth->getOutputBuffer ("synth0-voice0-KeyFollow1-trigger");
        int count = 0;
        for (int i = 0; i < 64; ++i)
            count += trigger->getSample (0, i) == 3.0f ? 1 : 0;
        return count;
    }
    void setParam (const char* id, float normalised) { SynthManager::setParameterById (processor.paramManager, id, normalised); }

    ParamTestProcessor processor;
    NodeManager nodes;
    PresetManager presets;
    SampleManager samples;
    // Must stay below the parameters, nodes, presets and samples, since it is built from them and
    // has to be destroyed before them.
    std::unique_ptr<SynthManager> synth;
    DirectLog log;
};

float pitchOf (int note)
{
    // Uses the engine's own note mapping, so the tests check which key wins and not how notes are
    // tuned.
    return orv::KeyFollow::notePitch (note);
}
} // namespace

TEST_F (SynthFixture, MonoReleaseReturnsToTheHighestHeldKey)
{
    // The last key pressed, 64, is not the highest, so the two rules can be told apart: a new key
    // sounds at once, while a release goes to the highest key left.
    for (int note : { 67, 60, 64 }) // G4, C4, E4 held
    {
        synth->noteOn (1, note, 0, 0.8f);
        render (1);
    }
    // 200 blocks are 12800 samples, about 267 ms, which lets the follow output settle within the
    // tolerance.
    render (200);
    EXPECT_NEAR (lastFollow(), pitchOf (64), 1e-3f);

    // Leaves 67 and 60 held. Going back to the most recent key would give 60, so 67 proves that
    // the highest one is chosen.
    synth->noteOff (64, 10);
    render (400);
    EXPECT_NEAR (lastFollow(), pitchOf (67), 1e-3f);

    // Releasing a held key that is not sounding still leaves the highest one.
    synth->noteOff (60, 0);
    render (50);
    EXPECT_NEAR (lastFollow(), pitchOf (67), 1e-3f);
    EXPECT_TRUE (synth->getVoices().front()->held);
}

TEST_F (SynthFixture, AChordInOneSubBlockTriggersOnceAndEndsOnItsHighestNote)
{
    // The highest note comes second, so neither a first-note nor a last-note rule would end on 55.
    // Pressed in separate blocks, as in the test above, the last key would sound instead.
    synth->noteOn (1, 48, 3, 1.0f);
    synth->noteOn (1, 55, 5, 1.0f);
    synth->noteOn (1, 52, 7, 1.0f);
    render (1);
    EXPECT_EQ (triggersInLastBlock(), 1);
    render (400);
    EXPECT_NEAR (lastFollow(), pitchOf (55), 1e-3f);
}

TEST_F (SynthFixture, LegatoRetriggersOnlyWithRetrigOn)
{
    synth->noteOn (1, 48, 0, 1.0f);
    // Moves the first note's own trigger out of the latest block, so the count below sees only
    // what the second key causes.
    render (4);
    synth->noteOn (1, 50, 0, 1.0f);
    render (1);
    EXPECT_EQ (triggersInLastBlock(), 0);

    // Key 50 is still held, so the next note is again a legato one and only the switch differs.
    setParam ("synth0-voice0-KeyFollow1-retrig_on", 1.0f);
    synth->noteOn (1, 52, 0, 1.0f);
    render (1);
    EXPECT_EQ (triggersInLastBlock(), 1);
}

TEST_F (SynthFixture, NotesAreAnnouncedWithTheFirstVoicesNoteWithoutAllocating)
{
    log.codes.reserve (8); // the test's own listener must not allocate either
    log.firstValues.reserve (8);
    // Counting starts here, after the reserves, and covers the three note calls.
    AllocationCounter::ScopedArm arm;
    synth->noteOn (1, 36, 0, 0.5f);
    synth->noteOn (1, 36, 0, 0.5f); // re-struck: the voice drops the note first, then takes it again
    synth->noteOff (36, 0);
    EXPECT_EQ (arm.count(), 0u);

    // Two strikes give exactly two messages: neither the drop inside the second strike nor the
    // final release is announced.
    EXPECT_EQ (log.codes, (std::vector<int> { MessageId::noteStarted, MessageId::noteStarted }));
    EXPECT_EQ (log.firstValues, (std::vector<int> { 36, 36 }));
}

TEST_F (SynthFixture, VelocityIsIgnoredWhenTheSettingIsOff)
{
    synth->setNoteVelocityOn (false);
    synth->noteOn (1, 40, 0, 0.25f);
    render (2);
    EXPECT_FLOAT_EQ (synth->getOutputBuffer ("synth0-voice0-KeyFollow1-velocity")->getSample (0, 63), 1.0f);
}

TEST_F (SynthFixture, NotesAreDroppedWhileAPresetLoads)
{
    // The flag alone must make noteOn return without a message and without marking the voice as
    // held.
    presets.presetLoading = true;
    synth->noteOn (1, 40, 0, 1.0f);
    EXPECT_TRUE (log.codes.empty());
    EXPECT_FALSE (synth->getVoices().front()->held);
}

TEST_F (SynthFixture, KeyboardNotesWaitForTheAudioThread)
{
    EXPECT_TRUE (synth->queueKeyboardNote (true, 45, 0.7f));
    // Queueing must not touch the voice or send messages; both happen in drainKeyboardNotes.
    EXPECT_TRUE (log.codes.empty());
    synth->drainKeyboardNotes();
    EXPECT_EQ (log.codes, std::vector<int> { MessageId::noteStarted });
    EXPECT_TRUE (synth->queueKeyboardNote (false, 45, 0.0f));
    synth->drainKeyboardNotes();
    EXPECT_EQ (synth->getHeldCount(), 0);

    int accepted = 0;
    // Nothing drains the queue during this loop, so it fills up and further notes are refused with
    // false.
    for (int i = 0; i < 200; ++i)
        accepted += synth->queueKeyboardNote (true, 50, 0.7f) ? 1 : 0;
    EXPECT_LT (accepted, 200); // bounded, never grows

    // Keys pressed while no audio ran are dropped when audio starts, not played at once.
    log.codes.clear();
    synth->discardKeyboardNotes();
    synth->drainKeyboardNotes();
    EXPECT_TRUE (log.codes.empty());
}

TEST_F (SynthFixture, QuickKeyboardTapsPlayInOrderEachForTheShortestGate)
{
    // All ten events are queued before any audio runs. Note 40 comes twice, so merging events by
    // note number would lose a tap.
    const int notes[] = { 40, 52, 47, 40, 45 };
    for (int note : notes)
    {
        ASSERT_TRUE (synth->queueKeyboardNote (true, note, 0.7f));
        ASSERT_TRUE (synth->queueKeyboardNote (false, note, 0.0f));
    }

    // Both pointers are taken once and read after each render, so this relies on the engine
    // refilling the same buffers in place.
    auto* trigger = synth->getOutputBuffer ("synth0-voice0-KeyFollow1-trigger");
    auto* midinote = synth->getOutputBuffer ("synth0-voice0-KeyFollow1-midinote");
    std::vector<int> played, startedAt;
    // Five gates of 240 samples need at least 1200 samples; 100 blocks give 6400.
    for (int block = 0; block < 100; ++block)
    {
        synth->drainKeyboardNotes();
        render (1);
        for (int i = 0; i < 64; ++i)
            if (trigger->getSample (0, i) == 3.0f)
            {
                // The note is read at the very sample of the trigger, where it must already be the
                // new one.
                played.push_back ((int) midinote->getSample (0, i));
                // Position since the start of the test: sample 10 of block 2 is 2 * 64 + 10 = 138.
                startedAt.push_back (block * 64 + i);
            }
    }
    EXPECT_EQ (played, std::vector<int> (std::begin (notes), std::end (notes)));
    // Each tap closes its 5 ms gate before the next one opens.
    for (size_t k = 1; k < startedAt.size(); ++k)
        EXPECT_GE (startedAt[k] - startedAt[k - 1], 240) << k;
    EXPECT_FALSE (synth->getVoices().front()->keyFollow->isGateOpen());
}

TEST_F (SynthFixture, LiveValuesByPathAndUnknownModules)
{
    synth->noteOn (1, 40, 0, 1.0f);
    render (2);
    EXPECT_FLOAT_EQ (synth->getModuleValue ("synth0-voice0-ADSR1-stageOut"), (float) synth->adsr1->getStage());
    // An unknown path must give a neutral answer, 0 for a value and null for a buffer, so callers
    // of getOutputBuffer have to check.
    EXPECT_EQ (synth->getModuleValue ("synth0-voice0-Nothing1-stageOut"), 0.0f);
    EXPECT_EQ (synth->getOutputBuffer ("synth0-voice0-Nothing1-out0"), nullptr);
}

TEST_F (SynthFixture, PhaseLockIsAppliedOnceAndStoredOnRequest)
{
    juce::ValueTree settings ("GlobalSettings");
    synth->setPhaseLockEngines (true, &settings);
    EXPECT_TRUE ((bool) settings["phaseLockEnginesOn"]);
    // Without a tree the switch is applied but stored nowhere. The next call must still store its
    // change after this repeated one.
    synth->setPhaseLockEngines (true);
    synth->setPhaseLockEngines (false, &settings);
    EXPECT_FALSE ((bool) settings["phaseLockEnginesOn"]);
}

TEST_F (SynthFixture, TheHiddenEnvelopeIsRestoredAfterAPreset)
{
    setParam ("synth0-voice0-ADSR4-attack", 0.7f);
    // Set before the message because the hidden envelope's release is not a constant: it is copied
    // from ADSR1 when the preset has been applied. Attack, sustain and level go back to fixed
    // values.
    setParam ("synth0-voice0-ADSR1-release", 0.3f);
    synth->handleMessage (orv::Message (MessageId::presetApplied));

    auto value = [&] (const char* id) { return processor.paramManager.getParameter (id)->getValue(); };
    EXPECT_FLOAT_EQ (value ("synth0-voice0-ADSR4-attack"), 0.0f);
    EXPECT_FLOAT_EQ (value ("synth0-voice0-ADSR4-sustain"), 1.0f);
    EXPECT_FLOAT_EQ (value ("synth0-voice0-ADSR4-level"), 1.0f);
    EXPECT_NEAR (value ("synth0-voice0-ADSR4-release"), value ("synth0-voice0-ADSR1-release"), 1e-6f);
}

//==============================================================================
namespace
{
/** A short sine file in the test data folder, listed in the sample library. */
struct SampleStateFixture : SynthFixture
{
    SampleStateFixture()
    {
        file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bass", ".wav");
        rumblix::test::writeWavFile (file, rumblix::test::sineBuffer (4800, 110.0, 48000.0), 48000.0);

        orv::SampleDescriptor descriptor;
        descriptor.name = "Bass";
        descriptor.uuid = "sample-uuid-1";
        // The library keeps the root note as text. Note 45 is 110 Hz, the pitch of the sine
        // written above.
        descriptor.midiNote = "45";
        descriptor.original_path = file.getFullPathName();
        samples.sampleList.push_back (descriptor);
        // The tests compare the whole log, so it has to start empty.
        log.codes.clear();
    }

    ~SampleStateFixture() override { file.deleteFile(); }

    juce::File file;
};
} // namespace

TEST_F (SampleStateFixture, LoadingClearingAndRerootingASample)
{
    // The note given here wins over the 45 in the library: 440 * 2^((48 - 69) / 12) = 130.81 Hz.
    synth->loadSampleByUuid ("sample-uuid-1", 48, false);
    ASSERT_NE (samples.currentSample, nullptr);
    EXPECT_NEAR (samples.currentSample->rootFrequency, 130.81, 0.01);
    EXPECT_TRUE (synth->getVoices().front()->hasSample);
    const auto child = synth->state.getChildWithName ("Sample");
    EXPECT_EQ (child["uuid"].toString(), "sample-uuid-1");
    EXPECT_EQ (log.codes, std::vector<int> { MessageId::sampleChanged });

    // Note within the octave, then octave: 9 + 12 * (3 + 1) = 57, one octave below note 69 and so
    // 220 Hz.
    synth->setSampleRootNote (9, 3);
    EXPECT_EQ (samples.currentSample->rootNote, 57);
    EXPECT_NEAR (samples.currentSample->rootFrequency, 220.0, 0.01);
    EXPECT_EQ ((int) synth->state.getChildWithName ("Sample")["note"], 57);

    // Takes the sample from the voice and from the saved state, so a state stored afterwards no
    // longer names it.
    synth->clearSample();
    EXPECT_FALSE (synth->getVoices().front()->hasSample);
    EXPECT_FALSE (synth->state.getChildWithName ("Sample").isValid());
    EXPECT_EQ (log.codes.back(), MessageId::sampleCleared);
    EXPECT_NE (samples.currentSample, nullptr); // the library keeps its current sample
}

TEST_F (SampleStateFixture, AnUnknownOrMissingSampleIsReported)
{
    synth->loadSampleByUuid ("no-such-uuid", -1, false);
    EXPECT_TRUE (samples.sampleNotFound.load());
    EXPECT_EQ (log.codes, std::vector<int> { MessageId::sampleMissing });

    // The library entry stays and only its file is gone, so the lookup succeeds and reading fails;
    // the false return reports it.
    file.deleteFile();
    EXPECT_FALSE (synth->loadSampleByIndex (0));
    EXPECT_TRUE (samples.sampleNotFound.load());
}

TEST_F (SampleStateFixture, AReplacedStateReusesTheCurrentSampleAndKeepsTheTree)
{
    synth->loadSampleByUuid ("sample-uuid-1", -1, false);
    file.deleteFile(); // reuse must not read the file again

    juce::ValueTree tree ("SYNTH");
    juce::ValueTree child ("Sample");
    child.setProperty ("name", "Bass", nullptr);
    child.setProperty ("uuid", "sample-uuid-1", nullptr);
    // Differs from the library's 45, so the checks below show that the note in the state decides
    // even when the loaded sample is reused.
    child.setProperty ("note", 50, nullptr);
    tree.appendChild (child, nullptr);
    ASSERT_TRUE (synth->setState (tree.toXmlString()));

    EXPECT_TRUE (synth->getVoices().front()->hasSample);
    EXPECT_EQ (samples.currentSample->rootNote, 50);
    EXPECT_EQ ((int) synth->state.getChildWithName ("Sample")["note"], 50);
}

namespace
{
/** One engine as the fixture builds it, for comparing two renders side by side. */
struct Engine
{
    Engine()
    {
        nodes.createNodes();
        synth = std::make_unique<SynthManager> (processor.paramManager, nodes, &presets, &samples);
        DefaultConnections::wireEffectChain (*synth->getGraph().findGroup ("fx0"), nodes);
        DefaultConnections::makeDefaultConnections (nodes);
        for (auto* module : synth->getGraph().getModuleList())
            module->prepare (48000.0, 64);
    }

    /** The plain pass: every module runs, process when on, processBypassed otherwise. */
    void renderPlain()
    {
        const bool active = synth->isFirstVoiceActive();
        auto& graph = synth->getGraph();
        for (auto* level : { graph.getLevel ("synth0"), graph.getLevel ("fx1"), graph.getLevel ("master2") })
            for (int g = 0; g < level->getNumGroups(); ++g)
                for (auto& module : level->getGroup (g)->modules)
                {
                    const int factor = module->getOversamplingFactor();
                    // An oversampled module works on more samples per block: factor 2 means 128
                    // instead of 64. Factors below 1 count as the plain 64.
                    const int n = factor >= 1 ? 64 * factor : 64;
                    if (active && module->isEnabled())
                        module->process (n);
                    else
                        module->processBypassed (n);
                }
    }

    void render()
    {
        const bool active = synth->isFirstVoiceActive();
        auto& graph = synth->getGraph();
        for (auto* level : { graph.getLevel ("synth0"), graph.getLevel ("fx1"), graph.getLevel ("master2") })
            synth->processGraph (*level, 64, active);
    }

    // Dereferences the result of the lookup, so the id must exist in the graph.
    ModuleBase& module (const char* id) { return *synth->getGraph().getModule (id); }
    // Points at the first sample of the latest block; valid indices are 0 to 63.
    const float* output (int channel)
    {
        return synth->getOutputBuffer ("master2-master0-Output1-out" + juce::String (channel))->getReadPointer (0);
    }

    ParamTestProcessor processor;
    NodeManager nodes;
    PresetManager presets;
    SampleManager samples;
    std::unique_ptr<SynthManager> synth;
};
} // namespace

TEST (SynthManager, SwitchedOffSlotModulesAreLeftOutAndTheOutputIsTheSameAsThePlainPass)
{
    Engine skipping, plain;
    // Slot 2 holds a switched-on crusher; the other slots pass through their bypasses.
    for (auto* engine : { &skipping, &plain })
    {
        // Both engines get identical switches and the same note, so the way of rendering is the
        // only difference between them.
        for (auto* bypass : { "fx1-fx0-Bypass1", "fx1-fx0-Bypass3", "fx1-fx0-Bypass4" })
            engine->module (bypass).setEnabled (true);
        engine->module ("fx1-fx0-Crusher2").setEnabled (true);
        engine->module ("fx1-fx0-Bypass2").setEnabled (false);
        engine->synth->noteOn (1, 40, 0, 1.0f);
    }

    double energy = 0.0;
    for (int block = 0; block < 300; ++block)
    {
        // Released at block 200 of 300 in both engines before either renders, so attack, held note
        // and release are all compared.
        if (block == 200)
            for (auto* engine : { &skipping, &plain })
                engine->synth->noteOff (40, 0);
        skipping.render();
        plain.renderPlain();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
            {
                // Exact equality on purpose: a module left out must not change even the last bit.
                // The assert stops at the first difference and names its block.
                ASSERT_EQ (skipping.output (channel)[i], plain.output (channel)[i]) << "block " << block;
                // Two silent engines would also be equal, so the energy is summed to prove that
                // there was something to compare.
                energy += (double) plain.output (channel)[i] * plain.output (channel)[i];
            }
    }
    EXPECT_GT (energy, 1.0); // the note sounded through the chain

    // The flags describe the latest block. Slot 1 passes through its bypass, so its crusher is
    // left out; in slot 2 the roles are swapped.
    EXPECT_TRUE (skipping.module ("fx1-fx0-Crusher1").skippedThisPass);
    EXPECT_TRUE (skipping.module ("fx1-fx0-Bypass2").skippedThisPass);
    EXPECT_FALSE (skipping.module ("fx1-fx0-Crusher2").skippedThisPass);
    EXPECT_FALSE (skipping.module ("fx1-fx0-Bypass1").skippedThisPass);
    // Only the slot modules are ever left out: the voice's switches keep their rules.
    juce::StringArray skippable;
    // Offending ids are collected instead of failing at once, so the message lists them together.
    for (auto* module : skipping.synth->getGraph().getModuleList())
        if (module->isSkippedWhileDisabled() && ! module->getID().startsWith ("fx1-fx0-"))
            skippable.add (module->getID());
    EXPECT_TRUE (skippable.isEmpty()) << skippable.joinIntoString (", ");
}
