/*
 * Moves the ends of a macro's range slider and follows the edit to the places it must reach: the
 * atomic range in the MacroMapping, the manager's ValueTree and the value the target parameter
 * takes when the macro moves. MacroSliderRig makes the assignment and the slider, and a test may
 * preset the mapping before attach() ties the two together. The second test takes the assignment
 * away under a live attachment and checks that later edits change no mapping.
 */
#include "support/GuiFixture.h"

#include "MacroSliderTestRig.h"

namespace
{
using rumblix::test::MacroSliderRig;

struct MacroRangeAttachmentTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // Two lookups by property: macro A's child first, then the cutoff inside it. A miss at either
    // step yields an invalid tree, so callers check isValid() before they read a property.
    static juce::ValueTree cutoffMapping (MacroManager& manager)
    {
        return manager.state.getChildWithProperty ("parameterID", "macroA")
            .getChildWithProperty ("targetParamID", MacroSliderRig::cutoffID);
    }

    // Sweeps the macro across the target so that it follows (soft takeover), then
    // returns the target's normalised values at macro 0 and 1.
    static std::pair<float, float> targetAtMacroEnds (MacroSliderRig& rig)
    {
        rig.macro->setValueNotifyingHost (0.0f);
        rig.macro->setValueNotifyingHost (1.0f);
        // The third write ends the sweep at 0, so low is read with the macro at its bottom after
        // the whole range has been crossed. With a range of 0.3 to 0.6 that gives 0.3, and the
        // last write then gives 0.6.
        rig.macro->setValueNotifyingHost (0.0f);
        const float low = rig.target->getValue();
        rig.macro->setValueNotifyingHost (1.0f);
        return { low, rig.target->getValue() };
    }
};
} // namespace

TEST_F (MacroRangeAttachmentTest, SliderEditsReachTheAssignmentTheMacrosStateAndTheSound)
{
    MacroSliderRig rig (processor(), ed());
    ASSERT_NE (rig.mapping, nullptr);
    rig.attach();
    auto& s = *rig.slider;

    // The slider works in the target's own units, so the normalised 0.3 and 0.6 go through the
    // skewed range first. The synchronous notification has the attachment store them before the
    // next line reads the mapping.
    s.setMinAndMaxValues (rig.target->convertFrom0to1 (0.3f), rig.target->convertFrom0to1 (0.6f), juce::sendNotificationSync);
    EXPECT_NEAR (rig.mapping->rangeStart.load(), 0.3f, 1.0e-3f);
    EXPECT_NEAR (rig.mapping->rangeEnd.load(), 0.6f, 1.0e-3f);

    const auto stored = cutoffMapping (rig.manager);
    ASSERT_TRUE (stored.isValid());
    EXPECT_NEAR ((double) stored["rangeStart"], 0.3, 1.0e-3);
    EXPECT_NEAR ((double) stored["rangeEnd"], 0.6, 1.0e-3);
    // The edit must leave the order of the macros in the tree as it was, with A at 0 and B at 1.
    EXPECT_EQ (rig.manager.state.getChild (0)["parameterID"].toString(), "macroA");
    EXPECT_EQ (rig.manager.state.getChild (1)["parameterID"].toString(), "macroB");

    const auto [low, high] = targetAtMacroEnds (rig);
    EXPECT_NEAR (low, 0.3f, 2.0e-3f);
    EXPECT_NEAR (high, 0.6f, 2.0e-3f);

    // Values beyond the target's range are clamped before they are stored.
    s.setMinAndMaxValues (-1.0e9, 1.0e9, juce::sendNotificationSync);
    EXPECT_GE (rig.mapping->rangeStart.load(), 0.0f);
    EXPECT_LE (rig.mapping->rangeEnd.load(), 1.0f);
}

TEST_F (MacroRangeAttachmentTest, WritesNothingOnceTheAssignmentIsGoneOrMoved)
{
    MacroSliderRig rig (processor(), ed());
    // Set before attach(), which takes the slider's starting ends from the mapping.
    rig.mapping->rangeStart = 0.1f;
    rig.mapping->rangeEnd = 0.9f;
    rig.attach();

    // Moved to macro B: macro A's slider must not write into B's record, nor into the
    // slot A's old record occupied.
    auto* moved = rig.manager.assignParameterToMacro (MacroSliderRig::cutoffID, "macroB");
    ASSERT_NE (moved, nullptr);
    const float before = moved->rangeStart.load();
    // 0.5 and 0.55 differ from the 0.1 and 0.9 the slider was attached with, so this is a real
    // change that sends a notification rather than a call that does nothing.
    rig.slider->setMinAndMaxValues (rig.target->convertFrom0to1 (0.5f), rig.target->convertFrom0to1 (0.55f),
                                    juce::sendNotificationSync);
    EXPECT_EQ (rig.attachment->findMapping(), nullptr);
    EXPECT_EQ (moved->rangeStart.load(), before);
    EXPECT_EQ (rig.manager.getNumMappings ("macroA"), 0);

    // Removed altogether.
    rig.manager.removeParameterFromMacro (MacroSliderRig::cutoffID, "macroB");
    // With no assignment left, an edit must not bring one back either, hence the count of 0 below.
    rig.slider->setMinValue (rig.target->convertFrom0to1 (0.2f), juce::sendNotificationSync);
    EXPECT_EQ (rig.manager.getNumMappings ("macroB"), 0);
}
