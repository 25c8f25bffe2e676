/*
 * Drives the effect chain through its edits and checks slot names, enabled modules, parameter
 * values, macro mappings and posted messages afterwards. An edit hands pushStack the complete new
 * list together with a description of the change. Without audio the list is committed inside that
 * call; with audio it waits until slot node 1 has faded to silence, and the commit then happens
 * while the message loop runs. Parameters belong to a slot, so an effect that moves must carry its
 * settings to other identifiers. Most tests fake the audio state with a flag and call the slot
 * node by hand, while one runs a real audio thread.
 */
#include "engine/effects/Pedals.h"
#include "engine/graph/SlotNode.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "support/AudioCallbackThread.h"
#include "support/GraphTestProcessor.h"
#include "support/WavTestFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
struct ChainLog : orv::MessageListener
{
    void handleMessage (const orv::Message& m) override
    {
        // Other message types that reach the listener are ignored, so the log holds chain edits
        // alone, in order of delivery.
        if (auto* fx = dynamic_cast<const FXMessage*> (&m))
            actions.push_back ({ fx->action, fx->targetId });
    }
    std::vector<std::pair<int, juce::String>> actions;
};

// Member order matters here: the manager is built from the engine's parts and the macros, so both
// are declared before it. The log comes last and is therefore destroyed before the manager.
struct FXManagerFixture : ::testing::Test
{
    FXManagerFixture() { fx.addListener (&log, true); }
    // The destructor body runs before any member is destroyed, so the manager never keeps a
    // pointer to a dead log.
    ~FXManagerFixture() override { fx.removeListener (&log); }

    // Reads the module's enabled flag in the graph, which is separate from its "-on" parameter. A
    // test that changes the parameter calls updateSlotModules() to bring the flag in line.
    bool on (const juce::String& moduleId) { return engine.graph.getModule (moduleId)->isEnabled(); }
    juce::RangedAudioParameter* param (const juce::String& id) { return engine.paramManager.getParameter (id); }
    // Takes the normalised 0 to 1 value, not the parameter's own units; a choice index has to go
    // through convertTo0to1 first.
    void set (const juce::String& id, float normalised) { param (id)->setValueNotifyingHost (normalised); }
    float value (const juce::String& id) { return param (id)->getValue(); }
    // Counts slots from 0 and reads the saved state, where a name has no slot number. After a
    // restore this can differ from getSlotName(), which gives the chain as it runs.
    juce::String slot (int k) { return fx.state["slot_" + juce::String (k)].toString(); }
    // Lets the message loop run for 30 ms, so posted messages and waiting commits are handled
    // before the next check.
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    /** The modules of a slot that are on. */
    std::vector<juce::String> onInSlot (int slotNumber)
    {
        // Slots count from 1 here, as in the module identifiers, so slot (0) belongs with onInSlot
        // (1). The result follows the order of the type list, and the bypass is included, so an
        // empty slot gives exactly one entry.
        std::vector<juce::String> result;
        for (const char* type : { "TubeDistortion", "TapeDrive", "Crusher", "Compressor", "Waveshaper", "Noise",
                                  "Pedals", "Bypass" })
        {
            const auto id = "fx1-fx0-" + juce::String (type) + juce::String (slotNumber);
            if (on (id))
                result.push_back (id);
        }
        return result;
    }

    GraphTestProcessor engine;
    MacroManager macros { engine.paramManager };
    // Read by the manager through the lambda below each time it asks, so a test can change it
    // between two edits. False makes the next pushStack commit at once; true makes it wait for the
    // slot node.
    bool audioRunning = false;
    FXManager fx { engine.paramManager, engine.nodeManager, engine.graph, macros, [this] { return audioRunning; } };
    ChainLog log;
};

using Ids = std::vector<juce::String>;

/** The list without the module. */
Ids without (Ids ids, const juce::String& id)
{
    // An identifier that is not in the list leaves the list as it was.
    ids.erase (std::remove (ids.begin(), ids.end(), id), ids.end());
    return ids;
}

/** The identifiers a committed list's modules have afterwards: numbered by slot. */
Ids renumbered (const Ids& ids)
{
    // Dropping one character relies on single-digit slot numbers. For example, Crusher3 and
    // Compressor4 at positions 0 and 1 become Crusher1 and Compressor2.
    Ids result;
    for (size_t k = 0; k < ids.size(); ++k)
        result.push_back (ids[k].dropLastCharacters (1) + juce::String ((int) k + 1));
    return result;
}

/** Two removals in a row on a chain whose effects all carry settings of their own:
    the second list is built on the chain the first leaves (the waiting list while
    the first waits for its commit, the committed slots once it is done). */
struct TwoRemovals
{
    const char* what;
    Ids start;
    juce::String first, second; // as the starting chain names them

    /** A distinct setting per slot, every effect on, the crusher off its default bit mode. */
    static float dryWetOfSlot (int slot) { return 0.1f * (float) slot + 0.03f; }
    // Still under the starting names; renumbered() turns them into the final ones.
    Ids survivors() const { return without (without (start, first), second); }
    // Builds the list a caller would send for the second removal. In the second case below, a
    // waiting first edit gives Crusher3, Compressor4, since no module has been renumbered. Once it
    // is committed the chain reads TubeDistortion1, Crusher2, Compressor3, and the list becomes
    // Crusher2, Compressor3.
    Ids secondList (bool firstCommitted) const
    {
        const auto afterFirst = without (start, first);
        if (! firstCommitted)
            return without (afterFirst, second);
        const auto committed = renumbered (afterFirst);
        // Renumbering changes names but not positions, so the place of the second effect in the
        // old list finds it in the new one. It must still be there after the first removal, or the
        // index would lie past the end.
        const auto at = std::find (afterFirst.begin(), afterFirst.end(), second) - afterFirst.begin();
        return without (committed, committed[(size_t) at]);
    }
};

