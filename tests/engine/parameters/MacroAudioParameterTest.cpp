/*
 * Checks how a macro parameter drives up to sixteen mapped targets. A macro change is turned into
 * a value inside a mapping's range and written to the target, but only once the mapping is locked;
 * before that the target is left alone until the macro catches up with it. Moving a locked target
 * by hand makes its mapping wait again. The mappings are mirrored in a value tree, rewritten
 * within the call on the message thread and later, by the message loop, for changes from another
 * thread.
 */
#include "ParamTestProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace
{
// Counts rewrites of a macro's tree (children removed or added).
struct TreeChangeCounter : public juce::ValueTree::Listener
{
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++changes; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++changes; }
    int changes = 0;
};

class MacroAudioParameterTest : public ::testing::Test
{
protected:
    // The flag is static and shared by all macros, so it is put back here; left on, it would
    // change the tests that run afterwards.
    void TearDown() override { MacroAudioParameter::useClassicMacros = false; }

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.paramManager.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Continuous 0..1 targets: their normalised value is their value.
    juce::RangedAudioParameter& sustain() { return param ("synth0-voice0-ADSR1-sustain"); }
    juce::RangedAudioParameter& resonance() { return param ("synth0-voice0-AnalogFilter1-res"); }

    static void setNormalised (juce::RangedAudioParameter& p, float v) { p.setValueNotifyingHost (v); }

    // Runs the message loop for the given time, so that work deferred from another thread gets
    // done before the test looks at the result.
    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    ParamTestProcessor processor;
    // Bound to the processor above, which therefore has to be declared first.
    MacroAudioParameter& macro = processor.paramManager.getMacroA();
};

// Sixteen distinct continuous targets.
juce::StringArray sixteenTargets()
{
    juce::StringArray ids;
    // Four envelopes with four parameters give 16 IDs, exactly the mapping limit.
    for (int adsr = 1; adsr <= 4; ++adsr)
        for (const char* shortId : { "attack", "decay", "sustain", "release" })
            ids.add ("synth0-voice0-ADSR" + juce::String (adsr) + "-" + shortId);
    return ids;
}
} // namespace

TEST_F (MacroAudioParameterTest, FreshMacroHasAnEmptyTreeAndPercentTexts)
{
    EXPECT_EQ (macro.state.getType().toString(), "MACRO_MAPPINGS");
    EXPECT_EQ (macro.state["parameterID"].toString(), "macroA");
    EXPECT_EQ (macro.state["macroLabel"].toString(), "");
    EXPECT_EQ (macro.state.getNumChildren(), 0);
    EXPECT_EQ (processor.paramManager.getMacroB().state["parameterID"].toString(), "macroB");

    EXPECT_EQ (macro.getNumSteps(), INT_MAX);
    EXPECT_FLOAT_EQ (macro.getDefaultValue(), 0.0f);
    const orv::ParamInfoProvider& info = macro;
    EXPECT_FALSE (info.automatable);
    EXPECT_FALSE (info.modulatable);
    EXPECT_EQ (info.modInputName, "NA");
    // The information field says false while the answer given to the host is true; the two are
    // separate for a macro.
    EXPECT_TRUE (macro.isAutomatable());

    macro.setValue (0.12345f);
    // Values snap to steps of 0.001, so 0.12345 is stored as 0.123.
    EXPECT_FLOAT_EQ (macro.get(), 0.123f);

    EXPECT_EQ (macro.getText (0.5f, 0), "50 %");
    const std::pair<const char*, float> texts[] = { { "75 %", 0.75f }, { "250", 1.0f }, { "-5", 0.0f }, { "abc", 0.0f } };
    for (const auto& [text, expected] : texts)
        EXPECT_FLOAT_EQ (macro.getValueForText (text), expected) << text;
}

