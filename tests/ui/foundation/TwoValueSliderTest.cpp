/*
 * Tests a horizontal slider with a minimum and a maximum thumb and a draggable bar between them.
 * The fixture picks a range in which one unit equals one pixel, so pointer positions and expected
 * values can be read off directly, and a listener logs notifications in order. Two rules run
 * through the tests: the thumbs stay at least 20 pixels apart, and changes made by dragging arrive
 * asynchronously while resets and wheel steps notify at once.
 */
#include "support/GuiFixture.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TwoValueSlider.h"

namespace
{
// Records the notifications a slider sends, in order.
struct Log : public TwoValueSlider::Listener
{
    // Records both current values, so the log also shows what a listener would read at the moment
    // of the call.
    void twoValueSliderValueChanged (TwoValueSlider* s) override { events.add ("value " + juce::String (s->getMinValue()) + " " + juce::String (s->getMaxValue())); }
    void twoValueSliderDragStarted (TwoValueSlider*) override { events.add ("start"); }
    void twoValueSliderDragEnded (TwoValueSlider*) override { events.add ("end"); }
    // Counts by the start of the entry, so "value" matches whatever numbers follow it.
    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.startsWith (prefix) ? 1 : 0;
        return n;
    }
    juce::StringArray events;
};

// A 300 x 60 slider whose values are pixels: the range 0..274 spans the 274-pixel
// slider rectangle starting at x = 13, so a value v sits at x = 13 + v.
struct TwoValueSliderTest : public rumblix::test::GuiFixture
{
    TwoValueSliderTest()
    {
        slider = std::make_unique<TwoValueSlider> (dynamic_cast<RumblixAudioProcessorEditor&> (editor()));
        // The range comes before the values because the setters clamp to it. The listener is added
        // last and the values are set silently, so the log starts empty.
        slider->range = { 0.0, 274.0 };
        slider->setSize (300, 60);
        slider->setMinValue (50.0, juce::dontSendNotification);
        slider->setMaxValue (150.0, juce::dontSendNotification);
        slider->addListener (&log);
    }
    ~TwoValueSliderTest() override { slider->removeListener (&log); }

    static constexpr float trackY = 37.0f; // centre of the track band (31..43)
    juce::Point<float> at (double value) const { return { slider->valueToX (value), trackY }; }
    void expectValues (double low, double high, const char* what)
    {
        EXPECT_NEAR (slider->getMinValue(), low, 1.0e-6) << what;
        EXPECT_NEAR (slider->getMaxValue(), high, 1.0e-6) << what;
    }

    // Declared before the slider, so it is destroyed after it.
    Log log;
    std::unique_ptr<TwoValueSlider> slider;
};

// The strip lies 26 below the top of a block 50 high that is centred in the area: y = area top +
// (height - 50) / 2 + 26. For top 5 and height 100 that is 5 + 25 + 26 = 56. At height 20 the
// block starts 15 above the area and the strip lands at 11.
TEST (TwoValueSliderTrackArea, IsATwelvePixelStripTwentySixBelowTheCentredBlockTopWithTheInputsWidth)
{
    struct Case
    {
        juce::Rectangle<float> area, expected;
    };
    const Case cases[] = {
        { { 0, 0, 300, 60 }, { 0, 31, 300, 12 } },
        { { 10, 5, 80, 100 }, { 10, 56, 80, 12 } },
        { { -4, 0, 0, 50 }, { -4, 26, 0, 12 } },
        { { 13, 0, 274, 20 }, { 13, 11, 274, 12 } },
    };
    for (const auto& c : cases)
    {
        const auto result = getTrackArea (c.area);
        EXPECT_EQ (result, c.expected) << c.area.toString();
        EXPECT_EQ (result.getX(), c.area.getX());
        EXPECT_EQ (result.getWidth(), c.area.getWidth());
    }
}

// The slider rectangle starts at 13 and is the width less 26, but at least 0: 300 gives 274, while
// 26 and 10 both give 0. It is relative to the component, so the component's own position plays no
// part.
TEST (ORVSliderLookAndFeel, KeepsTheSliderThirteenPixelsInFromEachSideAndNeverNegative)
{
    ORVSliderLookAndFeel look;
    ORVSlider slider;
    EXPECT_EQ (look.getSliderThumbRadius (slider), 8);
    EXPECT_TRUE (look.getTrackShadow().isValid());
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 0, 0, 300, 60 }, { 13, 0, 274, 60 } },
        { { 5, 5, 26, 40 }, { 13, 0, 0, 40 } },
        { { 0, 0, 10, 0 }, { 13, 0, 0, 0 } },
    };
    for (const auto& [bounds, expected] : cases)
    {
        slider.setBounds (bounds);
        EXPECT_EQ (look.getSliderLayout (slider).sliderBounds, expected) << bounds.toString();
        EXPECT_TRUE (look.getSliderLayout (slider).textBoxBounds.isEmpty());
    }
    EXPECT_FALSE (slider.isVisible());
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::TwoValueHorizontal);
}

