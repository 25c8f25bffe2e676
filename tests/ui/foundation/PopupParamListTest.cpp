/*
 * Drives a popup list of parameter rows through layout, typed edits and hiding, on a live editor
 * and processor. The fixture owns the list, and its teardown undoes the macro assignment and the
 * value change that tests leave on the shared processor. Hiding has two stages: the pointer
 * leaving or a committed edit makes isPopupShowing false, and the timer callback then makes the
 * list invisible. So the order hover, exit, fireTimer matters in these tests.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/PopupParamList.h"
#include "ui/main/MainWindow.h"

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };
const juce::String resID { "synth0-voice0-AnalogFilter1-res" };

struct PopupParamListTest : public rumblix::test::GuiFixture
{
    // The reference cast throws std::bad_cast for another editor type, so a wrong editor fails
    // here and not at some later call.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter* param (const juce::String& id) { return processor().getParamManager().getParameter (id); }

    /** A list of cutoff and resonance, shown in the main window. */
    PopupParamList& make()
    {
        list = std::make_unique<PopupParamList> (ed(), &ed().getMainWindow());
        list->addParameter (param (cutoffID), {});
        list->addParameter (param (resID), {});
        showList();
        return *list;
    }

    void showList()
    {
        list->positionAtArea ({ 300, 300, 60, 20 }, PopupComponent::above);
        list->show();
    }

    void TearDown() override
    {
        // The list goes first, while the editor and parameters it was built with still exist.
        list.reset();
        // Runs after each test, assigned or not, so that a macro left on the resonance cannot
        // widen the list in the next one.
        processor().getMacroManager().removeParameterFromMacro (resID, "macroA");
        auto* res = param (resID);
        res->beginChangeGesture();
        res->setValueNotifyingHost (res->getDefaultValue());
        res->endChangeGesture();
        GuiFixture::TearDown();
    }

    std::unique_ptr<PopupParamList> list;
};
} // namespace

TEST_F (PopupParamListTest, TwoRowsMake100By58And124By58WhileAParameterHasAMacro)
{
    auto& l = make();
    int w = 0, h = 0;
    l.getContentSize (w, h);
    // Height is two rows of 23 between margins of 6: 6 + 46 + 6 = 58. Width is 6 + 88 + 6 = 100.
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (100, 58));
    EXPECT_EQ (l.getBounds().getWidth(), 100);
    EXPECT_EQ (l.getRows()[0]->getBounds(), juce::Rectangle<int> (6, 6, 88, 23));
    EXPECT_EQ (l.getRows()[1]->getBounds(), juce::Rectangle<int> (6, 29, 88, 23));
    EXPECT_FALSE (l.getRows()[1]->getBadge().isPopupShowing());

    processor().getMacroManager().assignParameterToMacro (resID, "macroA");
    l.getContentSize (w, h);
    // One assigned parameter adds a strip of 24 for the whole list, and the size query reports it
    // before the next show.
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (124, 58));

    // Next show: room for the badges, and only the assigned one fades in, centred on
    // the strip left of its row.
    hover (l, juce::Point<float> (3.0f, 3.0f));
    exit (l);
    fireTimer (l);
    // The second show has to start from a hidden list, or the new layout below would prove
    // nothing.
    ASSERT_FALSE (l.isPopupShowing());
    showList();
    EXPECT_EQ (l.getBounds().getWidth(), 124);
    EXPECT_EQ (l.getRows()[1]->getBounds(), juce::Rectangle<int> (30, 29, 88, 23));
    // The strip runs from x 6 to 30, so its middle is 18, which is also the middle of a 36 wide
    // badge at x 0.
    EXPECT_EQ (l.getRows()[1]->getBadge().getBounds(), juce::Rectangle<int> (0, 23, 36, 36));
    EXPECT_TRUE (l.getRows()[1]->getBadge().isPopupShowing());
    EXPECT_EQ (l.getRows()[1]->getBadge().getParentComponent(), &l);
    EXPECT_FALSE (l.getRows()[0]->getBadge().isPopupShowing());
    // A badge still fading in would be too faint for the colour count below.
    pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
    const auto image = snapshot (l, "PopupParamList_macro", 2.0f);
    EXPECT_GT (countPixelsNear (image, MacroDropTarget::getHighlightColour (ed()), 30), 100); // the badge's disc

    hover (l, juce::Point<float> (3.0f, 3.0f));
    exit (l);
    fireTimer (l);
    EXPECT_FALSE (l.isVisible());
}

TEST_F (PopupParamListTest, TypedValueSetsTheParameterAndStartsTheHideButLeavingWhileTypingDoesNot)
{
    auto& l = make();
    auto* res = param (resID);
    // Created after the list is built, so the log holds just the typed edit.
    rumblix::test::GestureLog log (res);
    auto& label = l.getRows()[1]->getValueLabel();

    click (label);
    auto* textEditor = label.getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);

    exit (l);
    EXPECT_TRUE (l.isPopupShowing());

    // The text is put in without a change message; the return key is what commits it. "30" is read
    // as a percentage and becomes 0.3.
    textEditor->setText ("30", false);
    key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    pump (30);
    EXPECT_NEAR (res->getValue(), 0.3f, 1.0e-4f);
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_FALSE (l.isPopupShowing());
    fireTimer (l);
    EXPECT_FALSE (l.isVisible());
}

TEST_F (PopupParamListTest, PointerOverARowKeepsTheListAndAMissingParameterGivesAnInertRow)
{
    list = std::make_unique<PopupParamList> (ed(), &ed().getMainWindow());
    list->addParameter (nullptr, {});
    list->addParameter (param (resID), "Res.");
    showList();

    int w = 0, h = 0;
    list->getContentSize (w, h);
    // A row without a parameter takes the same space as a normal one.
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (100, 58));

    auto& missing = *list->getRows()[0];
    EXPECT_FALSE (missing.isEnabled());
    EXPECT_EQ (missing.getShownName(), "N/A");
    EXPECT_EQ (missing.getValueLabel().getText(), "");
    EXPECT_EQ (list->getRows()[1]->getShownName(), "Res.");

    // From the list onto a row and its value: still showing after the hide delay.
    hover (*list, juce::Point<float> (3.0f, 3.0f));
    hover (list->getRows()[1]->getValueLabel());
    // Had moving onto the child row started the hide, this callback would finish it.
    fireTimer (*list);
    EXPECT_TRUE (list->isVisible());
    EXPECT_TRUE (list->isPopupShowing());

    const auto image = snapshot (*list, "PopupParamList_missing_row", 2.0f);
    EXPECT_GT (countPixelsNear (image, ThemePalette::rowText, 30), 20);
}