TEST_F (MacroAudioParameterTest, NewMappingsStartJustBelowTheTargetAndAreUnique)
{
    setNormalised (sustain(), 0.6f);
    setNormalised (resonance(), 0.01f);

    auto* first = macro.addMapping (&sustain());
    ASSERT_NE (first, nullptr);
    // The start lies 0.01 below the target's current value: 0.6 gives 0.59. For the second target
    // 0.01 - 0.01 gives 0, the bottom of the range.
    EXPECT_NEAR (first->rangeStart.load(), 0.59f, 1.0e-6f);
    EXPECT_FLOAT_EQ (first->rangeEnd.load(), 1.0f);
    EXPECT_EQ (first->macroID, "macroA");
    EXPECT_FALSE (first->locked.load());

    auto* second = macro.addMapping (&resonance());
    ASSERT_NE (second, nullptr);
    EXPECT_FLOAT_EQ (second->rangeStart.load(), 0.0f);

    first->rangeStart = 0.2f;
    // Adding a mapped target again returns the existing mapping and keeps its edited start of 0.2;
    // it is not set back to 0.59.
    EXPECT_EQ (macro.addMapping (&sustain()), first);
    EXPECT_FLOAT_EQ (first->rangeStart.load(), 0.2f);

    EXPECT_EQ (macro.addMapping (nullptr), nullptr);
    EXPECT_EQ (macro.addMapping (&processor.paramManager.getMacroB()), nullptr);
    EXPECT_EQ (macro.addMapping (&macro), nullptr);
}

TEST_F (MacroAudioParameterTest, SeventeenthMappingIsRefused)
{
    const auto ids = sixteenTargets();
    for (const auto& id : ids)
        ASSERT_NE (macro.addMapping (processor.paramManager.getParameter (id)), nullptr) << id;

    EXPECT_EQ (macro.addMapping (&resonance()), nullptr);
    // In a full list even a target that is already mapped gets null, unlike the repeated call on a
    // list with room, which returns the existing mapping.
    EXPECT_EQ (macro.addMapping (processor.paramManager.getParameter (ids[0])), nullptr);
    EXPECT_EQ (macro.getMappings().size(), 16);
    EXPECT_EQ (macro.state.getNumChildren(), 16);
}

TEST_F (MacroAudioParameterTest, NewTargetIsLeftAloneUntilTheMacroPassesIt)
{
    macro.setValueNotifyingHost (0.25f);
    setNormalised (sustain(), 0.6f);
    auto* mapping = macro.addMapping (&sustain());
    ASSERT_NE (mapping, nullptr);
    // Relation 0 means that the target lies above the value it is compared with: here 0.6 against
    // the macro's 0.25.
    EXPECT_EQ (mapping->relation.load(), 0);

    // A new mapping waits for the macro's own value to pass the target, not for the mapped one. At
    // 0.5 the mapped value would already be 0.59 + 0.41 x 0.5 = 0.795, above 0.6, yet nothing is
    // written because 0.5 is still below 0.6.
    macro.setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (sustain().getValue(), 0.6f);
    EXPECT_FALSE (mapping->locked.load());

    macro.setValueNotifyingHost (0.7f);
    EXPECT_TRUE (mapping->locked.load());
    EXPECT_NEAR (sustain().getValue(), 0.59f + 0.41f * 0.7f, 1.0e-5f);
    EXPECT_EQ (macro.state.getChild (0)["locked"].toString(), "1");

    // Once locked, the target follows in both directions, even when the macro drops below the
    // point where it caught up.
    macro.setValueNotifyingHost (0.3f);
    EXPECT_NEAR (sustain().getValue(), 0.59f + 0.41f * 0.3f, 1.0e-5f);
}

TEST_F (MacroAudioParameterTest, InvertedMappingUsesOneMinusTheMacro)
{
    auto* mapping = macro.addMapping (&sustain());
    mapping->rangeStart = 0.2f;
    mapping->rangeEnd = 0.6f;
    mapping->inverse = true;
    // Locked by hand to skip the waiting phase, so the next macro change is written straight away:
    // 0.2 + 0.4 x (1 - 0.2) = 0.52.
    mapping->locked = true;

    macro.setValueNotifyingHost (0.2f);
    EXPECT_NEAR (sustain().getValue(), 0.2f + 0.4f * 0.8f, 1.0e-5f);
}

