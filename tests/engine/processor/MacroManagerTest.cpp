/*
 * Drives MacroManager through assigning, moving and removing parameters, labelling macros and
 * replacing the whole state. After these steps the tests compare the mapping queries, the state
 * tree that mirrors them and the codes sent to listeners. The listener is registered for posted
 * delivery, so codes arrive only while the message loop runs, and a test has to pump the loop
 * before it reads them.
 */
#include "engine/processor/MacroManager.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/parameters/ParamTestProcessor.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"

#include <gtest/gtest.h>

namespace
{
struct MessageLog : orv::MessageListener
{
    void handleMessage (const orv::Message& m) override { codes.push_back (m.id); }
    std::vector<int> codes;
};

struct MacroManagerFixture : ::testing::Test
{
    // The log is declared after the manager and so is destroyed before it. The destructor body
    // therefore has to remove the listener while both still exist.
    MacroManagerFixture() { manager.addListener (&log, true); }
    ~MacroManagerFixture() override { manager.removeListener (&log); }

    std::vector<int> pumpedCodes()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        // Taking the codes also empties the log, so each call returns only what has arrived since
        // the one before.
        return std::exchange (log.codes, {});
    }

    ParamTestProcessor processor;
    // Built from the processor's parameter manager, so the processor has to be declared above it.
    MacroManager manager{processor.paramManager};
    MessageLog log;
    const juce::String cutoff = "synth0-voice0-AnalogFilter1-cutoff";
};
} // namespace

TEST_F (MacroManagerFixture, AParameterBelongsToOneMacroAtATime)
{
    auto* first = manager.assignParameterToMacro (cutoff, "macroA");
    ASSERT_NE (first, nullptr);
    // Assigning the same pair again returns the existing mapping and does not use up a second
    // place.
    EXPECT_EQ (manager.assignParameterToMacro (cutoff, "macroA"), first);
    EXPECT_EQ (manager.getNumMappings ("macroA"), 1);

    // Assigning to macroB takes the parameter away from macroA; no separate removal is needed.
    ASSERT_NE (manager.assignParameterToMacro (cutoff, "macroB"), nullptr);
    EXPECT_EQ (manager.getMacroForParameter (cutoff), "macroB");
    EXPECT_FALSE (manager.isMappedToMacro (cutoff, "macroA"));
    EXPECT_EQ (manager.getNumMappings ("macroA"), 0);

    // The tree mirrors both macros, macroA first.
    ASSERT_EQ (manager.state.getNumChildren(), 2);
    EXPECT_EQ (manager.state.getChild (0)["parameterID"].toString(), "macroA");
    EXPECT_EQ (manager.state.getChild (1).getNumChildren(), 1);
    // The codes of all the assignments above are still queued and arrive together in this one
    // pump.
    EXPECT_EQ (pumpedCodes(), (std::vector<int>{MessageId::macroMappingsChanged, MessageId::macroMappingsChanged,
                                                MessageId::macroMappingsChanged}));

    manager.removeParameterFromMacro (cutoff, "macroB");
    EXPECT_EQ (manager.getMacroForParameter (cutoff), "");
    // Only the mapping's child goes; the child for macroB itself stays in the tree.
    EXPECT_EQ (manager.state.getChild (1).getNumChildren(), 0);
}

TEST_F (MacroManagerFixture, TheSeventeenthAssignmentIsRefused)
{
    int assigned = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Parameters whose ID starts with "macro" are left out, so the count covers ordinary
        // targets only.
        if (ranged->getParameterID().startsWith ("macro"))
            continue;
        // The loop ends at the first refusal. The test needs more than 16 eligible parameters to
        // reach it; without a limit the count would run past 16.
        if (manager.assignParameterToMacro (ranged->getParameterID(), "macroA") == nullptr)
            break;
        ++assigned;
    }
    EXPECT_EQ (assigned, 16);
    EXPECT_EQ (manager.getNumMappings ("macroA"), 16);
}

TEST_F (MacroManagerFixture, UnknownIdentifiersChangeNothing)
{
    EXPECT_EQ (manager.assignParameterToMacro ("no-such-param", "macroA"), nullptr);
    EXPECT_EQ (manager.assignParameterToMacro (cutoff, "macroC"), nullptr);
    manager.removeParameterFromMacro (cutoff, "macroC");
    EXPECT_EQ (manager.getNumMappings ("macroC"), 0);
    // Neither the two failed assignments nor the removal may have queued a message.
    EXPECT_TRUE (pumpedCodes().empty());

    // A label for neither macro still rewrites the tree and announces it.
    manager.setMacroLabel ("macroC", "Nothing");
    EXPECT_EQ (manager.state.getNumChildren(), 2);
    EXPECT_EQ (pumpedCodes(), std::vector<int>{MessageId::macroLabelChanged});
}

TEST_F (MacroManagerFixture, ReplacedTreeRebuildsTheMappings)
{
    // Gives macroA a mapping first, so that its loss after setState() can be seen.
    manager.assignParameterToMacro (cutoff, "macroA");
    manager.setMacroLabel ("macroB", "Growl");

    // A tree that only holds macroB (from another preset) leaves macroA empty.
    juce::ValueTree tree ("MACROS");
    juce::ValueTree b ("MACRO_MAPPINGS");
    b.setProperty ("parameterID", "macroB", nullptr);
    b.setProperty ("macroLabel", "Growl", nullptr);
    juce::ValueTree mapping ("MAPPING");
    mapping.setProperty ("targetParamID", "synth0-voice0-Mixer1-volCh0", nullptr);
    b.appendChild (mapping, nullptr);
    tree.appendChild (b, nullptr);
    // An entry for a macro that does not exist must not make setState() fail.
    juce::ValueTree stray ("MACRO_MAPPINGS");
    stray.setProperty ("parameterID", "macroZ", nullptr);
    tree.appendChild (stray, nullptr);
    // Throws away the codes from the setup, so the last check sees only what setState() sends.
    pumpedCodes();

    ASSERT_TRUE (manager.setState (tree.toXmlString()));
    EXPECT_EQ (manager.getNumMappings ("macroA"), 0);
    EXPECT_TRUE (manager.isMappedToMacro ("synth0-voice0-Mixer1-volCh0", "macroB"));
    // The whole replacement is announced once, although one mapping vanished and another appeared.
    EXPECT_EQ (pumpedCodes(), std::vector<int>{MessageId::macroMappingsChanged});
}
