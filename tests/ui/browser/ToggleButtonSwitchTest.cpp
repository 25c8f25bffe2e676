/*
 * Checks a sliding switch through its position, a float from 0 (off) to 1 (on) that a timer moves
 * and that painting turns into thumb place and colours. Timing tests advance the slide with tick()
 * in exact steps, while painting tests set the position by hand and measure pixels. Images from
 * paintOver() are drawn in software on black at one pixel per unit, so image and component
 * coordinates agree.
 */
#include "ui/browser/ToggleButtonSwitch.h"

#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct ToggleButtonSwitchTest : public rumblix::test::GuiFixture
{
    // Yields null if the fixture's editor is of another type; the switch takes a pointer and can
    // also be built with nullptr, as the colour test does.
    RumblixAudioProcessorEditor* ed() { return dynamic_cast<RumblixAudioProcessorEditor*> (&editor()); }

    static juce::Image paintOver (juce::Component& c)
    {
        juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, false);
        return image;
    }

    // Compares the sum of the three channel differences and ignores alpha. The default tolerance
    // of 12 allows 4 in each channel or 12 in a single one.
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                   + std::abs (a.getBlue() - b.getBlue())
               <= tolerance;
    }

    /** Horizontal extent of the pixels of row y that show the colour. */
    static juce::Range<int> columnsOf (const juce::Image& image, int y, juce::Colour colour)
    {
        // The value -1 marks "not found yet". The range's end is exclusive, so matches from column
        // 2 to 13 give 2 to 14. Gaps between the first and last match are not noticed, and a row
        // without a match gives an empty range.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (near (image.getPixelAt (x, y), colour))
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }
};
} // namespace

TEST_F (ToggleButtonSwitchTest, GreyColoursKeepTheBrightestChannelAndAlpha)
{
    // The largest of 0x00, 0x96 and 0x88 is 0x96, which then fills all three channels. The third
    // case shows that an alpha of 0x80 passes through unchanged.
    EXPECT_EQ (ToggleButtonSwitch::withoutSaturation (juce::Colour (0xff009688)), juce::Colour (0xff969696));
    EXPECT_EQ (ToggleButtonSwitch::withoutSaturation (juce::Colour (0xff8ae2da)), juce::Colour (0xffe2e2e2));
    EXPECT_EQ (ToggleButtonSwitch::withoutSaturation (juce::Colour (0x80ff1020)), juce::Colour (0x80ffffff));

    ToggleButtonSwitch s (nullptr);
    EXPECT_EQ (s.thumbColourOff, juce::Colour (0xff969696));
    EXPECT_EQ (s.trackColourOff, juce::Colour (0xffe2e2e2));
    EXPECT_EQ (s.getName(), "Switch");
    EXPECT_FALSE (s.showsCaption);
    EXPECT_TRUE (s.getClickingTogglesState());
}

TEST_F (ToggleButtonSwitchTest, ToggleWithNotificationSlidesInASixteenthOfASecondAndRestartsFromTheOtherEnd)
{
    ToggleButtonSwitch s (ed(), "Play Sample Previews");
    s.setSize (80, 40);

    s.setToggleState (true, juce::sendNotification);
    EXPECT_FLOAT_EQ (s.position, 0.0f);
    EXPECT_TRUE (s.isTimerRunning());

    // The slide is linear and takes 0.16 s from end to end, so 0.08 s covers half and another 0.04
    // s adds a quarter.
    tick (0.08);
    EXPECT_NEAR (s.position, 0.5f, 1e-4f);
    tick (0.04);
    EXPECT_NEAR (s.position, 0.75f, 1e-4f);

    // Toggled again mid-way: starts again from the on end toward off.
    s.setToggleState (false, juce::sendNotification);
    EXPECT_FLOAT_EQ (s.position, 1.0f);
    EXPECT_FALSE (s.animatingOn);
    // From 1, 0.10 s takes off 0.625 and leaves 0.375. The next 0.10 s would pass zero, so the
    // position is held at 0 and the timer stops.
    tick (0.10);
    EXPECT_NEAR (s.position, 0.375f, 1e-4f);
    tick (0.10);
    EXPECT_FLOAT_EQ (s.position, 0.0f);
    EXPECT_FALSE (s.isTimerRunning());
}

TEST_F (ToggleButtonSwitchTest, ToggleWithoutNotificationSnapsToTheNewLook)
{
    // Settings pages restore "on" switches this way: they must not draw off.
    ToggleButtonSwitch s (ed(), "Filter DC Fix");
    s.setSize (80, 40);
    s.setToggleState (true, juce::dontSendNotification);
    // The snap may arrive with a later message, so the test waits for it instead of expecting it
    // inside the call.
    pumpUntil ([&] { return s.position == 1.0f; }, 1000);
    EXPECT_FLOAT_EQ (s.position, 1.0f);
    EXPECT_FALSE (s.isTimerRunning());

    // A later hover changes nothing; a notified change still animates.
    s.setState (juce::Button::buttonOver);
    EXPECT_FLOAT_EQ (s.position, 1.0f);
    s.setToggleState (false, juce::sendNotification);
    EXPECT_TRUE (s.isTimerRunning());
    pump (50);
    // How far the slide has got after the pump is not fixed, so a running timer or a position
    // below 1 is enough.
    EXPECT_TRUE (s.isTimerRunning() || s.position < 1.0f);
}

