/*
 * Tests the small badge that shows, by its letter, which macro drives a parameter, and that opens
 * the mapping popup when clicked. Badges made alone are told to re-read the macro manager with
 * updateLabel, while a real knob's badge is left to follow the posted mapping messages, which
 * needs the message loop pumped. The mappings live in the processor's manager and not in the
 * badge, so the fixture removes the cutoff from both macros after each test.
 */
#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "engine/processor/Message.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroConfigPopup.h"
#include "ui/main/macros/MacroDot.h"
#include "ui/foundation/MacroDropTarget.h"

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };

struct MacroDotTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MacroManager& macros() { return processor().getMacroManager(); }

    void TearDown() override
    {
        macros().removeParameterFromMacro (cutoffID, "macroA");
        macros().removeParameterFromMacro (cutoffID, "macroB");
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (MacroDotTest, LetterFollowsTheMacroThatDrivesTheParameter)
{
    MacroDot dot (ed(), cutoffID);
    EXPECT_FALSE (dot.isAssigned);
    EXPECT_EQ (dot.labelText, "");

    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroB"), nullptr);
    dot.updateLabel();
    EXPECT_TRUE (dot.isAssigned);
    EXPECT_EQ (dot.labelText, "B");

    // Assigning the other macro moves the parameter instead of adding a second mapping, which is
    // why removing macro A below leaves no letter at all.
    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroA"), nullptr);
    dot.updateLabel();
    EXPECT_EQ (dot.labelText, "A");

    macros().removeParameterFromMacro (cutoffID, "macroA");
    dot.updateLabel();
    EXPECT_FALSE (dot.isAssigned);
    EXPECT_EQ (dot.labelText, "");
}

TEST_F (MacroDotTest, AMacroKnobsOwnBadgeShowsItsLetter)
{
    MacroDot dot (ed(), "macroB");
    // No mapping is made here: the macro's own id is enough to count as assigned.
    EXPECT_TRUE (dot.isAssigned);
    EXPECT_EQ (dot.labelText, "B");
}

TEST_F (MacroDotTest, PaintsTheLetterOnADiscCentredInTheBadge)
{
    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroA"), nullptr);
    MacroDot dot (ed(), cutoffID);
    dot.setSize (36, 36);
    const auto image = snapshot (dot, "MacroDot_assignedA", 2.0f);

    // The 36 x 36 badge is drawn at scale 2, so pixel 36, 36 is its centre; the corner at 2, 2
    // lies outside the disc and stays transparent.
    EXPECT_EQ (image.getPixelAt (36, 36).getAlpha(), 255);
    EXPECT_GT (countPixelsNear (image, MacroDropTarget::getHighlightColour (ed()), 30), 400);
    EXPECT_GT (countPixelsNear (image, ThemePalette::windowBackground, 30), 20); // the letter
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST_F (MacroDotTest, ARealKnobsBadgeFollowsTheMappingMessages)
{
    juce::Component panel;
    panel.setSize (200, 200);
    ParamKnob knob (ed(), cutoffID);
    panel.addAndMakeVisible (knob);
    auto& badge = knob.getBadge();
    EXPECT_EQ (badge.labelText, "");

    // The second round moves the cutoff straight from A to B, so the letter must change without an
    // explicit removal in between.
    for (const auto* macro : { "macroA", "macroB" })
    {
        ASSERT_NE (macros().assignParameterToMacro (cutoffID, macro), nullptr);
        const juce::String letter = juce::String (macro).getLastCharacters (1);
        EXPECT_TRUE (pumpUntil ([&] { return badge.labelText == letter; }, 2000)) << macro;
    }
    macros().removeParameterFromMacro (cutoffID, "macroB");
    EXPECT_TRUE (pumpUntil ([&] { return ! badge.isAssigned; }, 2000));
}

TEST_F (MacroDotTest, ClickingTheBadgeOpensItsAssignmentPopup)
{
    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroB"), nullptr);
    auto& window = ed().getMainWindow();
    MacroDot dot (ed(), cutoffID);
    dot.setTargetParent (&window);
    window.addAndMakeVisible (dot);
    dot.setBounds (200, 200, 36, 36);

    click (dot);
    ASSERT_TRUE (dot.isConfigPopupShowing());
    // The popup's offset from the badge is 6, 2: 200 + 6 and 200 + 2.
    EXPECT_EQ (dot.getConfigPopup()->getBounds().getPosition(), juce::Point<int> (206, 202));
}
