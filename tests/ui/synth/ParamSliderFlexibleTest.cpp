/*
 * Tests a ParamSliderFlexible on the detune parameter, mostly at 250 x 52, the size its expected
 * coordinates come from. Values flow both ways: setNormalised moves the parameter and pumps so the
 * slider can follow, while simulated mouse actions move the slider and the parameter is read back.
 * Other tests cover the value text, the popup menu, deletion with a hide still pending, and an
 * identifier without a parameter.
 */
#include "ui/synth/ParamSliderFlexible.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamPopMenu.h"

#include <gtest/gtest.h>

namespace
{
const juce::String detuneID { "synth0-voice0-AnalogOscillator1-detune" };

struct ParamSliderFlexibleTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        parameter = processor().getParamManager().getParameter (detuneID);
        // Stops SetUp before setNormalised dereferences the pointer.
        ASSERT_NE (parameter, nullptr);
        setNormalised (0.0f);
        slider = std::make_unique<ParamSliderFlexible> (ed(), detuneID, "Detune");
        slider->setAccentColour (ThemePalette::synthChannel);
        slider->setSize (250, 52);
    }
    // GoogleTest runs this even after a failed assertion in SetUp, hence the null check on the
    // parameter. The slider is destroyed before the value returns to its default, so it does not
    // react to that change.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        slider.reset();
        if (parameter != nullptr)
            setNormalised (parameter->getDefaultValue());
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Wraps the change in a gesture, as a host expects, then pumps so that updates sent through
    // the message loop arrive before the caller looks at the slider.
    void setNormalised (float v)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (v);
        parameter->endChangeGesture();
        pump();
    }
    juce::Point<float> thumbCentre() { return slider->getThumb().getBounds().toFloat().getCentre(); }

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<ParamSliderFlexible> slider;
};
} // namespace

TEST_F (ParamSliderFlexibleTest, LaysOutCaptionTrackBarAndLabelAtTwoHundredFiftyByFiftyTwo)
{
    using R = juce::Rectangle<float>;
    EXPECT_EQ (slider->getCaptionArea(), R (4.5f, 7.0f, 241.0f, 15.0f));
    // The thumb's centre runs from x 12 to 238. That width of 226 is also the drag sensitivity, so
    // the thumb moves pixel for pixel with the mouse.
    EXPECT_EQ (slider->getThumbTravel(), R (12.0f, 29.0f, 226.0f, 16.0f));
    EXPECT_EQ (slider->getTrack(), R (4.0f, 31.0f, 242.0f, 12.0f));
    EXPECT_EQ (slider->getValueBar(), R (9.0f, 35.0f, 232.0f, 4.0f));
    EXPECT_EQ (slider->getValueLabel().getBounds(), juce::Rectangle<int> (196, 7, 50, 17));
    EXPECT_EQ (slider->getMouseDragSensitivity(), 226);
    EXPECT_FALSE (slider->getValueLabel().isVisible()) << "hidden until hovered";

    // Smaller than the side insets: the track would be 6 - 8 = -2 px wide, and each width has to
    // stop at 0 instead of going negative.
    slider->setSize (6, 10);
    EXPECT_EQ (slider->getCaptionArea().getWidth(), 0.0f);
    EXPECT_EQ (slider->getThumbTravel().getWidth(), 0.0f);
    EXPECT_EQ (slider->getTrack().getWidth(), 0.0f);
    EXPECT_EQ (slider->getValueBar().getWidth(), 0.0f);
    EXPECT_EQ (slider->getValueLabel().getWidth(), 0);
}

TEST_F (ParamSliderFlexibleTest, ThumbAndBarFollowTheValueFromMinimumToMaximum)
{
    struct Case { float normalised; float thumbX; int barPixelsAtLeast; int barPixelsAtMost; };
    // The expected centre is 12 + value x 226, so 0.5 gives 125. The bar starts at x 9, so about
    // 116 px are filled at half; the limits leave room for rounded ends and blending.
    for (auto c : { Case { 0.0f, 12.0f, 0, 0 }, Case { 0.5f, 125.0f, 100, 140 }, Case { 1.0f, 238.0f, 220, 240 } })
    {
        setNormalised (c.normalised);
        EXPECT_EQ (thumbCentre(), juce::Point<float> (c.thumbX, 37.0f)) << c.normalised;

        // The thumb lies across the sampled row, y 37, and is hidden so that its own pixels are
        // not counted as bar.
        slider->getThumb().setVisible (false);
        const auto image = render (*slider);
        slider->getThumb().setVisible (true);
        int barPixels = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 37).getBrightness() > 0.3f
                && std::abs (image.getPixelAt (x, 37).getHue() - ThemePalette::synthChannel.getHue()) < 0.05f)
                ++barPixels;
        EXPECT_GE (barPixels, c.barPixelsAtLeast) << c.normalised;
        EXPECT_LE (barPixels, c.barPixelsAtMost) << c.normalised;
    }
}