TEST_F (ToggleButtonSwitchTest, AClickTogglesAndAnimates)
{
    ToggleButtonSwitch s (ed(), "Note Velocity");
    s.setSize (120, 40);
    int clicks = 0;
    s.onClick = [&] { ++clicks; };
    click (s);
    EXPECT_TRUE (s.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (s.animatingOn);
    // Longer than the 0.16 s of a full slide, so the switch must have reached its end.
    tick (0.2);
    EXPECT_FLOAT_EQ (s.position, 1.0f);
    EXPECT_EQ (s.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (ToggleButtonSwitchTest, CaptionAndSwitchAreasFollowTheHeight)
{
    ToggleButtonSwitch captioned (ed(), "Crossfade Sample");
    captioned.setSize (100, 40);
    EXPECT_EQ (captioned.captionArea(), juce::Rectangle<float> (0, 1, 100, 15));
    // The switch is 16 high and ends one pixel above the bottom edge: 40 - 1 - 16 = 23.
    EXPECT_EQ (captioned.switchArea(), juce::Rectangle<float> (0, 23, 100, 16));
    captioned.switchWidth = 40;
    EXPECT_EQ (captioned.switchArea(), juce::Rectangle<float> (0, 23, 40, 16));

    ToggleButtonSwitch bare (ed());
    bare.setSize (100, 40);
    bare.switchWidth = 40; // not used without caption
    // Without a caption the switch is centred in the height, (40 - 16) / 2 = 12, and takes the
    // full width.
    EXPECT_EQ (bare.switchArea(), juce::Rectangle<float> (0, 12, 100, 16));
}

TEST_F (ToggleButtonSwitchTest, ThumbRunsFromTwoToTwentySixAndTheTrackBlendsOnTheWay)
{
    ToggleButtonSwitch s (ed());
    s.setSize (40, 16);

    struct Case
    {
        float position;
        int thumbLeft;
    };
    // The 12 px thumb starts at 2 + 24 * position, so half way it lies at 14 and at the end it
    // leaves 2 px free on the right of the 40.
    for (auto c : { Case { 0.0f, 2 }, Case { 0.5f, 14 }, Case { 1.0f, 26 } })
    {
        s.position = c.position;
        const auto image = paintOver (s);
        // The thumb's colour blends along with its place, so the search on the middle row must
        // look for the blended colour. The one pixel allowed below covers soft edges.
        const auto thumb = s.thumbColourOff.interpolatedWith (s.thumbColour, c.position);
        const auto columns = columnsOf (image, 8, thumb);
        EXPECT_NEAR (columns.getStart(), c.thumbLeft, 1) << c.position;
        EXPECT_NEAR (columns.getEnd(), c.thumbLeft + 12, 1) << c.position;
    }

    // Half way the track is half way between the grey and the on colour.
    s.position = 0.5f;
    // Column 33 lies right of the thumb, which spans 14 to 26 here, so it shows bare track. Red is
    // the mean of 0xe2 and 0x8a, 0xb6, and blue that of 0xe2 and 0xda, 0xde.
    const auto track = paintOver (s).getPixelAt (33, 8);
    EXPECT_TRUE (near (track, juce::Colour (0xffb6e2de), 3)) << track.toDisplayString (true);

    s.position = 0.0f;
    writeSnapshot (paintOver (s), "ToggleButtonSwitch_off");
    s.position = 1.0f;
    writeSnapshot (paintOver (s), "ToggleButtonSwitch_on");
}

TEST_F (ToggleButtonSwitchTest, CaptionTurnsBrightWhenHighlighted)
{
    ToggleButtonSwitch s (ed(), "Play Sample Previews");
    s.setSize (180, 40);
    // Covers the caption's rows and stops above the switch at y 23, so thumb and track colours
    // cannot enter the counts.
    const auto caption = juce::Rectangle<int> (0, 0, 180, 17);

    const auto atRest = paintOver (s).getClippedImage (caption);
    EXPECT_GT (countPixelsNear (atRest, ThemePalette::textSecondary, 30), 6);
    EXPECT_EQ (countPixelsNear (atRest, ThemePalette::textPrimary, 30), 0);

    hover (s);
    const auto hovered = snapshot (s, "ToggleButtonSwitch_captioned_hover");
    EXPECT_GT (countPixelsNear (hovered.getClippedImage (caption), ThemePalette::textPrimary, 30), 6);
    exit (s);
}
