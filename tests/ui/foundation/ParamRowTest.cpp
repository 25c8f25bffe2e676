/*
 * Checks the name a ParamRow shows and where it puts its value text. A name passed in wins over
 * the one taken from the host name, and a row without a parameter is disabled and shows N/A.
 */
#include "support/GuiFixture.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamRow.h"

namespace
{
struct ParamRowTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (ParamRowTest, ShowsItsNameOrThePartOfTheHostNameAfterTheBar)
{
    const struct
    {
        const char* hostName;
        const char* name;
        const char* shown;
    } cases[] = { { "Filter 1| Cutoff ", "", "Cutoff" }, { "Cutoff", "", "" },       { "", "", "N/A" },
                  { "Filter 1|Cutoff", "Freq.", "Freq." },  { "a|b|c", "", "b" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.hostName);
        // Declared before the row, so it outlives the row that points to it.
        juce::AudioParameterFloat parameter ("p", c.hostName, 0.0f, 1.0f, 0.5f);
        ParamRow row (ed(), &parameter, c.name);
        EXPECT_EQ (row.getShownName(), c.shown);
        EXPECT_TRUE (row.isEnabled());
        EXPECT_FALSE (row.getValueLabel().getText().isEmpty());
    }

    ParamRow missing (ed(), nullptr, {});
    EXPECT_EQ (missing.getShownName(), "N/A");
    EXPECT_FALSE (missing.isEnabled());
    juce::Component source;
    EXPECT_FALSE (missing.isInterestedInDragSource ({ "macroA", &source, {} }));
}

TEST_F (ParamRowTest, ValueTextIsAtMost50WideAtTheRightOfTheInsetArea)
{
    // The area is inset by 4 on each side and the label takes up to 50 pixels at its right. A
    // width of 88 gives x = 88 - 4 - 50 = 34, a width of 40 leaves 32 for the label, and 6 x 6
    // leaves nothing, held at zero rather than negative.
    const struct
    {
        int w, h;
        juce::Rectangle<int> label;
    } cases[] = { { 88, 23, { 34, 4, 50, 15 } }, { 58, 23, { 4, 4, 50, 15 } }, { 40, 23, { 4, 4, 32, 15 } },
                  { 6, 6, { 4, 4, 0, 0 } } };

    juce::AudioParameterFloat parameter ("p", "Filter|Cutoff", 0.0f, 1.0f, 0.5f);
    ParamRow row (ed(), &parameter, {});
    for (auto& c : cases)
    {
        row.setSize (c.w, c.h);
        EXPECT_EQ (row.getValueLabel().getBounds(), c.label) << c.w << " x " << c.h;
    }
}