// The first case empties the chain. The second closes two gaps, taking Crusher3 to slot 1 and
// Compressor4 to slot 2. The third removes both ends, so TapeDrive2 and Crusher3 each move up by
// one slot.
const TwoRemovals twoRemovals[] = {
    { "two effects, the second then the first", { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2" },
      "fx1-fx0-TapeDrive2", "fx1-fx0-TubeDistortion1" },
    { "four effects, the second then the first",
      { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2", "fx1-fx0-Crusher3", "fx1-fx0-Compressor4" },
      "fx1-fx0-TapeDrive2", "fx1-fx0-TubeDistortion1" },
    { "four effects, the first then the last",
      { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2", "fx1-fx0-Crusher3", "fx1-fx0-Compressor4" },
      "fx1-fx0-TubeDistortion1", "fx1-fx0-Compressor4" },
};
} // namespace

TEST_F (FXManagerFixture, StartsWithFourEmptySlotsRunningTheirBypass)
{
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (slot (k), "fx1-fx0-Bypass");
        EXPECT_EQ (onInSlot (k + 1), Ids { "fx1-fx0-Bypass" + juce::String (k + 1) });
    }
    // The fixture makes no wiring call of its own, so these eight sources are in place once its
    // members are constructed.
    EXPECT_EQ (engine.nodeManager.findNode ("fx1-fx0-SlotNode1-in0")->connections.size(), 8u);
    EXPECT_EQ (engine.graph.getModule ("fx1-fx0-Crusher1")->getOversamplingFactor(), 1);
}

TEST_F (FXManagerFixture, AddingAnEffectSwitchesItsSlotOver)
{
    // No audio is running, so the switch is complete when the call returns and can be checked
    // before the message loop runs.
    fx.pushStack ({ "fx1-fx0-Compressor1" }, { StackActionMeta::add, "fx1-fx0-Compressor1", {} });
    EXPECT_EQ (onInSlot (1), Ids { "fx1-fx0-Compressor1" });
    EXPECT_EQ (slot (0), "fx1-fx0-Compressor");
    EXPECT_EQ (slot (1), "fx1-fx0-Bypass");

    // Only the notification needs the message loop; the slots above have already changed.
    pump();
    ASSERT_EQ (log.actions.size(), 1u);
    EXPECT_EQ (log.actions[0].first, StackActionMeta::add);
    EXPECT_EQ (log.actions[0].second, "fx1-fx0-Compressor1");
}

TEST_F (FXManagerFixture, ReorderingTwoEffectsOfOneTypeSwapsTheirValues)
{
    fx.pushStack ({ "fx1-fx0-TapeDrive1" }, { StackActionMeta::add, "fx1-fx0-TapeDrive1", {} });
    // Each call passes the whole chain, including the effect that is already there; the second
    // argument says which part is the edit.
    fx.pushStack ({ "fx1-fx0-TapeDrive1", "fx1-fx0-TapeDrive2" }, { StackActionMeta::add, "fx1-fx0-TapeDrive2", {} });
    set ("fx1-fx0-TapeDrive1-drive", 0.2f);
    set ("fx1-fx0-TapeDrive2-drive", 0.8f);

    // The slot names are the same before and after, so the swap shows only in the values. Both
    // have to be read before either is written: copying 0.8 into slot 1 first and then slot 1 into
    // slot 2 would leave 0.8 in both.
    fx.pushStack ({ "fx1-fx0-TapeDrive2", "fx1-fx0-TapeDrive1" }, { StackActionMeta::reorder, {}, {} });
    EXPECT_NEAR (value ("fx1-fx0-TapeDrive1-drive"), 0.8f, 1e-3f);
    EXPECT_NEAR (value ("fx1-fx0-TapeDrive2-drive"), 0.2f, 1e-3f);
}

TEST_F (FXManagerFixture, RemovingTheMiddleEffectMovesTheLastOneUp)
{
    // Fills three slots in one call, though the description names just the crusher. The other two
    // are therefore switched on by hand below.
    fx.pushStack ({ "fx1-fx0-Crusher1", "fx1-fx0-Noise2", "fx1-fx0-Waveshaper3" },
                  { StackActionMeta::add, "fx1-fx0-Crusher1", {} });
    for (auto* id : { "fx1-fx0-Noise2-on", "fx1-fx0-Waveshaper3-on" })
        set (id, 1.0f);
    set ("fx1-fx0-Noise2-amount", 0.9f);
    set ("fx1-fx0-Waveshaper3-drive", 0.7f);
    macros.assignParameterToMacro ("fx1-fx0-Waveshaper3-drive", "macroB");

    fx.pushStack ({ "fx1-fx0-Crusher1", "fx1-fx0-Waveshaper3" }, { StackActionMeta::remove, "fx1-fx0-Noise2", {} });
    EXPECT_EQ (slot (1), "fx1-fx0-Waveshaper");
    EXPECT_EQ (slot (2), "fx1-fx0-Bypass");
    // No updateSlotModules() call comes in between, so the waveshaper's on state has to travel
    // with it from slot 3 to slot 2.
    EXPECT_EQ (onInSlot (2), Ids { "fx1-fx0-Waveshaper2" });
    EXPECT_EQ (onInSlot (3), Ids { "fx1-fx0-Bypass3" });
    EXPECT_NEAR (value ("fx1-fx0-Waveshaper2-drive"), 0.7f, 1e-3f);
    // The noise effect has left the chain, and a later one in slot 2 must not start with the old
    // 0.9.
    EXPECT_FLOAT_EQ (value ("fx1-fx0-Noise2-amount"), param ("fx1-fx0-Noise2-amount")->getDefaultValue());

    pump(); // the moved-away parameter loses its assignment on the message thread
    EXPECT_TRUE (macros.isMappedToMacro ("fx1-fx0-Waveshaper2-drive", "macroB"));
    EXPECT_FALSE (macros.isMappedToMacro ("fx1-fx0-Waveshaper3-drive", "macroB"));
}

TEST_F (FXManagerFixture, ReplacingASwitchedOffEffectKeepsTheSlotOnItsBypass)
{
    fx.pushStack ({ "fx1-fx0-Crusher1" }, { StackActionMeta::add, "fx1-fx0-Crusher1", {} });
    set ("fx1-fx0-Crusher1-on", 0.0f);
    // Brings the module flags in line with the parameter just written, so the crusher is really
    // off and the bypass on before the replacement.
    fx.updateSlotModules();

    fx.pushStack ({ "fx1-fx0-Pedals1" }, { StackActionMeta::replace, "fx1-fx0-Crusher1", "fx1-fx0-Pedals1" });
    // The name and the running module are separate: the slot belongs to the new effect, while the
    // off state taken over from the crusher keeps the bypass running.
    EXPECT_EQ (slot (0), "fx1-fx0-Pedals");
    EXPECT_EQ (onInSlot (1), Ids { "fx1-fx0-Bypass1" });
}

TEST_F (FXManagerFixture, WithAudioRunningTheCommitWaitsForTheSilentChain)
{
    audioRunning = true;
    engine.prepareAll (48000.0, 64);
    auto& slotNode = engine.module<orv::SlotNode> ("fx1-fx0-SlotNode1");

    // Two edits before any block is processed. The second list takes the place of the first, but
    // both descriptions are kept, which the two log entries below confirm.
    fx.pushStack ({ "fx1-fx0-Noise1" }, { StackActionMeta::add, "fx1-fx0-Noise1", {} });
    fx.pushStack ({ "fx1-fx0-Crusher1" }, { StackActionMeta::replace, "fx1-fx0-Noise1", "fx1-fx0-Crusher1" });
    EXPECT_TRUE (slotNode.hasPendingSwap());
    EXPECT_EQ (slot (0), "fx1-fx0-Bypass"); // nothing committed yet

    // Plays the part of the audio thread. 25 blocks of 64 samples are 1600 samples, about 33 ms at
    // 48 kHz, which is enough for the fade to reach silence.
    for (int block = 0; block < 25; ++block)
        slotNode.process (64);
    EXPECT_TRUE (slotNode.isHoldingSilence());
    // The gain has to be exactly zero, not merely small, because the modules are exchanged while
    // the node holds this silence.
    EXPECT_EQ (slotNode.getGain(), 0.0f);

    pump();
    // The newest list, committed with both edits in order: the replacement takes the
    // switched-on state of the effect it replaces.
    EXPECT_EQ (slot (0), "fx1-fx0-Crusher");
    EXPECT_EQ (onInSlot (1), Ids { "fx1-fx0-Crusher1" });
    EXPECT_FALSE (slotNode.isHoldingSilence());
    ASSERT_EQ (log.actions.size(), 2u);
    EXPECT_EQ (log.actions.front().first, StackActionMeta::add);
    EXPECT_EQ (log.actions.back().first, StackActionMeta::replace);

    // One block after the commit the fade-in has begun; the gain need not have reached its full
    // value yet.
    slotNode.process (64);
    EXPECT_GT (slotNode.getGain(), 0.0f);
}

TEST_F (FXManagerFixture, TwoRemovalsBeforeTheEngineAnswersBothGoAndTheOthersKeepTheirSettings)
{
    engine.prepareAll (48000.0, 64);
    auto& slotNode = engine.module<orv::SlotNode> ("fx1-fx0-SlotNode1");
    // All cases share one engine, so each round must leave nothing waiting and must set again
    // every value it checks.
    for (const bool withAudio : { true, false })
    {
        for (const auto& c : twoRemovals)
        {
            SCOPED_TRACE (juce::String (c.what) + (withAudio ? ", audio running" : ", no audio"));
            // Switched off first so that the starting chain is committed at once, even in the
            // rounds that test the waiting path.
            audioRunning = false;
            fx.pushStack (c.start, { StackActionMeta::initialFill, {}, {} });
            for (int k = 1; k <= (int) c.start.size(); ++k)
            {
                // The values are 0.13, 0.23, 0.33 and 0.43 for slots 1 to 4, so a value found
                // later tells which slot it came from.
                set (c.start[(size_t) k - 1] + "-on", 1.0f);
                set (c.start[(size_t) k - 1] + "-drywetCh0", TwoRemovals::dryWetOfSlot (k));
            }
            set ("fx1-fx0-Crusher3-bitmode", 0.5f);
            fx.updateSlotModules();
            // Delivers the messages of the setup before the log is cleared, so that just the two
            // removals can appear in it.
            pump();
            log.actions.clear();

            audioRunning = withAudio;
            fx.pushStack (without (c.start, c.first), { StackActionMeta::remove, c.first, {} });
            // With audio the first removal is still waiting, so the list uses the starting names;
            // without audio it has been committed and the names are renumbered. The description
            // gives the starting name either way.
            fx.pushStack (c.secondList (! withAudio), { StackActionMeta::remove, c.second, {} });
            if (withAudio)
            {
                // Every case removes the distortion in slot 1 with one of its two edits, so a
                // commit of both lists would show up in this name.
                EXPECT_EQ (fx.getSlotName (0), c.start[0].dropLastCharacters (1))
                    << "nothing committed before the silent block";
                for (int block = 0; block < 25; ++block)
                    slotNode.process (64);
            }
            pump();

            const auto survivors = c.survivors();
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (slot (k), k < (int) survivors.size() ? survivors[(size_t) k].dropLastCharacters (1)
                                                                : juce::String ("fx1-fx0-Bypass"));
            for (size_t k = 0; k < survivors.size(); ++k)
            {
                const auto now = renumbered (survivors)[k];
                // The digit at the end of the starting name gives the old slot. Crusher3 yields 3,
                // so the module now called Crusher1 must hold 0.33.
                const int was = survivors[k].getLastCharacter() - '0';
                EXPECT_TRUE (on (now)) << now;
                EXPECT_NEAR (value (now + "-drywetCh0"), TwoRemovals::dryWetOfSlot (was), 1e-3f) << now;
                if (now.contains ("Crusher"))
                {
                    EXPECT_NEAR (value (now + "-bitmode"), 0.5f, 1e-3f) << "the crusher keeps its bit mode";
                }
            }
            // No starting chain uses a type twice, so no survivor takes over these identifiers and
            // their values must be back at the default.
            for (const auto& gone : { c.first, c.second })
                EXPECT_FLOAT_EQ (value (gone + "-drywetCh0"), param (gone + "-drywetCh0")->getDefaultValue())
                    << gone << " is reset as every removed effect is";
            using Action = std::pair<int, juce::String>;
            // Compares the whole log, so a missing, repeated or swapped message fails too.
            EXPECT_EQ (log.actions, (std::vector<Action> { { StackActionMeta::remove, c.first },
                                                           { StackActionMeta::remove, c.second } }));
            EXPECT_FALSE (slotNode.hasPendingSwap());
        }
    }
}

TEST_F (FXManagerFixture, AnEditBuildsOnTheWaitingListAndFollowsModulesThroughCommits)
{
    const Ids start { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2", "fx1-fx0-Crusher3" };
    fx.pushStack (start, { StackActionMeta::initialFill, {}, {} });
    EXPECT_EQ (fx.getProposedStack(), start);
    EXPECT_FALSE (fx.hasPendingEdit());
    // The generation names a committed chain. It is kept here so that identifiers from this chain
    // can be looked up after later commits.
    const int before = fx.getChainGeneration();

    // While the commit waits, the next edit builds on the waiting list.
    audioRunning = true;
    fx.pushStack ({ "fx1-fx0-TapeDrive2", "fx1-fx0-Crusher3" },
                  { StackActionMeta::remove, "fx1-fx0-TubeDistortion1", {} });
    EXPECT_TRUE (fx.hasPendingEdit());
    EXPECT_EQ (fx.getProposedStack(), (Ids { "fx1-fx0-TapeDrive2", "fx1-fx0-Crusher3" }));
    // A waiting edit does not advance the generation, since the modules still sit in their old
    // slots.
    EXPECT_EQ (fx.getChainGeneration(), before);
    EXPECT_EQ (fx.followModule ("fx1-fx0-Crusher3", before), "fx1-fx0-Crusher3") << "nothing committed yet";

    // Once committed, the modules of the old chain are found under their new slots.
    audioRunning = false;
    // Names the modules as the waiting list does. With audio off, this call commits the waiting
    // removal and the reorder together, so the generation rises by one for two edits.
    fx.pushStack ({ "fx1-fx0-Crusher3", "fx1-fx0-TapeDrive2" }, { StackActionMeta::reorder, {}, {} });
    EXPECT_FALSE (fx.hasPendingEdit());
    EXPECT_EQ (fx.getChainGeneration(), before + 1);
    // After the commit the proposed list gives the new names: Crusher3 came first and is now
    // Crusher1, while TapeDrive2 stayed in the second place.
    EXPECT_EQ (fx.getProposedStack(), (Ids { "fx1-fx0-Crusher1", "fx1-fx0-TapeDrive2" }));
    struct Case
    {
        juce::String was, now;
    };
    // The removed distortion maps to an empty identifier, which tells a caller that the effect is
    // gone.
    for (const auto& c : { Case { "fx1-fx0-Crusher3", "fx1-fx0-Crusher1" },
                           Case { "fx1-fx0-TapeDrive2", "fx1-fx0-TapeDrive2" }, Case { "fx1-fx0-TubeDistortion1", "" } })
        EXPECT_EQ (fx.followModule (c.was, before), c.now) << c.was;

    // A restored state, or a chain from before too many commits, is not followed.
    for (int k = 0; k < 10; ++k)
        fx.pushStack ({ "fx1-fx0-Crusher1", "fx1-fx0-TapeDrive2" }, { StackActionMeta::reorder, {}, {} });
    // One commit back is still followed, while the chain from before the ten reorders has dropped
    // out of the kept history. Lists that change no order count as commits as well.
    EXPECT_EQ (fx.followModule ("fx1-fx0-Crusher1", fx.getChainGeneration() - 1), "fx1-fx0-Crusher1");
    EXPECT_EQ (fx.followModule ("fx1-fx0-Crusher3", before), "");
    const int beforeRestore = fx.getChainGeneration();
    // The crusher keeps its slot and its name, yet the lookup gives nothing: a fill starts a new
    // chain and is not an edit of the old one.
    fx.pushStack ({ "fx1-fx0-Crusher1" }, { StackActionMeta::initialFill, {}, {} });
    EXPECT_EQ (fx.followModule ("fx1-fx0-Crusher1", beforeRestore), "");
}

TEST (FXManagerConcurrent, TwoRemovalsWhileTheAudioThreadPlaysBothGoAndTheSurvivorKeepsItsSettings)
{
    RumblixAudioProcessor processor;
    auto& fx = processor.getFXManager();
    auto& params = processor.getParamManager();
    const auto value = [&] (const juce::String& id) { return params.getParameter (id)->getValue(); };
    // Runs the message loop in steps of 10 ms for at most about 2 seconds. The moment of the
    // commit depends on the audio thread, so a fixed wait would be either slow or unreliable. The
    // result is false when the time runs out.
    const auto pumpUntil = [] (const std::function<bool()>& done) {
        for (int waited = 0; waited < 2000 && ! done(); waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    };

    const Ids start { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2", "fx1-fx0-Crusher3", "fx1-fx0-Compressor4" };
    fx.pushStack (start, { StackActionMeta::initialFill, {}, {} });
    for (const auto& id : start)
        params.getParameter (id + "-on")->setValueNotifyingHost (1.0f);
    params.getParameter ("fx1-fx0-Crusher3-bitmode")->setValueNotifyingHost (0.5f);
    params.getParameter ("fx1-fx0-Compressor4-ratio")->setValueNotifyingHost (0.25f);
    // This effect is removed later, and a value away from the default makes its reset visible.
    params.getParameter ("fx1-fx0-TubeDistortion1-drive")->setValueNotifyingHost (0.75f);
    fx.updateSlotModules();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // what the restore posted is delivered

    processor.prepareToPlay (48000.0, 256);
    {
        AudioCallbackThread audio (processor, 256); // a key goes down and up now and then
        ChainLog log;
        fx.addListener (&log, true);
        fx.pushStack ({ "fx1-fx0-TubeDistortion1", "fx1-fx0-Crusher3", "fx1-fx0-Compressor4" },
                      { StackActionMeta::remove, "fx1-fx0-TapeDrive2", {} });
        // The message loop does not run between these two calls, so the first removal cannot have
        // been committed yet and the list can keep the starting names.
        fx.pushStack ({ "fx1-fx0-Crusher3", "fx1-fx0-Compressor4" },
                      { StackActionMeta::remove, "fx1-fx0-TubeDistortion1", {} });
        using Action = std::pair<int, juce::String>;
        const std::vector<Action> both { { StackActionMeta::remove, "fx1-fx0-TapeDrive2" },
                                         { StackActionMeta::remove, "fx1-fx0-TubeDistortion1" } };
        // The wait ends only when the log equals both entries in this order; an extra message
        // would keep it from matching and let it time out.
        EXPECT_TRUE (pumpUntil ([&] { return log.actions == both; }));
        // Taken off while the log still exists, because the manager outlives this block.
        fx.removeListener (&log);
        // The thread has to stop before its allocation count is read and before the processor
        // releases its resources.
        audio.stop();
        EXPECT_EQ (audio.allocations(), 0u);
    }
    processor.releaseResources();

    EXPECT_EQ (fx.getSlotName (0), "fx1-fx0-Crusher");
    EXPECT_EQ (fx.getSlotName (1), "fx1-fx0-Compressor");
    EXPECT_EQ (fx.getSlotName (2), "fx1-fx0-Bypass");
    // Values from 0.5 up count as on. Both survivors moved two slots up, from 3 to 1 and from 4 to
    // 2, and took this state with them.
    EXPECT_GE (value ("fx1-fx0-Crusher1-on"), 0.5f);
    EXPECT_GE (value ("fx1-fx0-Compressor2-on"), 0.5f);
    EXPECT_NEAR (value ("fx1-fx0-Crusher1-bitmode"), 0.5f, 1e-3f);
    EXPECT_NEAR (value ("fx1-fx0-Compressor2-ratio"), 0.25f, 1e-3f);
    EXPECT_LT (value ("fx1-fx0-TubeDistortion1-on"), 0.5f);
    const auto* drive = params.getParameter ("fx1-fx0-TubeDistortion1-drive");
    EXPECT_FLOAT_EQ (drive->getValue(), drive->getDefaultValue()) << "the removed effect is reset";
}

TEST_F (FXManagerFixture, AChangeScheduledWhenAudioStopsIsCommittedByTheNextEdit)
{
    audioRunning = true;
    fx.pushStack ({ "fx1-fx0-Noise1" }, { StackActionMeta::add, "fx1-fx0-Noise1", {} });
    // With the flag off, no block will bring the silence that the waiting list needs, so the next
    // edit has to commit it.
    audioRunning = false;
    fx.pushStack ({ "fx1-fx0-Noise1", "fx1-fx0-Pedals2" }, { StackActionMeta::add, "fx1-fx0-Pedals2", {} });
    EXPECT_EQ (slot (0), "fx1-fx0-Noise");
    EXPECT_EQ (slot (1), "fx1-fx0-Pedals");
    // The request to the slot node must be withdrawn as well, or it would fade out later for a
    // change already made.
    EXPECT_FALSE (engine.module<orv::SlotNode> ("fx1-fx0-SlotNode1").hasPendingSwap());
}

TEST_F (FXManagerFixture, RestoredSlotsAreCheckedAndCloseUp)
{
    juce::ValueTree tree ("FXSLOTS");
    // One entry of each kind: an empty slot, a real effect, an unknown name, and a module that
    // exists in the graph but is no effect. Just the crusher may remain, and it moves to the first
    // slot.
    tree.setProperty ("slot_0", "fx1-fx0-Bypass", nullptr);
    tree.setProperty ("slot_1", "fx1-fx0-Crusher", nullptr);
    tree.setProperty ("slot_2", "fx1-fx0-NotAnEffect", nullptr);
    tree.setProperty ("slot_3", "synth0-voice0-VCA", nullptr);
    // Set on Crusher1, not Crusher2, because the effect ends up in slot 1 once the gap before it
    // is closed.
    set ("fx1-fx0-Crusher1-on", 1.0f);
    // Called for its side effect: it writes the current parameter values into the state tree. The
    // returned copy is not needed.
    engine.paramManager.getValueTreeState().copyState();

    ASSERT_TRUE (fx.setState (tree.toXmlString()));
    EXPECT_EQ (fx.getSlotName (0), "fx1-fx0-Crusher");
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ (fx.getSlotName (k), "fx1-fx0-Bypass");
    EXPECT_EQ (onInSlot (1), Ids { "fx1-fx0-Crusher1" });
    EXPECT_TRUE (on ("synth0-voice0-VCA1")); // untouched
    EXPECT_EQ (fx.state["slot_1"].toString(), "fx1-fx0-Crusher"); // the restored tree is not rewritten
}

TEST_F (FXManagerFixture, ARestoredEffectThatIsOffLeavesItsBypassOn)
{
    set ("fx1-fx0-Noise1-on", 0.0f);
    engine.paramManager.getValueTreeState().copyState();
    juce::ValueTree tree ("FXSLOTS");
    tree.setProperty ("slot_0", "fx1-fx0-Noise", nullptr);
    ASSERT_TRUE (fx.setState (tree.toXmlString()));
    // The slot is named for the noise effect, but its off state decides which module runs.
    EXPECT_EQ (onInSlot (1), Ids { "fx1-fx0-Bypass1" });
}

TEST_F (FXManagerFixture, UnknownModulesInAProposedChainAreDropped)
{
    // The first name is no module and the second has a slot number beyond the four slots. With
    // both dropped, Pedals2 becomes the first entry and moves to slot 1.
    fx.pushStack ({ "fx1-fx0-Evil1", "fx1-fx0-Noise9", "fx1-fx0-Pedals2" }, { StackActionMeta::add, {}, {} });
    EXPECT_EQ (slot (0), "fx1-fx0-Pedals");
    EXPECT_EQ (slot (1), "fx1-fx0-Bypass");
}

TEST_F (FXManagerFixture, EveryEditGivesEveryPedalTheImpulseFolderAsItIsNow)
{
    // The pedal plays "Zed.wav" (choice 32 of the folder as it was). A file the modules
    // have not seen, sorting first, arrives before each edit; after the edit every
    // slot's pedal lists the folder as it is then, and the pedal, wherever the edit
    // moved it, still names "Zed.wav".
    const auto folder = FileManager::getImpulsesFolder();
    // Starts from an empty folder, since the choice numbers depend on every file in it.
    folder.deleteRecursively();
    const auto write = [] (const juce::String& name) {
        rumblix::test::writeWavFile (FileManager::getImpulsesFolder().getChildFile (name),
                                     rumblix::test::sineBuffer (64, 100.0, 48000.0), 48000.0);
    };
    write ("Zed.wav");
    fx.rescanPedalImpulses();
    // Choices from 32 up are the files of the folder in sorted order, so 32 is the only file there
    // is now.
    set ("fx1-fx0-Pedals1-type", param ("fx1-fx0-Pedals1-type")->convertTo0to1 (32.0f));

    struct Case
    {
        const char* what;
        Ids ids;
        StackActionMeta meta;
        int pedalSlot;
    };
    // The lists name the modules as the previous edit left them. The reorder puts Pedals1 second,
    // so the replacement after it speaks of Pedals2, and the removal brings it back to slot 1.
    const Case cases[] = {
        { "add", { "fx1-fx0-Pedals1" }, { StackActionMeta::add, "fx1-fx0-Pedals1", {} }, 1 },
        { "add behind", { "fx1-fx0-Pedals1", "fx1-fx0-Crusher2" }, { StackActionMeta::add, "fx1-fx0-Crusher2", {} }, 1 },
        { "reorder", { "fx1-fx0-Crusher2", "fx1-fx0-Pedals1" }, { StackActionMeta::reorder, {}, {} }, 2 },
        { "replace", { "fx1-fx0-Noise1", "fx1-fx0-Pedals2" },
          { StackActionMeta::replace, "fx1-fx0-Crusher1", "fx1-fx0-Noise1" }, 2 },
        { "remove", { "fx1-fx0-Pedals2" }, { StackActionMeta::remove, "fx1-fx0-Noise1", {} }, 1 },
    };
    juce::StringArray expected { "Zed.wav" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each new name begins with "a-" and sorts before "Zed.wav", so every edit pushes that
        // file one place further: choice 33 after the first edit, 37 after the fifth.
        const auto name = "a-" + juce::String (c.what).replaceCharacter (' ', '-') + ".wav";
        write (name);
        expected.add (name);
        expected.sort (true);
        fx.pushStack (c.ids, c.meta);
        for (int k = 1; k <= 4; ++k)
        {
            // All four slots are checked, not just the one in the chain, because any of these
            // pedals may be brought in by a later edit.
            auto* pedals = dynamic_cast<orv::Pedals*> (engine.graph.getModule ("fx1-fx0-Pedals" + juce::String (k)));
            ASSERT_NE (pedals, nullptr);
            juce::StringArray listed;
            for (const auto& f : pedals->getUserImpulses())
                listed.add (f.getFileName());
            EXPECT_EQ (listed.joinIntoString (", "), expected.joinIntoString (", ")) << "slot " << k;
        }
        const auto typeId = "fx1-fx0-Pedals" + juce::String (c.pedalSlot) + "-type";
        const int choice = juce::roundToInt (param (typeId)->convertFrom0to1 (value (typeId)));
        // An index outside the list gives an empty string, so a wrong choice fails the comparison
        // instead of reading past the end.
        EXPECT_EQ (expected[choice - 32], "Zed.wav") << "choice " << choice << " in slot " << c.pedalSlot;
    }
    EXPECT_EQ (slot (0), "fx1-fx0-Pedals");
    folder.deleteRecursively();
}

TEST_F (FXManagerFixture, ARescanRepointsAMovedChoiceAsOneGestureAndEveryPedalAnnouncesItsNewList)
{
    struct Record : juce::AudioProcessorParameter::Listener, juce::ChangeListener
    {
        void parameterValueChanged (int, float) override { events.add ("value"); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
        // Change messages are delivered through the message loop, so the count is valid only after
        // pump().
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++listChanges; }
        juce::StringArray events;
        int listChanges = 0;
    };

    FileManager::getImpulsesFolder().deleteRecursively();
    const auto write = [] (const juce::String& name) {
        rumblix::test::writeWavFile (FileManager::getImpulsesFolder().getChildFile (name),
                                     rumblix::test::sineBuffer (64, 100.0, 48000.0), 48000.0);
    };
    write ("zlow.wav");
    fx.rescanPedalImpulses();
    auto* type = param ("fx1-fx0-Pedals1-type");
    set ("fx1-fx0-Pedals1-type", type->convertTo0to1 (32.0f));

    // Sized once and never grown, because the pedals and the parameter hold pointers to the
    // elements.
    std::vector<Record> records (4);
    const auto pedals = [this] (int k) -> orv::Pedals& {
        return engine.module<orv::Pedals> (("fx1-fx0-Pedals" + juce::String (k + 1)).toRawUTF8());
    };
    for (int k = 0; k < 4; ++k)
        pedals (k).addChangeListener (&records[(size_t) k]);
    type->addListener (&records[0]);

    struct Step
    {
        const char* file; // written before the rescan; none: the folder as it was
        juce::String events;
        int listChanges;
    };
    // The event lists are per step, whereas the change counts add up over the steps: 1, still 1,
    // then 2. A value change has to lie between a begin and an end so that a host sees it as one
    // gesture.
    const Step steps[] = {
        { "ahigh.wav", "begin, value, end", 1 }, // sorts first: "zlow.wav" moves to 33
        { nullptr, "", 1 },                      // nothing new: nothing moves, nothing is announced
        { "zz.wav", "", 2 },                     // sorts last: the choice stays
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.file != nullptr ? step.file : "no new file");
        if (step.file != nullptr)
            write (step.file);
        records[0].events.clear();
        fx.rescanPedalImpulses();
        pump();
        EXPECT_EQ (records[0].events.joinIntoString (", "), step.events);
        // 33 holds after every step: "ahigh.wav" moves the choice from 32 to 33, the second rescan
        // finds nothing new, and "zz.wav" sorts behind it.
        EXPECT_EQ (juce::roundToInt (type->convertFrom0to1 (type->getValue())), 33);
        for (auto& record : records)
            EXPECT_EQ (record.listChanges, step.listChanges);
    }

    // The listeners are taken off before the records are destroyed at the end of the test.
    type->removeListener (&records[0]);
    for (int k = 0; k < 4; ++k)
        pedals (k).removeChangeListener (&records[(size_t) k]);
    FileManager::getImpulsesFolder().deleteRecursively();
}

namespace
{
/** A chain edit that moves effects to other slots, and where each effect of the chain
    ends up ("" when it goes). */
struct MappingMoveCase
{
    const char* what;
    Ids chain, proposed;
    int action;
    juce::String target;
    std::vector<juce::String> endsAs; // per chain entry
};

/** One macro mapping: on parameter `param` (0 or 1) of chain entry `module` (-1: of an
    effect outside the chain, which stays put). */
struct MappingSpec
{
    const char* macro;
    int module, param;
    float start, end;
    bool inverse, locked;
};

// The order within a macro matters, as it is compared later. The mapping outside the chain comes
// first for macroA and last for macroB, so moved mappings must keep their place on either side of
// it. Entry 2 is skipped for chains of two effects.
const MappingSpec mappingSpecs[] = {
    { "macroA", -1, 0, 0.1f, 0.8f, false, false },  { "macroA", 0, 0, 0.35f, 1.0f, false, false },
    { "macroA", 1, 1, 0.2f, 0.6f, true, true },     { "macroB", 1, 0, 0.9f, 0.1f, true, false },
    { "macroB", 2, 0, 0.0f, 0.5f, false, true },    { "macroB", -1, 1, 0.3f, 0.4f, true, false },
};

// The last two cases use one type twice, so old and new identifiers overlap. In the last, the
// mappings of the removed distortion must go while those of the other arrive on the same
// parameters.
const MappingMoveCase mappingMoveCases[] = {
    { "dragged to the next slot",
      { "fx1-fx0-TubeDistortion1", "fx1-fx0-Crusher2", "fx1-fx0-Compressor3" },
      { "fx1-fx0-Crusher2", "fx1-fx0-TubeDistortion1", "fx1-fx0-Compressor3" }, StackActionMeta::reorder, {},
      { "fx1-fx0-TubeDistortion2", "fx1-fx0-Crusher1", "fx1-fx0-Compressor3" } },
    { "moved up by a removal",
      { "fx1-fx0-TapeDrive1", "fx1-fx0-TubeDistortion2", "fx1-fx0-Noise3" },
      { "fx1-fx0-TubeDistortion2", "fx1-fx0-Noise3" }, StackActionMeta::remove, "fx1-fx0-TapeDrive1",
      { "", "fx1-fx0-TubeDistortion1", "fx1-fx0-Noise2" } },
    { "two of one type swapped",
      { "fx1-fx0-TubeDistortion1", "fx1-fx0-TubeDistortion2" },
      { "fx1-fx0-TubeDistortion2", "fx1-fx0-TubeDistortion1" }, StackActionMeta::reorder, {},
      { "fx1-fx0-TubeDistortion2", "fx1-fx0-TubeDistortion1" } },
    { "one of a type moved into the removed other's slot",
      { "fx1-fx0-TubeDistortion1", "fx1-fx0-TubeDistortion2" },
      { "fx1-fx0-TubeDistortion2" }, StackActionMeta::remove, "fx1-fx0-TubeDistortion1",
      { "", "fx1-fx0-TubeDistortion1" } },
};

struct MappingRecord
{
    juce::String target;
    float start, end;
    bool inverse, locked, pickup;
    // Ranges are compared with a small tolerance, flags and target exactly.
    bool operator== (const MappingRecord& o) const
    {
        return target == o.target && std::abs (start - o.start) < 1e-6f && std::abs (end - o.end) < 1e-6f
               && inverse == o.inverse && locked == o.locked && pickup == o.pickup;
    }
};

// GoogleTest finds this function by its name and argument type and uses it to print records when a
// comparison fails.
void PrintTo (const MappingRecord& r, std::ostream* os)
{
    *os << r.target << " " << r.start << ".." << r.end << (r.inverse ? " inverse" : "") << (r.locked ? " locked" : "")
        << (r.pickup ? " pickup" : "");
}
} // namespace

class FXManagerMappingMoveTest : public FXManagerFixture, public ::testing::WithParamInterface<MappingMoveCase>
{
protected:
    /** The module's continuous parameters, in the processor's order. */
    std::vector<juce::String> parametersOf (const juce::String& moduleId)
    {
        std::vector<juce::String> ids;
        // Only float parameters are kept, which leaves out switches and choices; indices 0 and 1
        // of a mapping spec refer to this filtered list.
        for (const auto& id : FXManager::getModuleParameterIds (engine.paramManager, moduleId))
            if (dynamic_cast<juce::AudioParameterFloat*> (param (id)) != nullptr)
                ids.push_back (id);
        return ids;
    }
    // Slot 4 is free in every case, as no chain has more than three effects, so this module never
    // takes part in a move.
    juce::String moduleOf (int entry) { return entry < 0 ? juce::String ("fx1-fx0-Waveshaper4") : GetParam().chain[(size_t) entry]; }

    std::vector<MappingRecord> mappingsOf (const char* macroId)
    {
        std::vector<MappingRecord> records;
        // Copies the current values in the macro's own order, so a record stays valid after its
        // mapping has been removed or replaced.
        for (auto* macro : macros.getMacros())
            if (macro != nullptr && macro->getParameterID() == macroId)
                for (auto* m : macro->getMappings())
                    records.push_back ({ m->target->getParameterID(), m->rangeStart.load(), m->rangeEnd.load(),
                                         m->inverse.load(), m->locked.load(), m->pickup.load() });
        return records;
    }
};

TEST_P (FXManagerMappingMoveTest, AMovedEffectKeepsEachMappingsRangeInversionAndPlace)
{
    const auto& c = GetParam();
    fx.pushStack (c.chain, { StackActionMeta::add, c.chain.back(), {} });
    for (size_t k = 0; k < c.chain.size(); ++k)
    {
        set (c.chain[k] + "-on", 1.0f);
        const auto ps = parametersOf (c.chain[k]);
        // Gives each parameter its own value: entry 0 gets 0.30 and 0.35, entry 1 gets 0.40 and
        // 0.45.
        for (size_t j = 0; j < 2; ++j)
            set (ps[j], 0.3f + 0.1f * (float) k + 0.05f * (float) j);
    }

    std::map<juce::String, std::vector<MappingRecord>> expected;
    for (const auto& spec : mappingSpecs)
    {
        if (spec.module >= (int) c.chain.size())
            continue;
        const auto module = moduleOf (spec.module);
        const auto id = parametersOf (module)[(size_t) spec.param];
        // The mapping is created first and its fields are then overwritten, so what is compared
        // later comes from the table and not from the assignment's defaults.
        auto* mapping = macros.assignParameterToMacro (id, spec.macro);
        ASSERT_NE (mapping, nullptr) << id;
        if (spec.locked) // following: the target sits at the mapped value of the macro at 0
            set (id, spec.inverse ? spec.end : spec.start);
        mapping->rangeStart.store (spec.start);
        mapping->rangeEnd.store (spec.end);
        mapping->inverse.store (spec.inverse);
        mapping->locked.store (spec.locked);
        mapping->pickup.store (false);

        // The expected target is the new module name plus the rest of the old identifier: a
        // "-drive" on TubeDistortion2 becomes "-drive" on TubeDistortion1. An empty name adds no
        // expectation, so the mappings of a removed effect must disappear.
        const auto endsAs = spec.module < 0 ? module : c.endsAs[(size_t) spec.module];
        if (endsAs.isNotEmpty())
            expected[spec.macro].push_back (
                { endsAs + id.substring (module.length()), spec.start, spec.end, spec.inverse, spec.locked, false });
    }

    fx.pushStack (c.proposed, { c.action, c.target, {} });
    pump();

    // Whole lists are compared, so a lost, doubled or reordered mapping fails as well as a changed
    // field.
    for (const char* macro : { "macroA", "macroB" })
        EXPECT_EQ (mappingsOf (macro), expected[macro]) << macro;

    // The moved mappings drive their new targets: the following one goes to its range's start.
    macros.getMacros()[0]->setValueNotifyingHost (1.0f);
    // Each case keeps chain entry 1, so the last macroA mapping is the inverse, locked one with
    // range 0.2 to 0.6. Inverse means that a macro at 1 gives the start, 0.2, and one at 0 gives
    // 0.6.
    const auto& following = expected["macroA"].back();
    if (following.locked)
    {
        EXPECT_NEAR (param (following.target)->getValue(), 0.2f, 1e-3f) << following.target;
    }
}

INSTANTIATE_TEST_SUITE_P (Moves, FXManagerMappingMoveTest, ::testing::ValuesIn (mappingMoveCases),
                          [] (const ::testing::TestParamInfo<MappingMoveCase>& info) {
                              // Test names may not contain spaces, so the index is used instead of
                              // the case's description: Case0 to Case3.
                              return "Case" + std::to_string (info.index);
                          });
