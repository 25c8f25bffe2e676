/*
 * Checks the options card for the super wave: where its parts sit, which parameters its controls
 * are bound to, that it stays open when the pointer leaves, and that it paints. Each test builds
 * its own popup on the fixture's editor. Only the stay-open test calls show(), which puts the card
 * into the main window, and it ends with hide(); the others work on a card that was never shown.
 * Where a test changes a parameter, it pumps the message loop before reading or drawing the
 * control.
 */
#include "ui/synth/SuperSawOptionsPopup.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/ParamComboBox.h"
#include "ui/synth/ParamSliderFlexible.h"
#include "ui/synth/StereoWidthParamControl.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

struct SuperSawOptionsPopupTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (SuperSawOptionsPopupTest, LaysOutTheCardAtItsSize)
{
    SuperSawOptionsPopup popup (ed());
    popup.setSize (394, 194);
    // The card keeps 16 px free at the sides: the title is 394 - 32 = 362 wide and the switch ends
    // at 350 + 28 = 378. The switch label ends at 342, 8 px before the switch.
    EXPECT_EQ (popup.getTitleRect(), R (16, 14, 362, 16));
    EXPECT_EQ (popup.getModelSwitch().getBounds(), R (350, 14, 28, 16));
    EXPECT_EQ (popup.getSwitchLabelRect(), R (262, 14, 80, 16));
    EXPECT_EQ (popup.getWaveTypeBox().getBounds(), R (16, 44, 130, 50));
    EXPECT_EQ (popup.getMixSlider().getBounds(), R (162, 38, 130, 50));
    EXPECT_EQ (popup.getVoicesSlider().getBounds(), R (314, 44, 50, 50));
    EXPECT_EQ (popup.getLayoutBox().getBounds(), R (16, 109, 130, 50));
    EXPECT_EQ (popup.getDetuneSlider().getBounds(), R (162, 103, 130, 50));
    EXPECT_EQ (popup.getWidthControl().getBounds(), R (296, 109, 79, 50));

    popup.setSize (40, 120); // squeezed: nothing negative
    // The title shrinks to 40 - 32 = 8 px. The layout box keeps its top at 109 and is cut at the
    // card's bottom edge, which leaves 120 - 109 = 11 px.
    EXPECT_EQ (popup.getTitleRect(), R (16, 14, 8, 16));
    EXPECT_EQ (popup.getLayoutBox().getHeight(), 11);
}

TEST_F (SuperSawOptionsPopupTest, BindsEveryControlToTheSuperWaveParameters)
{
    SuperSawOptionsPopup popup (ed());
    const juce::String osc ("synth0-voice0-AnalogOscillator1-");
    auto& params = processor().getParamManager();
    // Compares pointers, so each control must hold the very object the manager returns for that
    // ID, not one with equal values.
    EXPECT_EQ (popup.getWaveTypeBox().getParameter(), params.getParameter (osc + "super_wave_type"));
    EXPECT_EQ (popup.getLayoutBox().getParameter(), params.getParameter (osc + "stack"));
    EXPECT_EQ (popup.getLayoutBox().getLabelText(), "Layout");
    EXPECT_EQ (popup.getVoicesSlider().getParameter(), params.getParameter (osc + "num_osc"));
    EXPECT_EQ (popup.getDetuneSlider().getParameter(), params.getParameter (osc + "detune"));
    EXPECT_EQ (popup.getMixSlider().getParameter(), params.getParameter (osc + "mix"));
    EXPECT_EQ (popup.getWidthControl().getParameter(), params.getParameter (osc + "width"));
    ASSERT_NE (popup.getWidthControl().valuePopup, nullptr);
    EXPECT_EQ (popup.getWidthControl().valuePopup->getParentComponent(), nullptr) << "not shown yet";

    auto* model = params.getParameter (osc + "classic_model");
    ASSERT_NE (model, nullptr);
    model->setValueNotifyingHost (1.0f);
    pump();
    EXPECT_TRUE (popup.getModelSwitch().getToggleState());
    model->setValueNotifyingHost (0.0f);
    pump();
}

TEST_F (SuperSawOptionsPopupTest, StaysOpenInTheMainWindowWhenThePointerLeaves)
{
    auto& window = ed().getMainWindow();
    SuperSawOptionsPopup popup (ed());
    popup.setBounds (300, 200, 394, 194);
    // show() itself adds the popup to the main window; the test never adds it by hand.
    popup.show (false);
    EXPECT_EQ (popup.getParentComponent(), &window);
    hover (popup, juce::Point<float> (100, 100));
    exit (popup);
    // Gives a delayed close time to happen. Without the wait the next check would pass even if
    // leaving the card had started one.
    pump (400);
    EXPECT_TRUE (popup.isPopupShowing());
    EXPECT_EQ (popup.getParentComponent(), &window);

    // The width value shows inside the popup itself.
    hover (popup.getWidthControl());
    EXPECT_EQ (popup.getWidthControl().valuePopup->getParentComponent(), &popup);
    exit (popup);
    // The popup is a local object and still a child of the window, so it is hidden before it goes
    // out of scope.
    popup.hide (false, false);
    EXPECT_FALSE (popup.isPopupShowing());
}

TEST_F (SuperSawOptionsPopupTest, Snapshot)
{
    auto* width = processor().getParamManager().getParameter ("synth0-voice0-AnalogOscillator1-width");
    // A width above zero is needed for the picture: at 0 the control draws a line and no wedge in
    // the spectrum colour.
    width->setValueNotifyingHost (0.35f);
    pump();
    SuperSawOptionsPopup popup (ed());
    popup.setSize (394, 194);
    const auto image = snapshot (popup, "super-options");
    // The image is already taken, so the parameter can go back to its default before the pixels
    // are counted.
    width->setValueNotifyingHost (width->getDefaultValue());
    pump();
    // 394 * 194 / 3 is 25478 in integer arithmetic, so more than a third of the card must show the
    // plain background.
    EXPECT_GT (countPixelsNear (image, ThemePalette::windowBackground, 4), 394 * 194 / 3) << "the card";
    EXPECT_GT (countPixelsNear (image, ThemePalette::synthSpectrum, 20), 200) << "the width wedge and the accents";
    // The strip ends at x = 216, before the switch label at 262, so only the title's side of the
    // row is counted.
    EXPECT_GT (countPixelsUnlike (image.getClippedImage ({ 16, 14, 200, 16 }), ThemePalette::windowBackground), 30)
        << "the title";
}