TEST_F (MacroAudioParameterTest, HandMovesOfAFollowingTarget)
{
    auto* mapping = macro.addMapping (&sustain());
    // With a range of 0..1 the mapped value equals the macro's value, which keeps the numbers
    // below easy to follow.
    mapping->rangeStart = 0.0f;
    mapping->locked = true;
    macro.setValueNotifyingHost (0.8f);
    ASSERT_NEAR (sustain().getValue(), 0.8f, 1.0e-6f);

    TreeChangeCounter counter;
    macro.state.addListener (&counter);

    // Within the tolerance: the macro's own value; nothing changes.
    setNormalised (sustain(), 0.80005f);
    EXPECT_TRUE (mapping->locked.load());
    EXPECT_EQ (counter.changes, 0);

    // A real hand move: the mapping waits for the mapped value to come down to it.
    setNormalised (sustain(), 0.3f);
    EXPECT_FALSE (mapping->locked.load());
    EXPECT_TRUE (mapping->pickup.load());
    // Relation 1 is the opposite case: the target at 0.3 lies below the mapped 0.8, so the macro
    // has to come down to it.
    EXPECT_EQ (mapping->relation.load(), 1);
    EXPECT_GT (counter.changes, 0);
    EXPECT_EQ (macro.state.getChild (0)["pickup"].toString(), "1");

    macro.setValueNotifyingHost (0.6f);
    EXPECT_FLOAT_EQ (sustain().getValue(), 0.3f);
    // Still just above 0.3, so the target stays put; the following 0.25 crosses it and locks the
    // mapping again.
    macro.setValueNotifyingHost (0.31f);
    EXPECT_FLOAT_EQ (sustain().getValue(), 0.3f);

    macro.setValueNotifyingHost (0.25f);
    EXPECT_TRUE (mapping->locked.load());
    EXPECT_NEAR (sustain().getValue(), 0.25f, 1.0e-6f);

    macro.setValueNotifyingHost (0.5f);
    EXPECT_NEAR (sustain().getValue(), 0.5f, 1.0e-6f);
    // The counter is a local object and the macro outlives it, so it has to be taken off the tree
    // before the test returns.
    macro.state.removeListener (&counter);
}

TEST_F (MacroAudioParameterTest, ClassicMacrosIgnoreHandMoves)
{
    MacroAudioParameter::useClassicMacros = true;
    auto* mapping = macro.addMapping (&sustain());
    mapping->rangeStart = 0.0f;
    mapping->locked = true;
    macro.setValueNotifyingHost (0.8f);

    setNormalised (sustain(), 0.3f);
    EXPECT_TRUE (mapping->locked.load());
    EXPECT_FALSE (mapping->pickup.load());

    // The mapping never stopped following, so the macro overwrites the hand-set 0.3 at once,
    // without having to pass it.
    macro.setValueNotifyingHost (0.7f);
    EXPECT_NEAR (sustain().getValue(), 0.7f, 1.0e-6f);
}

TEST_F (MacroAudioParameterTest, RemovingAMappingRewritesTheTree)
{
    macro.addMapping (&sustain());
    macro.addMapping (&resonance());
    macro.removeMapping (&sustain());
    // Removing a target that is no longer mapped does nothing; the other mapping stays.
    macro.removeMapping (&sustain());

    ASSERT_EQ (macro.state.getNumChildren(), 1);
    EXPECT_EQ (macro.state.getChild (0)["targetParamID"].toString(), "synth0-voice0-AnalogFilter1-res");
    ASSERT_EQ (macro.getMappings().size(), 1);
    EXPECT_EQ (macro.getMappings()[0]->target, &resonance());

    // The removed target no longer reaches the macro.
    setNormalised (sustain(), 0.9f);
    EXPECT_FALSE (macro.getMappings()[0]->pickup.load());
}

TEST_F (MacroAudioParameterTest, RestoreSkipsUnknownTargetsAndMappingsBeyondSixteen)
{
    // Both values are set before the restore, because the restored mapping works out from them on
    // which side of the mapped value its target lies.
    macro.setValueNotifyingHost (0.5f);
    setNormalised (sustain(), 0.9f);

    juce::ValueTree tree ("MACRO_MAPPINGS");
    tree.setProperty ("macroLabel", "Wobble", nullptr);

    auto addChild = [&tree] (const juce::String& id, const juce::var& start, const juce::var& locked, const juce::var& pickup)
    {
        juce::ValueTree child ("MAPPING");
        child.setProperty ("targetParamID", id, nullptr);
        child.setProperty ("rangeStart", start, nullptr);
        child.setProperty ("rangeEnd", "0.75", nullptr);
        child.setProperty ("inverse", "true", nullptr);
        child.setProperty ("locked", locked, nullptr);
        child.setProperty ("pickup", pickup, nullptr);
        tree.appendChild (child, nullptr);
    };

    // Of these four children the first and the last are kept. The unknown and the empty ID are
    // skipped and take up no place, which leaves 16 - 2 = 14 for the loop below. The start "abc"
    // is not a number and is read as 0.
    addChild ("synth0-voice0-ADSR1-sustain", "0.25", "0", "1");
    addChild ("synth0-voice0-NoSuchModule1-level", "0.1", "1", "0");
    addChild ("", "0.1", "1", "0");
    addChild ("synth0-voice0-AnalogFilter1-res", "abc", "1", "0");
    // Sixteen more distinct targets: only fourteen fit.
    for (int i = 0; i < 16; ++i)
        addChild ("synth0-voice0-ADSR" + juce::String (i % 4 + 1) + "-" + juce::StringArray { "attack", "decay", "release", "level" }[i / 4], "0.5", "0", "0");

    macro.restoreFromTree (tree, processor.paramManager.getValueTreeState());

    const auto mappings = macro.getMappings();
    ASSERT_EQ (mappings.size(), 16);
    EXPECT_EQ (macro.getMacroLabel(), "Wobble");

    auto* first = mappings[0];
    EXPECT_EQ (first->target, &sustain());
    EXPECT_FLOAT_EQ (first->rangeEnd.load(), 0.75f);
    EXPECT_FALSE (first->inverse.load()) << "\"true\" is not a non-zero integer";
    EXPECT_TRUE (first->pickup.load());
    // Waiting against the mapped value 0.25 + 0.5 x 0.5 = 0.5: the target (0.9) is above.
    EXPECT_EQ (first->relation.load(), 0);

    EXPECT_EQ (mappings[1]->target, &resonance());
    EXPECT_FLOAT_EQ (mappings[1]->rangeStart.load(), 0.0f);
    EXPECT_TRUE (mappings[1]->locked.load());
}

