/*
 * Tests a ParamValueLabel on its own: the underline that animates on hover, the colours it draws,
 * and editing by a single click. The animation is moved on with tick() and read back as a progress
 * from 0 to 1. Edits are followed through the text editor to the parameter and the gesture log.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamValueLabel.h"

namespace
{
const juce::String resID { "synth0-voice0-AnalogFilter1-res" };

struct ParamValueLabelTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& res() { return *processor().getParamManager().getParameter (resID); }
};
} // namespace

TEST_F (ParamValueLabelTest, UnderlineGrowsOnEnterAndShrinksFromFullWidthOnExit)
{
    ParamValueLabel label (ed(), resID);
    label.setSize (56, 16);
    EXPECT_EQ (label.getText(), "50 %");

    hover (label);
    EXPECT_TRUE (label.isUnderlineGrowing());
    // Half the width after 0.07 means that the full width takes 0.14.
    tick (0.07);
    EXPECT_NEAR (label.getUnderlineProgress(), 0.5f, 0.02f);

    // Leaving half-way restarts from full width.
    exit (label);
    EXPECT_FLOAT_EQ (label.getUnderlineProgress(), 1.0f);
    EXPECT_FALSE (label.isUnderlineGrowing());
    tick (0.07);
    EXPECT_NEAR (label.getUnderlineProgress(), 0.5f, 0.02f);
    // Together with the previous tick this makes 0.17, past the 0.14 needed, so the progress stops
    // at exactly zero and the timer must end.
    tick (0.1);
    EXPECT_FLOAT_EQ (label.getUnderlineProgress(), 0.0f);
    EXPECT_FALSE (label.isTimerRunning());
}

TEST_F (ParamValueLabelTest, HoveredLabelDrawsBrighterTextAndTheUnderline)
{
    ParamValueLabel label (ed(), resID);
    label.setSize (56, 16);
    const auto idle = render (label, 2.0f);
    hover (label);
    // Longer than the 0.14 the underline needs, so the image shows it at full width.
    tick (0.2);
    const auto hovered = snapshot (label, "ParamValueLabel_hovered", 2.0f);

    EXPECT_EQ (countPixelsNear (idle, ThemePalette::accent, 30), 0);
    EXPECT_GT (countPixelsNear (hovered, ThemePalette::accent, 30), 40); // 2-px line at 2x
    EXPECT_GT (countPixelsNear (hovered, ThemePalette::textPrimary, 40), countPixelsNear (idle, ThemePalette::textPrimary, 40));
}

TEST_F (ParamValueLabelTest, SingleClickEditsAndTheTypedValueIsOneGesture)
{
    ParamValueLabel label (ed(), resID);
    label.setSize (56, 16);
    rumblix::test::GestureLog log (&res());

    click (label);
    auto* textEditor = label.getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    // The text is taken as a percentage: 30 becomes 0.3 and is shown again as 30 %.
    textEditor->setText ("30", false);
    EXPECT_TRUE (key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey)));
    pump (30);

    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_NEAR (res().getValue(), 0.3f, 1.0e-4f);
    EXPECT_EQ (label.getText(), "30 %");
}

TEST_F (ParamValueLabelTest, MissingParameterLeavesAnEmptyLabelThatCannotBeEdited)
{
    ParamValueLabel label (ed(), "noSuchParameter");
    label.setSize (56, 16);
    EXPECT_EQ (label.getParameter(), nullptr);
    EXPECT_EQ (label.getText(), "");
    // Without a parameter the click must open no editor, and painting the empty label must still
    // work.
    click (label);
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    render (label);
}
