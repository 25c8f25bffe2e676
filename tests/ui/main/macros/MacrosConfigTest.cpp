/*
 * Makes assignments on the two macros, rebuilds the list and compares the resulting rows with what
 * is expected: their kinds and order, the components shown for them and the default macro names.
 * The list does not have to follow the manager by itself here, so each test calls rebuild() after
 * its assignments. rowKinds() sums up the rows as a string that can be compared in one step.
 */
#include "MacroEditTestRig.h"

namespace
{
struct MacrosConfigTest : public rumblix::test::MacroEditFixture
{
};
} // namespace

TEST_F (MacrosConfigTest, RowsFollowTheAssignmentsOfBothMacros)
{
    struct Case
    {
        std::vector<std::pair<juce::String, juce::String>> assignments; // (parameter, macro)
        // One letter for each row: t is a title, r an assignment, s a spacer. "trstr" is therefore
        // title, row, spacer, title, row.
        juce::String kinds;
        juce::String firstMacro;
    };
    const std::vector<Case> cases {
        { {}, "", "" },
        // Only B: its title first, no spacer.
        { { { cutoffID, "macroB" } }, "tr", "macroB" },
        { { { cutoffID, "macroA" }, { resonanceID, "macroA" } }, "trr", "macroA" },
        // Both: A first whatever the order of assigning, a spacer between.
        { { { resonanceID, "macroB" }, { cutoffID, "macroA" } }, "trstr", "macroA" },
    };

    for (const auto& c : cases)
    {
        for (const auto& [param, id] : c.assignments)
            ASSERT_NE (macros().assignParameterToMacro (param, id), nullptr);
        list().rebuild();
        EXPECT_EQ (rowKinds(), c.kinds);
        // Without assignments there are no rows, and front() must not be called on an empty
        // container.
        if (c.firstMacro.isNotEmpty())
        {
            EXPECT_EQ (list().getRows().front().macroID, c.firstMacro);
        }
        // Clears what this case assigned, so that the next one starts from two empty macros.
        for (const auto& [param, id] : c.assignments)
            macros().removeParameterFromMacro (param, id);
    }
}

TEST_F (MacrosConfigTest, RowComponentsAreTitlesAssignmentsAndEmptySpacers)
{
    macros().assignParameterToMacro (cutoffID, "macroA");
    macros().assignParameterToMacro (resonanceID, "macroB");
    // A list box makes components for rows in view. Five rows of 40 need 200 pixels, so a height
    // of 400 shows them all.
    list().setSize (377 + 15, 400);
    list().rebuild();
    ASSERT_EQ (rowKinds(), "trstr");

    EXPECT_NE (rowComponent<MacroRangeTitle> (0), nullptr);
    auto* row = rowComponent<MacroRangeControl> (1);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getNameLabel().getText(), processor().getParamManager().getParameter (cutoffID)->getName (64));
    // A spacer row has no component, unlike the rows around it.
    EXPECT_EQ (list().getListBox().getComponentForRowNumber (2), nullptr);
    EXPECT_NE (rowComponent<MacroRangeTitle> (3), nullptr);
    EXPECT_NE (rowComponent<MacroRangeControl> (4), nullptr);
    EXPECT_EQ (list().getListBox().getRowHeight(), 40);
}

TEST_F (MacrosConfigTest, EmptyLabelGetsTheDefaultNameOnRebuild)
{
    macros().assignParameterToMacro (cutoffID, "macroA");
    macros().assignParameterToMacro (resonanceID, "macroB");
    // Both macros hold an assignment, so both have a title row, and each empty label has to be
    // replaced by its own default.
    macro ("macroA").setMacroLabel ({});
    macro ("macroB").setMacroLabel ({});
    list().rebuild();
    EXPECT_EQ (macro ("macroA").getMacroLabel(), "Macro A");
    EXPECT_EQ (macro ("macroB").getMacroLabel(), "Macro B");
}
