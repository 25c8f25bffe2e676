/*
 * Types a new macro name through the title's label editor and checks that it reaches the
 * parameter, the manager's tree and, as one posted message, the manager's listeners. The message
 * arrives asynchronously, so the listener stays registered until pump() has run.
 */
#include "MacroEditTestRig.h"

namespace
{
struct MacroRangeTitleTest : public rumblix::test::MacroEditFixture
{
};

// Counts posted macro-label messages.
struct LabelMessages : public orv::MessageListener
{
    // Filtering on the id keeps other messages out of the count, which the test compares with
    // exactly 1.
    void handleMessage (const orv::Message& m) override { count += m.id == 31 ? 1 : 0; }
    int count = 0;
};
} // namespace

TEST_F (MacroRangeTitleTest, EditingTheNameWritesTheLabelAndPostsTheLabelMessage)
{
    macros().assignParameterToMacro (cutoffID, "macroA");
    MacroRangeTitle title ("macroA", &macro ("macroA"), ed());
    title.setSize (377, 40);
    // 24 + 353 = 377, so the label runs to the right edge of the title.
    EXPECT_EQ (title.getTitleLabel().getBounds(), juce::Rectangle<int> (24, 0, 353, 21));
    EXPECT_EQ (title.getTitleLabel().getText(), macro ("macroA").getMacroLabel());

    LabelMessages heard;
    macros().addListener (&heard, true);
    auto& label = title.getTitleLabel();
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("Wobble");
    // false means the typed text is not discarded: closing the editor commits it to the label and
    // so starts the path under test.
    label.hideEditor (false);
    pump();
    macros().removeListener (&heard);

    EXPECT_EQ (macro ("macroA").getMacroLabel(), "Wobble");
    EXPECT_EQ (macros().state.getChildWithProperty ("parameterID", "macroA")["macroLabel"].toString(), "Wobble");
    EXPECT_EQ (heard.count, 1);
}
