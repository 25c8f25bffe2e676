/*
 * Tests a ParamSlider bound to the filter cutoff: its geometry, drawing, mouse gestures and
 * updates from the host. SetUp puts the parameter at zero, builds the slider and then attaches a
 * GestureLog, so each test begins at the left end with an empty log. Input goes either to the
 * whole control or to its inner track, and both must move the parameter by the same rules. Changes
 * made on another thread reach the thumb once messages are pumped.
 */
#include "support/AllocationCounter.h"
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/foundation/ParamSlider.h"

#include <thread>

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };
const juce::String resonanceID { "synth0-voice0-AnalogFilter1-res" };

struct ParamSliderTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        parameter = processor().getParamManager().getParameter (cutoffID);
        ASSERT_NE (parameter, nullptr);
        setNormalised (0.0f);
        slider = std::make_unique<ParamSlider> (ed(), cutoffID);
        log = std::make_unique<rumblix::test::GestureLog> (parameter);
    }
    // Runs even when the assertion in SetUp fails, hence the null check. The slider and log go
    // first, so they do not react to the default being restored.
    void TearDown() override
    {
        log.reset();
        slider.reset();
        if (parameter != nullptr)
            setNormalised (parameter->getDefaultValue());
        juce::PopupMenu::dismissAllActiveMenus();
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Makes a complete gesture and pumps so that the thumb has moved on return. An attached log
    // records this too, so tests that compare events afterwards create a new log first.
    void setNormalised (float v)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (v);
        parameter->endChangeGesture();
        pump();
    }
    // The thumb's centre in the control's coordinates.
    juce::Point<float> thumbCentre() { return slider->getThumb().getBounds().toFloat().getCentre(); }

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<ParamSlider> slider;
    std::unique_ptr<rumblix::test::GestureLog> log;
};

TEST_F (ParamSliderTest, HasTheFixedGeometryAndMovesByItsTrack)
{
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (0, 0, 124, 60));
    // The track starts at x = 10 and ends at 114, where the value label ends as well. Its middle
    // row is 20 + 8 = 28, which is the height of the thumb's centre.
    EXPECT_EQ (slider->getTrack().getBounds(), juce::Rectangle<int> (10, 20, 104, 16));
    EXPECT_EQ (slider->getValueLabel().getBounds(), juce::Rectangle<int> (64, 0, 50, 16));
    EXPECT_EQ (slider->getThumb().getWidth(), 34);
    EXPECT_EQ (slider->getThumb().getHeight(), 34);
    EXPECT_EQ (slider->getThumb().getBounds().getCentreY(), 28);

    // The thumb follows the framework slider's linear position of the value.
    for (const float v : { 0.0f, 0.5f, 1.0f })
    {
        setNormalised (v);
        auto& track = slider->getTrack();
        const auto layout = track.getLookAndFeel().getSliderLayout (track);
        // The layout is in the track's own coordinates, so the track's x of 10 is added to reach
        // the control's.
        const int expected = 10 + juce::roundToInt ((float) layout.sliderBounds.getX() + v * (float) layout.sliderBounds.getWidth());
        EXPECT_EQ (slider->getThumb().getBounds().getCentreX(), expected) << v;
    }

    slider->setTrackPosition (100, 40);
    // The position given is that of the track horizontally: 100 - 10 = 90. The vertical coordinate
    // is taken as it is.
    EXPECT_EQ (slider->getPosition(), juce::Point<int> (90, 40));
    EXPECT_FALSE (slider->getValueLabel().isVisible());
    EXPECT_EQ (slider->getNameText(), "Cutoff");
}

TEST_F (ParamSliderTest, TheFillRunsFromTheLeftCapToNinetySevenAtTheMaximum)
{
    const auto isAccent = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 80; };
    auto image = snapshot (slider->getTrack(), "ParamSlider_track_min");
    // Row 8 is the middle of the 16-pixel track. Even at the minimum a short piece at the left end
    // is filled.
    EXPECT_TRUE (isAccent (image.getPixelAt (7, 8)));
    EXPECT_FALSE (isAccent (image.getPixelAt (12, 8)));

    setNormalised (1.0f);
    image = snapshot (slider->getTrack(), "ParamSlider_track_max");
    EXPECT_TRUE (isAccent (image.getPixelAt (96, 8)));
    EXPECT_FALSE (isAccent (image.getPixelAt (98, 8)));
    // Rows 4 and 11 must stay free of the accent colour, which keeps the fill a thin bar inside
    // the track.
    EXPECT_FALSE (isAccent (image.getPixelAt (50, 4)));
    EXPECT_FALSE (isAccent (image.getPixelAt (50, 11)));
}

