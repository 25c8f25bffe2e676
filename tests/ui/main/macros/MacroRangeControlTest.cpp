/*
 * Builds a single MacroRangeControl row on a real assignment of the cutoff and drives its buttons
 * and slider, then looks at the mapping, the manager's tree and the target's value. The row gets
 * its mapping when it is built, so range values are written to the mapping before that. Button
 * clicks are posted, which is why pump() stands between a click and the checks on it.
 */
#include "MacroEditTestRig.h"

#include "ui/main/macros/ORVMacroSlider.h"

namespace
{
struct MacroRangeControlTest : public rumblix::test::MacroEditFixture
{
};
} // namespace

TEST_F (MacroRangeControlTest, RowLayoutAt377Pixels)
{
    auto* mapping = macros().assignParameterToMacro (cutoffID, "macroA");
    MacroRangeControl row ("macroA", "macroA", mapping, ed());
    row.setSize (377, 40);

    // The row is laid out from the right with gaps of 8: the remove button ends at 369 of 377, the
    // invert button at 335, the slider at 301 and the name at 181. The 26 pixel buttons are
    // centred in the height, (40 - 26) / 2 = 7.
    EXPECT_EQ (row.getRemoveButton().getBounds(), juce::Rectangle<int> (343, 7, 26, 26));
    EXPECT_EQ (row.getInvertButton().getBounds(), juce::Rectangle<int> (309, 7, 26, 26));
    EXPECT_EQ (row.getRangeSlider().getBounds(), juce::Rectangle<int> (189, 0, 112, 40));
    EXPECT_EQ (row.getNameLabel().getBounds(), juce::Rectangle<int> (24, 0, 157, 40));

    // Narrow rows shrink without negative sizes.
    for (int w : { 0, 8, 30, 60, 120 })
    {
        // At a width of 30 the 8 pixel margin and one 26 pixel button already need more than there
        // is, so plain subtraction would go below zero.
        row.setSize (w, 40);
        for (auto* child : row.getChildren())
            EXPECT_GE (child->getWidth(), 0) << w;
    }
}

TEST_F (MacroRangeControlTest, InvertIsHeardThroughTheMacroAndRemoveClearsTheAssignment)
{
    auto* mapping = macros().assignParameterToMacro (cutoffID, "macroA");
    mapping->rangeStart = 0.2f;
    mapping->rangeEnd = 0.7f;
    MacroRangeControl row ("macroA", "macroA", mapping, ed());
    row.setSize (377, 40);
    auto& m = macro ("macroA");
    auto* target = processor().getParamManager().getParameter (cutoffID);

    // triggerClick() posts the click as a message; without pump() the checks below would still see
    // the old state.
    row.getInvertButton().triggerClick();
    pump();
    EXPECT_TRUE (row.getInvertButton().getToggleState());
    EXPECT_TRUE (mapping->inverse.load());
    EXPECT_TRUE ((bool) macros().state.getChildWithProperty ("parameterID", "macroA").getChild (0)["inverse"]);

    // Sweep so the target follows, then: macro at 0 gives the range's top, at 1 its bottom.
    for (float v : { 0.0f, 1.0f, 0.0f })
        m.setValueNotifyingHost (v);
    // The sweep ended at 0, which the inversion turns into the top of the range: 0.7 - 0 * 0.5 =
    // 0.7. At 1 it is 0.7 - 1 * 0.5 = 0.2.
    EXPECT_NEAR (target->getValue(), 0.7f, 2.0e-3f);
    m.setValueNotifyingHost (1.0f);
    EXPECT_NEAR (target->getValue(), 0.2f, 2.0e-3f);

    row.getRemoveButton().triggerClick();
    pump();
    EXPECT_FALSE (macros().isMappedToMacro (cutoffID, "macroA"));
    // Compared for exact equality later: a removed assignment must not write to the target at all,
    // not even a value close to the old one.
    const float held = target->getValue();
    m.setValueNotifyingHost (0.0f);
    EXPECT_EQ (target->getValue(), held);

    // The row outlives its assignment until the list is rebuilt: edits go nowhere.
    row.getInvertButton().triggerClick();
    row.getRangeSlider().setMinValue (row.getRangeSlider().getMaximum(), juce::sendNotificationSync);
    pump();
    // Asked of the manager, because the mapping pointer must not be read after the removal.
    EXPECT_EQ (macros().getNumMappings ("macroA"), 0);
}
