/*
 * Tests the dialog that lists macro assignments. The dialog rebuilds its rows when assignment
 * messages arrive, so tests change the manager, let the messages settle and compare the rows as a
 * string of letters. Hover and drag messages must not rebuild the list, and a rebuild due while a
 * name is being typed is put off until the editor closes. The main window's actions show and hide
 * the dialog.
 */
#include "MacroEditTestRig.h"

#include <algorithm>

namespace
{
struct MacroEditDialogTest : public rumblix::test::MacroEditFixture
{
    // Whether the main window's dialog stack holds this very dialog, compared by address.
    bool onStack()
    {
        const auto& stack = window().getDialogStack();
        return std::find (stack.begin(), stack.end(), &dialog()) != stack.end();
    }
};
} // namespace

TEST_F (MacroEditDialogTest, ListFollowsAssignmentMessagesAndShowsTheEmptyStateWhenNothingIsAssigned)
{
    auto& d = dialog();
    d.refresh();
    EXPECT_FALSE (d.hasAnyAssignments());
    EXPECT_FALSE (list().isVisible());

    macros().assignParameterToMacro (cutoffID, "macroA"); // posts 30
    settle();
    EXPECT_TRUE (d.hasAnyAssignments());
    EXPECT_TRUE (list().isVisible());
    EXPECT_EQ (rowKinds(), "tr");

    macros().assignParameterToMacro (resonanceID, "macroB");
    settle();
    // Title and assignment for each macro, with a spacer between the two groups.
    EXPECT_EQ (rowKinds(), "trstr");

    macros().removeParameterFromMacro (cutoffID, "macroA");
    macros().removeParameterFromMacro (resonanceID, "macroB");
    settle();
    EXPECT_FALSE (d.hasAnyAssignments());
    EXPECT_FALSE (list().isVisible());
}

TEST_F (MacroEditDialogTest, HoverAndDragMessagesLeaveTheListAlone)
{
    macros().assignParameterToMacro (cutoffID, "macroA");
    settle();
    auto* before = list().getListBox().getComponentForRowNumber (1);
    ASSERT_NE (before, nullptr);
    for (int id : { 28, 29, 32, 33 })
        postMacroMessage (id, "A");
    // The same component address means the rows were not rebuilt.
    EXPECT_EQ (list().getListBox().getComponentForRowNumber (1), before);
}

TEST_F (MacroEditDialogTest, RebuildWaitsWhileAMacroNameIsTyped)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    macros().assignParameterToMacro (cutoffID, "macroA");
    ed().macroEditDialogOpen = true;
    window().actionListenerCallback ("show macro edit dialog");
    tick (1.0);
    pump (600); // the slide-in
    auto* title = rowComponent<MacroRangeTitle> (0);
    ASSERT_NE (title, nullptr);
    auto& label = title->getTitleLabel();
    click (label); // a single click edits
    ASSERT_TRUE (pumpUntil ([&label] { return label.getCurrentTextEditor() != nullptr; }, 1000));
    label.getCurrentTextEditor()->setText ("Half typed");

    macros().assignParameterToMacro (resonanceID, "macroB"); // 30 arrives while typing
    settle();
    // A rebuild would have destroyed the row and the label with it, so this has to stop the test
    // before the label is used again.
    ASSERT_EQ (rowComponent<MacroRangeTitle> (0), title);
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "Half typed");
    EXPECT_EQ (rowKinds(), "tr");

    // False keeps the typed text, which stores the name and lets the delayed rebuild run.
    label.hideEditor (false);
    settle();
    EXPECT_EQ (macro ("macroA").getMacroLabel(), "Half typed");
    EXPECT_EQ (rowKinds(), "trstr");
    // Looked up again: after the rebuild the old title pointer and its label may be gone.
    auto* newTitle = rowComponent<MacroRangeTitle> (0);
    ASSERT_NE (newTitle, nullptr);
    EXPECT_EQ (newTitle->getTitleLabel().getText(), "Half typed");
    window().actionListenerCallback ("hide macro edit dialog");
}

TEST_F (MacroEditDialogTest, MainWindowActionsOpenAndCloseIt)
{
    macros().assignParameterToMacro (cutoffID, "macroA");
    auto& w = window();
    ed().macroEditDialogOpen = true;
    w.actionListenerCallback ("show macro edit dialog");
    EXPECT_TRUE (pumpUntil ([this] { return dialog().isVisible(); }, 3000)); // after the slide
    EXPECT_TRUE (dialog().hasAnyAssignments()); // refreshed before showing, no message needed
    EXPECT_TRUE (onStack());

    w.actionListenerCallback ("hide macro edit dialog");
    EXPECT_FALSE (onStack());
    // Hiding also has to write the flag back.
    EXPECT_FALSE ((bool) ed().macroEditDialogOpen.getValue());
}

TEST_F (MacroEditDialogTest, Snapshots)
{
    auto& d = dialog();
    d.setSize (410, 700);
    d.refresh();
    auto empty = snapshot (d, "MacroEditDialog_empty");
    // The two hints and the picture draw on the panel.
    EXPECT_GT (countPixelsUnlike (empty.getClippedImage ({ 0, 200, 410, 60 }), juce::Colour (0xff25292d)), 200);
    EXPECT_GT (countPixelsUnlike (empty.getClippedImage ({ 0, 30, 410, 150 }), juce::Colour (0xff25292d)), 500);

    auto* a = macros().assignParameterToMacro (cutoffID, "macroA");
    // Narrows one range so that the picture shows a thumb away from each end.
    a->rangeStart = 0.2f;
    a->rangeEnd = 0.8f;
    macros().assignParameterToMacro (resonanceID, "macroA");
    macros().assignParameterToMacro ("synth0-voice0-AnalogFilter1-drywetCh0", "macroB");
    settle();
    list().rebuild();
    auto filled = snapshot (d, "MacroEditDialog_list");
    EXPECT_EQ (rowKinds(), "trrstr");
    // The strip has 410 x 60 = 24600 pixels; fewer than 20000 unlike the panel means that some of
    // the panel still shows through.
    EXPECT_LT (countPixelsUnlike (filled.getClippedImage ({ 0, 200, 410, 60 }), juce::Colour (0xff25292d)), 20000);
}