TEST_F (ParamSliderTest, ADragIsOneGestureAndEightyEightPixelsSpanTheRange)
{
    // Read once, because thumbCentre() follows the thumb and would shift the later drag points.
    const auto start = thumbCentre();
    press (*slider, start);
    drag (*slider, start + juce::Point<float> (44, 0));
    drag (*slider, start + juce::Point<float> (88, 0));
    release (*slider, start + juce::Point<float> (88, 0));
    EXPECT_NEAR (parameter->getValue(), 1.0f, 0.02f);
    const auto events = juce::String (log->events());
    EXPECT_TRUE (events.startsWith ("begin value")) << events;
    EXPECT_TRUE (events.endsWith ("value end")) << events;
    EXPECT_EQ (events.indexOf ("begin"), events.lastIndexOf ("begin"));

    setNormalised (0.0f);
    // The second drag presses the track itself, so points are converted to its coordinates.
    // Pressing at the thumb and moving 44 of 88 pixels must add half the range.
    const auto half = thumbCentre();
    press (slider->getTrack(), slider->getTrack().getLocalPoint (slider.get(), half));
    drag (slider->getTrack(), slider->getTrack().getLocalPoint (slider.get(), half) + juce::Point<float> (44, 0));
    release (slider->getTrack(), slider->getTrack().getLocalPoint (slider.get(), half) + juce::Point<float> (44, 0));
    EXPECT_NEAR (parameter->getValue(), 0.5f, 0.03f) << "no jump to the pointer, half the range";
}

TEST_F (ParamSliderTest, AltPressAndDoubleClickReturnToTheDefaultAsOneGesture)
{
    setNormalised (0.9f);
    log = std::make_unique<rumblix::test::GestureLog> (parameter);
    const float defaultValue = parameter->getDefaultValue();
    // The reset can only be observed if the default lies clearly away from 0.9.
    ASSERT_GT (std::abs (defaultValue - parameter->getValue()), 0.05f);

    press (*slider, thumbCentre(), Mods::altModifier);
    drag (*slider, thumbCentre() + juce::Point<float> (30, 0), Mods::altModifier);
    release (*slider, thumbCentre() + juce::Point<float> (30, 0));
    EXPECT_NEAR (parameter->getValue(), defaultValue, 1.0e-4f) << "no drag after the reset";
    EXPECT_EQ (log->events(), "begin value end");

    setNormalised (0.9f);
    log = std::make_unique<rumblix::test::GestureLog> (parameter);
    doubleClick (*slider, thumbCentre());
    EXPECT_NEAR (parameter->getValue(), defaultValue, 1.0e-4f);
    // Just the tail is compared, which leaves room for events logged by the clicks before the
    // reset.
    EXPECT_TRUE (juce::String (log->events()).endsWith ("begin value end")) << log->events();
}

TEST_F (ParamSliderTest, HostChangesFromAnotherThreadMoveTheThumbWithoutWritingBack)
{
    const int before = slider->getThumb().getX();
    std::thread host ([this] { parameter->setValueNotifyingHost (0.75f); });
    host.join();
    ASSERT_TRUE (pumpUntil ([&] { return slider->getThumb().getX() != before; }));
    // Pumping on after the thumb has moved gives a write-back time to show up. The log must still
    // hold just the host's own value event.
    pump (50);
    EXPECT_EQ (log->events(), "value");
    EXPECT_NEAR (slider->getTrack().valueToProportionOfLength (slider->getTrack().getValue()), 0.75, 1.0e-3);
}

TEST_F (ParamSliderTest, AChangeOnAnotherThreadWithTwentyBoundSlidersAllocatesNothingThere)
{
    std::vector<std::unique_ptr<ParamSlider>> sliders;
    // These sliders use the resonance, not the cutoff, so the fixture's GestureLog on the cutoff
    // takes no part in the counted change.
    for (int i = 0; i < 20; ++i)
        sliders.push_back (std::make_unique<ParamSlider> (ed(), resonanceID));
    pump();

    auto* resonance = processor().getParamManager().getParameter (resonanceID);
    ASSERT_NE (resonance, nullptr);
    const float before = resonance->getValue();
    // A nonzero start means the test cannot pass unless the thread stores its count.
    std::size_t allocations = 1;
    std::thread other ([&] {
        AllocationCounter::ScopedArm arm;
        resonance->setValueNotifyingHost (0.3f);
        allocations = arm.count();
    });
    other.join();
    EXPECT_EQ (allocations, 0u);
    ASSERT_TRUE (pumpUntil ([&] {
        auto& track = sliders.back()->getTrack();
        return std::abs (track.valueToProportionOfLength (track.getValue()) - 0.3) < 1.0e-3;
    }));
    resonance->setValueNotifyingHost (before);
}