TEST_F (TwoValueSliderTest, ThumbsSitOnTheirValuesAndPartsAreFoundUnderThePointer)
{
    EXPECT_EQ (slider->getSliderRect(), juce::Rectangle<int> (13, 0, 274, 60));
    // Value 50 lies at x = 13 + 50 = 63, and a 34-pixel thumb centred on (63, 37) starts at (46,
    // 20).
    EXPECT_EQ (slider->getMinThumb().getBounds(), juce::Rectangle<int> (46, 20, 34, 34));
    EXPECT_EQ (slider->getMaxThumb().getBounds(), juce::Rectangle<int> (146, 20, 34, 34));

    // The bar counts as hit just within the track's height, 31 to 43, so y = 20 and y = 44 miss
    // it. At x = 250 the pointer is on the track but beyond the maximum at 163, which is no part
    // either.
    const std::pair<juce::Point<float>, int> cases[] = {
        { { 63, 37 }, TwoValueSlider::minimumThumb },  { { 163, 37 }, TwoValueSlider::maximumThumb },
        { { 113, 37 }, TwoValueSlider::bar },          { { 113, 20 }, TwoValueSlider::none },
        { { 113, 44 }, TwoValueSlider::none },         { { 250, 37 }, TwoValueSlider::none },
    };
    for (const auto& [p, part] : cases)
        EXPECT_EQ (slider->hitTestPart (p), part) << p.toString();

    hover (*slider, juce::Point<float> (113, 37));
    EXPECT_EQ (slider->getPartUnderPointer(), TwoValueSlider::bar);
    EXPECT_EQ (slider->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}

TEST_F (TwoValueSliderTest, DraggingTheMinimumStopsTwentyPixelsBeforeTheEndAndPushesTheMaximum)
{
    press (*slider, at (50));
    drag (*slider, at (170));
    // The maximum was at 150, so it is pushed to 170 + 20 = 190.
    expectValues (170, 190, "pushed");
    drag (*slider, { 400, trackY });
    // The pointer is far past the end. The minimum stops at 274 - 20 = 254, which leaves room for
    // the maximum at 274.
    expectValues (254, 274, "at the end");
    EXPECT_TRUE (slider->isDraggingNow());
    release (*slider, juce::Point<float> (400, trackY));
    EXPECT_FALSE (slider->isDraggingNow());
    pump();

    EXPECT_EQ (log.count ("start"), 1);
    EXPECT_EQ (log.count ("end"), 1);
    EXPECT_EQ (log.events[0], "start");
    ASSERT_GE (log.count ("value"), 1);
    // Drag changes are sent asynchronously and this test pumps after the release, so the last
    // value arrives behind "end" and carries the final position.
    EXPECT_EQ (log.events[log.events.size() - 1], "value 254 274") << log.events.joinIntoString (", ");
}

TEST_F (TwoValueSliderTest, DraggingTheMaximumDownPushesTheMinimumAndStopsTwentyPixelsAboveTheStart)
{
    press (*slider, at (150));
    drag (*slider, at (40));
    // Mirrors the minimum's case: the minimum is pushed to 40 - 20 = 20, and further down the
    // maximum stops at 20 with the minimum at 0.
    expectValues (20, 40, "pushed");
    drag (*slider, { -50, trackY });
    expectValues (0, 20, "at the start");
    release (*slider, juce::Point<float> (-50, trackY));
}

TEST_F (TwoValueSliderTest, DraggingTheBarMovesBothByTheSameDistanceWithinTheLimits)
{
    press (*slider, at (100));
    drag (*slider, at (130));
    // The bar was grabbed at 100 and moved to 130, so 30 is added to both 50 and 150.
    expectValues (80, 180, "moved 30");
    drag (*slider, { 500, trackY });
    // Each value stops at its own limit, 254 for the minimum and 274 for the maximum, so the
    // distance of 100 shrinks to 20 at the edge.
    expectValues (254, 274, "right limits");
    drag (*slider, { -300, trackY });
    expectValues (0, 20, "left limits");
    release (*slider, juce::Point<float> (-300, trackY));
    EXPECT_EQ (log.count ("start"), 1);
    EXPECT_EQ (log.count ("end"), 1);
}

TEST_F (TwoValueSliderTest, AResetClickOnAThumbResetsThatValueAndOnTheBarBoth)
{
    slider->setDoubleClickReturnValues (10.0, 200.0, juce::ModifierKeys::altModifier);
    struct Case
    {
        juce::Point<float> where;
        bool doubleClickIt;
        double low, high;
    };
    // The thumbs are at x = 63 and 163 and the bar's middle is at 113. A reset acts on the part
    // that was hit, so the last two rows, which hit none, keep 50 and 150.
    const Case cases[] = {
        { { 63, 37 }, false, 10, 150 },   // Alt-click, minimum thumb
        { { 163, 37 }, false, 50, 200 },  // Alt-click, maximum thumb
        { { 113, 37 }, false, 10, 200 },  // Alt-click, bar
        { { 163, 37 }, true, 50, 200 },   // double-click, maximum thumb
        { { 113, 37 }, true, 10, 200 },   // double-click, bar
        { { 250, 10 }, true, 50, 150 },   // double-click away from thumbs and bar
        { { 250, 37 }, true, 50, 150 },   // double-click on the track beside the thumbs
    };
    for (const auto& c : cases)
    {
        // The previous row may have reset either value, so each row starts again from the same
        // state, with an empty log.
        slider->setMinValue (50.0, juce::dontSendNotification);
        slider->setMaxValue (150.0, juce::dontSendNotification);
        log.events.clear();
        if (c.doubleClickIt)
            doubleClick (*slider, c.where);
        else
            click (*slider, c.where, Mods::altModifier);
        expectValues (c.low, c.high, c.where.toString().toRawUTF8());
        // The order of events is examined for the Alt-click rows that reset the minimum, on its
        // thumb and on the bar.
        if (! c.doubleClickIt && c.low != 50)
        {
            // The reset is one complete gesture with a synchronous change, and no drag follows.
            EXPECT_EQ (log.events[0], "start");
            // On the bar both values are in place before the single notification goes out, so it
            // reads "value 10 200" with no step in between.
            EXPECT_EQ (log.events[1], "value " + juce::String (c.low) + " " + juce::String (c.high));
            EXPECT_EQ (log.events[2], "end");
            EXPECT_EQ (log.events.size(), 3) << log.events.joinIntoString (", ");
        }
    }
}

TEST_F (TwoValueSliderTest, ResetDefaultsOutsideTheRangeOrReversedDisableTheReset)
{
    // Against the range 0 to 274, the first pair begins below the start, the second ends above the
    // end and the third has its low value above its high one.
    const std::pair<double, double> defaults[] = { { -1.0, 100.0 }, { 10.0, 300.0 }, { 200.0, 100.0 } };
    for (const auto& [low, high] : defaults)
    {
        slider->setDoubleClickReturnValues (low, high, juce::ModifierKeys::altModifier);
        doubleClick (*slider, juce::Point<float> (113, 37));
        // A refused reset leaves the values as they were, so the next pair needs no new setup.
        expectValues (50, 150, "double-click");
    }
}

TEST_F (TwoValueSliderTest, AWheelStepMovesBothValuesSynchronouslyWithinTheirLimits)
{
    wheel (*slider, 0.1f, juce::Point<float> (113, 37));
    // A wheel movement of 0.1 shifts both values by 1.5 percent of the range, 0.015 * 274 = 4.11.
    const double step = 0.015 * 274.0;
    expectValues (50 + step, 150 + step, "up");
    // One gesture; each value is announced at once as it is set.
    EXPECT_EQ (log.events.joinIntoString (", "), "start, value 54.11 150, value 54.11 154.11, end");

    slider->setMinValue (250.0, juce::dontSendNotification);
    slider->setMaxValue (274.0, juce::dontSendNotification);
    wheel (*slider, 1.0f, juce::Point<float> (113, 37));
    // A movement of 1.0 would add 41.1, so both values run into the same limits that dragging has.
    expectValues (254, 274, "at the top");
    wheel (*slider, -10.0f, juce::Point<float> (113, 37));
    expectValues (0, 20, "at the bottom");

    slider->wheelEnabled = false;
    wheel (*slider, 1.0f, juce::Point<float> (113, 37));
    expectValues (0, 20, "wheel off");
}

TEST_F (TwoValueSliderTest, AWheelEventIsHandledOnceForItsTimeStamp)
{
    juce::MouseWheelDetails details {};
    details.deltaY = 0.1f;
    // One event object is used for both calls below, so they carry the same time stamp.
    const auto event = eventFor (*slider, juce::Point<float> (113, 37));
    slider->mouseWheelMove (event, details);
    slider->mouseWheelMove (event, details);
    const double step = 0.015 * 274.0;
    // Handling the second delivery as well would have given 58.22 and 158.22.
    expectValues (50 + step, 150 + step, "one step for two deliveries");
    EXPECT_EQ (log.count ("start"), 1);
}

TEST_F (TwoValueSliderTest, ChangesNotifyOnlyWhenTheValueChangesAndTheValueObjectsFollow)
{
    int calls = 0;
    slider->onValueChange = [&calls] { ++calls; };
    slider->setMinValue (60.0, juce::sendNotificationSync);
    slider->setMinValue (60.0, juce::sendNotificationSync);
    slider->setMaxValue (150.0, juce::sendNotificationSync);
    // Just the first call changed something: the second repeated 60, and the maximum was 150
    // already.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ ((double) slider->getMinValueObject().getValue(), 60.0);

    slider->setMaxValue (170.0, juce::sendNotificationAsync);
    slider->setMinValue (70.0, juce::sendNotificationAsync);
    // Nothing has been announced yet, as both changes wait for the message loop.
    EXPECT_EQ (calls, 1);
    pump();
    EXPECT_EQ (calls, 2) << "one coalesced asynchronous update";

    slider->getMaxValueObject() = 200.0;
    // A juce::Value informs its listeners asynchronously, so the slider takes over the new maximum
    // during this pump.
    pump();
    expectValues (70, 200, "from the value object");
    EXPECT_EQ (calls, 2) << "outside writes are not echoed";

    // The third number is the interval: values now snap to multiples of 10, so 73 becomes 70.
    slider->range = { 0.0, 274.0, 10.0 };
    slider->setMinValue (73.0, juce::dontSendNotification);
    expectValues (70, 200, "snapped to the interval");
    slider->setMinValue (-30.0, juce::dontSendNotification);
    expectValues (0, 200, "clamped");
}

TEST_F (TwoValueSliderTest, AZeroWidthSliderMapsEveryValueToItsLeftEdgeAndAnEmptyRangeToTheMiddle)
{
    // The inset of 13 on each side uses up the whole width of 26, which leaves a slider rectangle
    // of width 0 at x = 13.
    slider->setSize (26, 60);
    for (const double v : { 0.0, 100.0, 274.0 })
        EXPECT_EQ (slider->valueToX (v), 13.0f) << v;

    slider->setSize (300, 60);
    slider->range = { 5.0, 5.0 };
    // With equal ends there is no proportion to compute, so the middle of the rectangle is used:
    // 13 + 274 / 2 = 150.
    EXPECT_EQ (slider->valueToX (5.0), 150.0f);
    press (*slider, juce::Point<float> (150, 37));
    // A range without extent gives a drag nothing to change, so the press starts none and no
    // events are sent.
    EXPECT_FALSE (slider->isDraggingNow());
    release (*slider, juce::Point<float> (150, 37));
    EXPECT_EQ (log.events.size(), 0);
}

TEST_F (TwoValueSliderTest, DisabledSliderIgnoresDragsAndWheel)
{
    slider->setEnabled (false);
    press (*slider, at (50));
    drag (*slider, at (120));
    release (*slider, at (120));
    wheel (*slider, 1.0f, juce::Point<float> (113, 37));
    expectValues (50, 150, "disabled");
    // Not even a start and end pair may be sent, since a listener would take it for a gesture.
    EXPECT_EQ (log.events.size(), 0);
}

TEST_F (TwoValueSliderTest, PaintsTrackAndBarAndDimsWithItsPanel)
{
    auto image = snapshot (*slider, "TwoValueSlider_rest");
    // x = 113 is the value 100, in the middle of the bar and clear of both thumbs.
    const auto accent = image.getPixelAt (113, 37);
    EXPECT_GT (accent.getRed(), 200);
    EXPECT_GT (accent.getGreen(), 150);
    EXPECT_LT (accent.getBlue(), 80);
    // Pixels in the track's own colour come from the parts outside the two thumbs, which the bar
    // does not cover.
    EXPECT_GT (countPixelsNear (image, ThemePalette::controlBackground, 20), 200);

    slider->setFadeAmount (1.0f);
    image = snapshot (*slider, "TwoValueSlider_faded");
    // At full fade the bar takes on the muted colour. Comparing red is enough to tell them apart
    // if the two colours differ in that channel.
    EXPECT_LT (std::abs (image.getPixelAt (113, 37).getRed() - ThemePalette::mutedB.getRed()), 20);
    // The fade also has to reach the thumbs, which are components of their own with their own ring
    // colour.
    EXPECT_EQ (slider->getMinThumb().ringColour, ThemePalette::mutedB);
}
} // namespace
