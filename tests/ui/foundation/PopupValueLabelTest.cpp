/*
 * Checks the single-value popup: where it is placed, how a typed value reaches the parameter, and
 * what it does without one. A click opens a text editor inside the label, return commits the text
 * as one change gesture, and the popup then starts to hide. The popups are locals, so they are
 * gone before the teardown sets the shared parameter back to its default.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/PopupValueLabel.h"
#include "ui/main/MainWindow.h"

namespace
{
const juce::String resID { "synth0-voice0-AnalogFilter1-res" };

struct PopupValueLabelTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& res() { return *processor().getParamManager().getParameter (resID); }

    void TearDown() override
    {
        res().beginChangeGesture();
        res().setValueNotifyingHost (res().getDefaultValue());
        res().endChangeGesture();
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (PopupValueLabelTest, TypedValueIsOneGestureThenThePopupStartsHiding)
{
    PopupValueLabel popup (&res(), &ed().getMainWindow());
    popup.positionAtArea ({ 300, 300, 60, 20 }, PopupComponent::below);
    popup.show();
    // Centred below the 60 x 20 area: x is 300 + (60 - 54) / 2 = 303, and y is the area's bottom,
    // 320, plus a gap of 12.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (303, 332, 54, 25));
    EXPECT_EQ (popup.getValueLabel().getBounds(), juce::Rectangle<int> (0, 0, 54, 25));

    rumblix::test::GestureLog log (&res());
    click (popup.getValueLabel());
    auto* textEditor = popup.getValueLabel().getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);

    // Leaving while typing keeps the popup.
    exit (popup);
    EXPECT_TRUE (popup.isPopupShowing());

    textEditor->setText ("70", false);
    key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    pump (30);
    // Typed text is a percentage, so 70 gives a normalised value of 0.7.
    EXPECT_NEAR (res().getValue(), 0.7f, 1.0e-4f);
    EXPECT_EQ (log.events(), "begin value end");
    // After the commit the label shows the parameter's own formatting, not the raw "70".
    EXPECT_EQ (popup.getValueLabel().getText(), res().getCurrentValueAsText());
    EXPECT_FALSE (popup.isPopupShowing());
}

TEST_F (PopupValueLabelTest, MissingParameterGivesAnEmptyTextThatCannotBeEdited)
{
    PopupValueLabel popup (nullptr, &ed().getMainWindow());
    popup.positionAtArea ({ 300, 300, 60, 20 }, PopupComponent::below);
    popup.show();
    click (popup.getValueLabel());
    // With no parameter to write to, the click must not open an editor at all.
    EXPECT_EQ (popup.getValueLabel().getCurrentTextEditor(), nullptr);
    EXPECT_EQ (popup.getValueLabel().getText(), "");
}
