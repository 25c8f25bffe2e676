#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/macros/MacroDot.h"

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
    EXPECT_TRUE (dot.isAssigned);
    EXPECT_EQ (dot.labelText, "B");
}

TEST_F (MacroDotTest, PaintsTheLetterOnADiscCentredInTheBadge)
{
    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroA"), nullptr);
    MacroDot dot (ed(), cutoffID);
    dot.setSize (36, 36);
    const auto image = snapshot (dot, "MacroDot_assignedA", 2.0f);

    EXPECT_EQ (image.getPixelAt (36, 36).getAlpha(), 255);
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 400);
    EXPECT_GT (countPixelsNear (image, ThemePalette::windowBackground, 30), 20); // the letter
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}