TEST_F (MacroAudioParameterTest, AudioThreadPushAllocatesNothingAndDefersTheTreeRewrite)
{
    macro.setValueNotifyingHost (0.1f);
    setNormalised (sustain(), 0.5f);
    auto* waiting = macro.addMapping (&sustain());
    auto* following = macro.addMapping (&resonance());
    following->locked = true;
    ASSERT_EQ (macro.state.getChild (0)["locked"].toString(), "0");

    // Starts at 1 so that the check for zero fails unless the thread really stored its count.
    std::size_t allocations = 1;
    std::thread audio ([&]
    {
        // Armed inside the thread function, so that creating the thread does not count as an
        // allocation of the push.
        AllocationCounter::ScopedArm arm;
        processor.paramManager.getMacroA().setValueNotifyingHost (0.9f);
        allocations = arm.count();
    });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    // The push to 0.9 passes the waiting target at 0.5, so the lock flag changes at once although
    // its copy in the tree lags behind.
    EXPECT_TRUE (waiting->locked.load());
    EXPECT_NEAR (resonance().getValue(), following->getMappedValue (0.9f), 1.0e-6f);
    EXPECT_EQ (macro.state.getChild (0)["locked"].toString(), "0") << "the tree is not touched off the message thread";

    pumpMessages (200);
    EXPECT_EQ (macro.state.getChild (0)["locked"].toString(), "1");
}

TEST_F (MacroAudioParameterTest, ConcurrentPushesWhileTheListIsEditedStayConsistent)
{
    const auto ids = sixteenTargets();
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::Random random (1);
        while (running.load())
            macro.setValueNotifyingHost (random.nextFloat());
    });

    // Fixed seeds repeat the same edits and the same macro values in each run; only the
    // interleaving of the threads differs.
    juce::Random random (2);
    for (int round = 0; round < 400; ++round)
    {
        auto* target = processor.paramManager.getParameter (ids[random.nextInt (ids.size())]);
        if (random.nextBool())
        {
            // Null is possible here: once all 16 targets are mapped, adding one again is refused.
            if (auto* m = macro.addMapping (target))
            {
                m->rangeStart = random.nextFloat() * 0.5f;
                m->rangeEnd = 0.5f + random.nextFloat() * 0.5f;
                m->inverse = random.nextBool();
            }
        }
        else
        {
            macro.removeMapping (target);
        }

        // Hand moves race with the macro's own writes.
        target->setValueNotifyingHost (random.nextFloat());
        // Reads through the listed pointers while the other thread keeps pushing, so a mapping in
        // the list has to stay valid during the edits.
        for (auto* m : macro.getMappings())
            (void) m->locked.load();
    }

    running = false;
    audio.join();
    // Lets outstanding tree rewrites finish; before that the tree may lag behind the mapping list
    // it is compared with.
    pumpMessages (100);

    const auto mappings = macro.getMappings();
    EXPECT_LE (mappings.size(), 16);
    ASSERT_EQ (macro.state.getNumChildren(), mappings.size());
    for (int i = 0; i < mappings.size(); ++i)
        EXPECT_EQ (macro.state.getChild (i)["targetParamID"].toString(), mappings[i]->target->paramID);
}