TEST_F (ParamSliderFlexibleTest, APressKeepsTheValueAndTheThumbTravelsWidthSweepsTheRange)
{
    rumblix::test::GestureLog log (parameter);
    // The thumb is at x 12, so this click lands far from it; a slider that jumped to the mouse
    // would report a high value.
    click (*slider, juce::Point<float> (200, 37));
    EXPECT_EQ (parameter->getValue(), 0.0f) << "a click on the track does not jump";

    const auto start = thumbCentre();
    press (slider->getThumb());
    // Both drag positions are measured from the starting point, not from the previous step: 113 of
    // 226 px gives 0.5, and 226 gives the full range.
    drag (*slider, start + juce::Point<float> (113, 0));
    EXPECT_NEAR (parameter->getValue(), 0.5f, 0.01f);
    EXPECT_NEAR ((float) thumbCentre().x, 125.0f, 1.0f) << "the thumb follows every drag step";
    drag (*slider, start + juce::Point<float> (226, 0));
    release (*slider, start + juce::Point<float> (226, 0));
    EXPECT_NEAR (parameter->getValue(), 1.0f, 1.0e-4f);
    EXPECT_EQ (log.events().substr (0, 5), "begin");
}

TEST_F (ParamSliderFlexibleTest, TheValueTextShowsWhileInUseOnly)
{
    // This point is on the caption, above the track, which shows that hovering anywhere on the
    // slider counts, not just on the thumb.
    hover (*slider, juce::Point<float> (60, 12));
    EXPECT_TRUE (slider->getValueLabel().isVisible());
    hover (slider->getThumb());
    EXPECT_TRUE (slider->getValueLabel().isVisible()) << "moving onto the thumb keeps it";
    hover (slider->getValueLabel());
    EXPECT_TRUE (slider->getValueLabel().isVisible()) << "moving onto the text keeps it";
    exit (*slider);
    EXPECT_FALSE (slider->getValueLabel().isVisible());

    press (slider->getThumb());
    // The position is well outside the 250 x 52 slider, so only the held button can keep the text
    // visible.
    drag (*slider, { 400, 200 });
    EXPECT_TRUE (slider->getValueLabel().isVisible()) << "still dragging outside";
    release (*slider, juce::Point<float> (400, 200));
}

TEST_F (ParamSliderFlexibleTest, ATemporaryValueTextHidesAfterASecondAndSurvivesDeletion)
{
    slider->showValueLabelTemporarily();
    EXPECT_TRUE (slider->getValueLabel().isVisible());
    EXPECT_TRUE (pumpUntil ([this] { return ! slider->getValueLabel().isVisible(); }, 3000));

    slider->showValueLabelTemporarily();
    // Deletes the slider while its hide is still pending. The pump that follows lasts longer than
    // the one-second delay, so the callback does run.
    slider.reset();
    pump (1200); // the delayed hide finds no slider and does nothing
    SUCCEED();
}

TEST_F (ParamSliderFlexibleTest, APopupMenuPressOpensTheMacroMenuAndStillReachesTheSlider)
{
    for (auto [mods, button] : { std::pair { Mods(), Mods (Mods::rightButtonModifier) },
                                 std::pair { Mods (Mods::ctrlModifier), Mods (Mods::leftButtonModifier) } })
    {
        int dragStarts = 0;
        slider->onDragStart = [&dragStarts] { ++dragStarts; };
        // The menu opens as its own desktop window, so a higher component count shows that it
        // appeared.
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        press (*slider, juce::Point<float> (100, 37), mods, button);
        pump (50);
        EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the menu is shown";
        EXPECT_EQ (dragStarts, 1) << "the press reached the slider";
        // Asserted because the iterator below dereferences the menu.
        ASSERT_NE (slider->getParamMenu(), nullptr);
        juce::StringArray rows;
        for (juce::PopupMenu::MenuItemIterator it (*slider->getParamMenu()); it.next();)
            rows.add (it.getItem().text);
        EXPECT_TRUE (rows.contains ("Macro A")) << rows.joinIntoString ("|");
        juce::PopupMenu::dismissAllActiveMenus();
        pump();
        release (*slider, juce::Point<float> (100, 37), mods);
        // The callback holds a reference to dragStarts, which ends with this pass of the loop, so
        // it is removed while the counter still exists.
        slider->onDragStart = nullptr;
    }
}

TEST_F (ParamSliderFlexibleTest, AnUnknownIdentifierStillDrawsAndDragsButDrivesNothing)
{
    ParamSliderFlexible loose (ed(), "no-such-parameter", "Loose");
    loose.setSize (250, 52);
    EXPECT_EQ (loose.getParameter(), nullptr);
    loose.setValue (0.75 * loose.getMaximum());
    pump();
    // The expected centre is 12 + 169.5 = 181.5; integer bounds cannot hold the half, hence the
    // tolerance of 1.
    EXPECT_NEAR (loose.getThumb().getBounds().getCentreX(), 12 + 0.75 * 226, 1.0);
    EXPECT_GT (countPixelsUnlike (render (loose), juce::Colours::transparentBlack, 0.2f), 100);
}

TEST_F (ParamSliderFlexibleTest, GalleryAtRestAndHovered)
{
    // A value of 0.4 puts the thumb near x 102, so the image shows both the filled and the empty
    // part of the track.
    setNormalised (0.4f);
    snapshot (*slider, "param-slider-flexible");
    hover (*slider, juce::Point<float> (60, 12));
    const auto hovered = snapshot (*slider, "param-slider-flexible-hovered");
    EXPECT_GT (countPixelsNear (hovered, ThemePalette::textPrimary, 30), 20) << "caption brightens";
}