TEST_F (ParamSliderTest, TheValueShowsWhileHoveredAndStaysWhileDraggingOutside)
{
    // The point lies below the track, whose rows end at 35, so hovering any part of the control's
    // body is enough to show the value.
    hover (*slider, juce::Point<float> (30, 45));
    EXPECT_TRUE (slider->getValueLabel().isVisible());
    exit (*slider);
    EXPECT_FALSE (slider->getValueLabel().isVisible());

    hover (*slider, thumbCentre());
    press (*slider, thumbCentre());
    drag (*slider, { 200, 200 });
    EXPECT_TRUE (slider->getValueLabel().isVisible()) << "still dragging outside";
    release (*slider, juce::Point<float> (200, 200));
}

TEST_F (ParamSliderTest, AWheelStepIsOneCompleteGesture)
{
    // The parameter starts at zero, so an upward wheel step has to raise it.
    wheel (*slider, 0.5f, thumbCentre());
    EXPECT_GT (parameter->getValue(), 0.0f);
    EXPECT_TRUE (juce::String (log->events()).contains ("value")) << log->events();
}

TEST_F (ParamSliderTest, APopupMenuPressShowsTheParameterMenuAndARightDragWritesNothing)
{
    const auto start = slider->getTrack().getLocalBounds().toFloat().getCentre();
    // The open menu is a desktop window of its own, so a higher component count shows that it
    // appeared.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    press (slider->getTrack(), start, {}, Mods::rightButtonModifier);
    pump (50);
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the menu is shown";
    drag (slider->getTrack(), start + juce::Point<float> (40, 0), {}, Mods::rightButtonModifier);
    release (slider->getTrack(), start + juce::Point<float> (40, 0));
    ASSERT_NE (slider->getTrack().getParamMenu(), nullptr);
    juce::StringArray rows;
    for (juce::PopupMenu::MenuItemIterator it (*slider->getTrack().getParamMenu()); it.next();)
        rows.add (it.getItem().text);
    EXPECT_TRUE (rows.contains ("Macro A")) << rows.joinIntoString ("|");
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    // Zero is the value from SetUp, so neither the right press nor the 40-pixel drag changed it.
    EXPECT_EQ (parameter->getValue(), 0.0f);
    EXPECT_FALSE (juce::String (log->events()).contains ("value")) << log->events();
}

TEST_F (ParamSliderTest, AMissingParameterLeavesItDisabledUnboundAndNamedNA)
{
    ParamSlider missing (ed(), "no-such-parameter");
    EXPECT_FALSE (missing.isEnabled());
    EXPECT_EQ (missing.getTrack().getParameter(), nullptr);
    EXPECT_EQ (missing.getNameText(), "N/A");
    // A press and drag on an unbound slider, and painting it, must work without a parameter.
    press (missing, juce::Point<float> (60, 28));
    drag (missing, juce::Point<float> (100, 28));
    release (missing, juce::Point<float> (100, 28));
    snapshot (missing, "ParamSlider_missing");
}

TEST_F (ParamSliderTest, GalleryAtRestHoveredAndFaded)
{
    setNormalised (0.4f);
    // Three tiles of 124 x 60: at rest, hovered, and fully faded.
    juce::Image gallery (juce::Image::ARGB, 124 * 3, 60, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::innerPanelBackground);
    g.drawImageAt (render (*slider), 0, 0);
    hover (*slider, juce::Point<float> (30, 45));
    g.drawImageAt (render (*slider), 124, 0);
    exit (*slider);
    slider->setFadeAmount (1.0f);
    g.drawImageAt (render (*slider), 248, 0);
    writeSnapshot (gallery, "ParamSlider_gallery");
    EXPECT_GT (countPixelsNear (gallery, ThemePalette::accent, 40), 40);
}
} // namespace
