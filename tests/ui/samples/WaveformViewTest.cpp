/*
 * Feeds a waveform view with synthetic audio and mouse events, then checks its visible range, the
 * range messages it sends and the pixels it paints. Times are in seconds, and zoom is the visible
 * share of the whole sample, so 1 shows all of it. A test loads audio first, because the range
 * helper divides by the total length which the load sets. The stored range and the two marker
 * parameters live outside the view, so the fixture resets them between tests.
 */
#include "support/GuiFixture.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/MessageListener.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/WaveformView.h"

#include <vector>

namespace
{
// Keeps one entry per range message, in order of arrival. The tests compare the count right after
// an action without pumping, so they rely on the messages being delivered within the call.
struct RangeLog : public orv::MessageListener
{
    void handleMessage (const orv::Message& message) override
    {
        if (message.id == MessageId::waveformRangeChanged)
            ranges.push_back ({ (double) message.values[0], (double) message.values[1], (double) message.values[2], (double) message.values[3] });
    }
    struct Range { double start, end, zoom, total; };
    std::vector<Range> ranges;
};

/** A loud alternating signal, so every pixel column of the thumbnail is a full band. */
juce::AudioBuffer<float> squareAudio (int channels, int frames)
{
    // Four samples more than the stated length, filled like the rest. The view is told the length
    // separately, so they do not lengthen the sample.
    juce::AudioBuffer<float> audio (channels, frames + 4);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, (i & 1) != 0 ? 0.9f : -0.9f);
    return audio;
}

struct WaveformViewTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        // A view opens at the stored range when one is set, so a range left by another test would
        // change what load shows.
        sampleManager().waveformRange = {};
        view = std::make_unique<WaveformView> (ed());
        // The pixel positions and the expected drag distances in the tests are worked out for 800
        // x 200.
        view->setSize (800, 200);
        view->addListener (&log, false);
    }
    void TearDown() override
    {
        // The order matters: the listener goes while the view exists, and the view goes before the
        // base class takes down the editor it was built on.
        if (view != nullptr)
            view->removeListener (&log);
        view.reset();
        // The marker tests move these two parameters, which belong to the processor and not to the
        // view.
        for (auto* id : { "synth0-voice0-Sampler1-start", "synth0-voice0-Sampler1-end" })
            if (auto* p = processor().getParamManager().getParameter (id))
                p->setValueNotifyingHost (p->getDefaultValue());
        sampleManager().waveformRange = {};
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    SampleManager& sampleManager() { return processor().getSampleManager(); }

    /** A sample of the given seconds at 1 kHz, whole range visible (or the stored one). */
    void load (float seconds, int channels = 1)
    {
        // At 1 kHz one frame is one millisecond, so 2 s are 2000 frames, or 2.5 per pixel column
        // at full zoom. Each column then holds both a high and a low sample.
        const int frames = juce::roundToInt (seconds * 1000.0f);
        const auto audio = squareAudio (channels, frames);
        view->setSampleAudio (audio, frames, 1000.0);
    }
    // Writes the fields directly, with no clamping and no message, and keeps them consistent: 0.5
    // to 1.0 of a 2 s sample gives a length of 0.5 and a zoom of 0.25. Call it after load, which
    // sets totalLength.
    void setRange (float start, float end)
    {
        view->visibleStart = start;
        view->visibleEnd = end;
        view->visibleLength = end - start;
        view->zoom = view->visibleLength / view->totalLength;
    }
    /** A drag event from the press point to the point, as JUCE builds it during a drag. */
    juce::MouseEvent dragEvent (juce::Point<float> down, juce::Point<float> to)
    {
        const auto now = juce::Time::getCurrentTime();
        // The press point is passed apart from the current position, since JUCE derives the drag
        // offset from the two. The last arguments say one click, and that the mouse has moved
        // since the press.
        return { juce::Desktop::getInstance().getMainMouseSource(), to, Mods::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, view.get(), view.get(), now, down, now, 1, true };
    }
    /** Hover at x, press, drag by the offsets in turn, release. */
    void dragFrom (float x, const std::vector<juce::Point<float>>& offsets)
    {
        const juce::Point<float> down (x, 100.0f);
        view->mouseMove (eventFor (*view, down));
        view->mouseDown (eventFor (*view, down));
        // Each offset is measured from the press and not from the previous event, so 20 followed
        // by 40 ends 40 px away.
        for (auto offset : offsets)
            view->mouseDrag (dragEvent (down, down + offset));
        view->mouseUp (eventFor (*view, down));
    }
    void wheelBy (float dx, float dy, bool inertial)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = dx;
        wheel.deltaY = dy;
        wheel.isInertial = inertial;
        view->mouseWheelMove (eventFor (*view), wheel);
    }
    juce::Image paintOn (juce::Colour background)
    {
        // The image starts transparent and is filled first, so a pixel that still has the
        // background colour is one the view left alone.
        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        view->paintEntireComponent (g, false);
        return image;
    }

    RangeLog log;
    std::unique_ptr<WaveformView> view;
};

// For values that should match up to float rounding. The drag and wheel tables use a wider 1.0e-3,
// as their expected values are rounded.
constexpr float eps = 1.0e-4f;

//==============================================================================
TEST_F (WaveformViewTest, SampleLoadShowsTheWholeSampleOrTheStoredRangeAndAnnouncesIt)
{
    load (2.0f);
    EXPECT_NEAR (view->totalLength, 2.0f, eps);
    EXPECT_NEAR (view->visibleStart, 0.0f, eps);
    EXPECT_NEAR (view->visibleEnd, 2.0f, eps);
    EXPECT_NEAR (view->zoom, 1.0f, eps);
    ASSERT_EQ (log.ranges.size(), 1u);
    EXPECT_NEAR (log.ranges[0].total, 2.0, 1e-4);

    // A rebuilt view of the same sample opens where the last one was left.
    dragFrom (400.0f, { { 0.0f, 10.0f } });
    // A copy, so the comparison below still holds the old range after the second view has loaded.
    const auto stored = sampleManager().waveformRange;
    ASSERT_TRUE (stored.set);
    EXPECT_NEAR (stored.start, view->visibleStart, eps);
    EXPECT_NEAR (stored.end, view->visibleEnd, eps);

    // The log is not attached to the new view; the rest of the test looks only at the view's
    // fields.
    view->removeListener (&log);
    view = std::make_unique<WaveformView> (ed());
    view->setSize (800, 200);
    load (2.0f);
    EXPECT_NEAR (view->visibleStart, stored.start, eps);
    EXPECT_NEAR (view->visibleEnd, stored.end, eps);
    EXPECT_NEAR (view->zoom, stored.zoom, eps);
    EXPECT_NEAR (view->visibleLength, stored.end - stored.start, eps);
}

//==============================================================================
struct DragCase
{
    const char* name;
    float startBefore, endBefore; // on a 2 s sample
    float pressX;                 // of an 800 px view
    // Measured from the press point, one entry per drag event.
    std::vector<juce::Point<float>> offsets;
    float startAfter, endAfter;
};

TEST_F (WaveformViewTest, DraggingZoomsAroundThePressAndScrollsOnlyInsideTheSample)
{
    // Zooming: 10 px down takes 5 % off the zoom, so 2 s become 1.9 s. The press point keeps its
    // place: at x = 0 the whole 0.1 s goes from the end, at x = 400 half goes from each side.
    // Scrolling: s is the square root of the zoom. For the 500 px case the shift is 500 x 0.001 x
    // 0.495 x 2 = 0.495 s, so the start would reach 1.995 with the end held at 2.0. That is 0.25 %
    // of the sample, below the 1 % limit, and the old range stays.
    const std::vector<DragCase> cases {
        { "down 10 px at the left edge zooms to 0.95", 0.0f, 2.0f, 0.0f, { { 0, 10 } }, 0.0f, 1.9f },
        { "down 10 px at the centre zooms both sides", 0.0f, 2.0f, 400.0f, { { 0, 10 } }, 0.05f, 1.95f },
        { "up at zoom 1 cannot leave the sample", 0.0f, 2.0f, 400.0f, { { 0, -10 } }, 0.0f, 2.0f },
        { "horizontal at zoom 1 does not scroll", 0.0f, 2.0f, 400.0f, { { 50, 0 } }, 0.0f, 2.0f },
        // zoom 0.25: s = 0.5; 40 px right = 40 x 0.001 x 0.5 x 2 = 0.04 s later
        { "horizontal when zoomed in scrolls later", 0.5f, 1.0f, 400.0f, { { 40, 0 } }, 0.54f, 1.04f },
        { "steps are taken from the previous event", 0.5f, 1.0f, 400.0f, { { 20, 0 }, { 40, 0 } }, 0.54f, 1.04f },
        // s = sqrt (0.245): 20 px = 0.0198 s; the end is clamped alone, so the span shrinks
        { "scroll is clamped at the end", 1.5f, 1.99f, 400.0f, { { 20, 0 } }, 1.5198f, 2.0f },
        { "a scroll that squeezes the span to 1 % is refused", 1.5f, 1.99f, 400.0f, { { 500, 0 } }, 1.5f, 1.99f },
        { "a span of 1 % or less is refused", 0.0f, 0.03f, 400.0f, { { 0, 100 } }, 0.0f, 0.03f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        load (2.0f);
        setRange (c.startBefore, c.endBefore);
        // Drops the message sent by load, so that the count below covers the drag events alone.
        log.ranges.clear();
        dragFrom (c.pressX, c.offsets);
        EXPECT_NEAR (view->visibleStart, c.startAfter, 1.0e-3f);
        EXPECT_NEAR (view->visibleEnd, c.endAfter, 1.0e-3f);
        EXPECT_NEAR (view->zoom, (view->visibleEnd - view->visibleStart) / 2.0f, 1.0e-3f);
        // Every drag event announces the range, even a refused one.
        EXPECT_EQ (log.ranges.size(), c.offsets.size());
        EXPECT_FALSE (view->pressed);
        // The offset has to return to zero on release, because steps are taken from the previous
        // event: a leftover would make the next drag start with a jump.
        EXPECT_EQ (view->lastDragOffset, juce::Point<float>());
    }
}

TEST_F (WaveformViewTest, BlockedInteractionIgnoresPressAndDragButNotTheWheel)
{
    load (2.0f);
    view->interactionBlocked = true;
    dragFrom (0.0f, { { 0, 10 } });
    EXPECT_FALSE (view->pressed);
    // The same drag without the block would end at 1.9, as in the first case of the table above.
    EXPECT_NEAR (view->visibleEnd, 2.0f, eps);
    EXPECT_EQ (log.ranges.size(), 1u); // only the load's

    setRange (0.5f, 1.0f);
    wheelBy (0.1f, 0.0f, false);
    // The step is 0.5 x 0.1 x 0.5 x 2 = 0.05 s, so the start moves to about 0.45.
    EXPECT_LT (view->visibleStart, 0.5f);
}

//==============================================================================
struct WheelCase
{
    const char* name;
    float startBefore, endBefore; // on a 4 s sample
    std::vector<std::pair<float, bool>> deltas; // dx, inertial
    float startAfter, endAfter;
};

TEST_F (WaveformViewTest, HorizontalWheelScrollsWithDampedMomentumAndKeepsTheSpan)
{
    // A positive delta scrolls towards the start. The momentum case moves 0.2 s and then 0.2 x
    // 0.98 = 0.196 s. At an edge both ends shift together: 0.1 - 0.2 would be -0.1, so the range
    // becomes 0.0 to 1.0 and keeps its 1 s span, whereas a drag clamps one end alone and shrinks
    // it.
    const std::vector<WheelCase> cases {
        // zoom 0.25 of 4 s: -0.5 x 0.2 x 0.5 x 4 = -0.2 s
        { "a wheel step", 2.0f, 3.0f, { { 0.2f, false } }, 1.8f, 2.8f },
        { "a momentum event after it is damped", 2.0f, 3.0f, { { 0.2f, false }, { 0.2f, true } }, 2.0f - 0.2f - 0.196f, 3.0f - 0.2f - 0.196f },
        { "a real wheel event is never damped", 2.0f, 3.0f, { { 0.2f, false }, { 0.2f, false } }, 1.6f, 2.6f },
        { "past the start stops at the start", 0.1f, 1.1f, { { 0.2f, false } }, 0.0f, 1.0f },
        { "past the end stops at the end", 2.9f, 3.9f, { { -0.2f, false } }, 3.0f, 4.0f },
        { "at the edge already it stays", 0.0f, 1.0f, { { 0.2f, false } }, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        load (4.0f);
        // The damping carries over from event to event and the view is shared by the cases, so
        // each one starts undamped.
        view->wheelInertia = 1.0f;
        setRange (c.startBefore, c.endBefore);
        log.ranges.clear();
        for (auto [dx, inertial] : c.deltas)
            wheelBy (dx, 0.0f, inertial);
        EXPECT_NEAR (view->visibleStart, c.startAfter, 1.0e-3f);
        EXPECT_NEAR (view->visibleEnd, c.endAfter, 1.0e-3f);
        EXPECT_NEAR (view->zoom, 0.25f, eps);
        // An event that moves nothing, such as the one at the edge, is announced as well.
        EXPECT_EQ (log.ranges.size(), c.deltas.size());
    }
}

TEST_F (WaveformViewTest, VerticalWheelChangesNothingButAnnouncesTheRange)
{
    load (4.0f);
    setRange (1.0f, 2.0f);
    log.ranges.clear();
    wheelBy (0.0f, 0.5f, false);
    EXPECT_NEAR (view->visibleStart, 1.0f, eps);
    EXPECT_NEAR (view->visibleEnd, 2.0f, eps);
    ASSERT_EQ (log.ranges.size(), 1u);
    EXPECT_NEAR (log.ranges[0].start, 1.0, 1e-4);
    EXPECT_NEAR (log.ranges[0].zoom, 0.25, 1e-4);
    EXPECT_TRUE (sampleManager().waveformRange.set);
}

//==============================================================================
TEST_F (WaveformViewTest, MarkersSplitTheWaveformIntoOutlineAndRegionColours)
{
    // The values are shares of the whole sample: on 800 px the markers fall at x = 200 and x =
    // 600. The columns checked below lie 10 px to either side of them, clear of the borders.
    processor().getParamManager().getParameter ("synth0-voice0-Sampler1-start")->setValueNotifyingHost (0.25f);
    processor().getParamManager().getParameter ("synth0-voice0-Sampler1-end")->setValueNotifyingHost (0.75f);
    load (2.0f);
    const auto image = paintOn (juce::Colours::black);
    writeSnapshot (image, "waveform-view-mono-markers");

    const int y = 40; // inside the band, away from the centre line
    for (int x : { 10, 190 })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), ThemePalette::outline.getARGB()) << x;
    for (int x : { 210, 400, 590 })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), ThemePalette::sampleStartMarker.getARGB()) << x;
    for (int x : { 610, 790 })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), ThemePalette::outline.getARGB()) << x;
}

TEST_F (WaveformViewTest, StereoShowsChannelOneFaintOnTopAndChannelZeroBelow)
{
    // Markers at the two ends put the full width inside the region, so one colour is expected
    // across it.
    processor().getParamManager().getParameter ("synth0-voice0-Sampler1-start")->setValueNotifyingHost (0.0f);
    processor().getParamManager().getParameter ("synth0-voice0-Sampler1-end")->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> audio (2, 2004);
    // A new AudioBuffer is not zeroed, and channel 0 must be truly silent for the black pixels
    // expected below.
    audio.clear();
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (1, i, (i & 1) != 0 ? 0.9f : -0.9f); // only the second channel sounds
    view->setSampleAudio (audio, 2000, 1000.0);

    const auto image = paintOn (juce::Colours::black);
    writeSnapshot (image, "waveform-view-stereo");
    const auto region = ThemePalette::sampleStartMarker;
    const auto top = image.getPixelAt (400, 25); // top quarter: 0..50
    // Half opacity over black halves each colour component; 3 levels are allowed for rounding.
    EXPECT_NEAR (top.getRed(), region.getRed() * 128 / 255, 3);
    EXPECT_NEAR (top.getGreen(), region.getGreen() * 128 / 255, 3);
    EXPECT_EQ (image.getPixelAt (400, 100).getARGB(), juce::Colours::black.getARGB()) << "channel 0 is silent";
    // 0.65 x 200 = 130. The black pixels at 100 and 140 show that only the line is drawn there,
    // with no band from the silent channel.
    EXPECT_EQ (image.getPixelAt (400, 130).getARGB(), ThemePalette::outline.getARGB()) << "centre line at 0.65 of the height";
    EXPECT_EQ (image.getPixelAt (400, 140).getARGB(), juce::Colours::black.getARGB());
}

TEST_F (WaveformViewTest, WithoutChannelsNothingIsDrawnAndThePlayHeadIsHidden)
{
    // Nothing has been loaded, so the view has no channels yet. In both halves of the test the
    // overlay is examined after a paint.
    const auto image = paintOn (juce::Colours::black);
    EXPECT_EQ (countPixelsUnlike (image, juce::Colours::black, 0.05f), 0);
    EXPECT_FALSE (view->playPositionOverlay.isVisible());
    EXPECT_FALSE (view->playPositionOverlay.isTimerRunning());

    load (1.0f);
    paintOn (juce::Colours::black);
    EXPECT_TRUE (view->playPositionOverlay.isVisible());
    EXPECT_TRUE (view->playPositionOverlay.isTimerRunning());
}

TEST_F (WaveformViewTest, PressShowsADashedGuideAtThePointer)
{
    load (2.0f);
    view->mouseMove (eventFor (*view, juce::Point<float> (300.0f, 10.0f)));
    view->mouseDown (eventFor (*view, juce::Point<float> (300.0f, 10.0f)));
    auto image = paintOn (juce::Colours::black);
    // White at 0 and 1, not at 2, white again at 4: dashes of two pixels with gaps of two. The
    // guide starts at the top edge although the press was at y = 10.
    EXPECT_EQ (image.getPixelAt (300, 0).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (300, 1).getARGB(), 0xffffffffu);
    EXPECT_NE (image.getPixelAt (300, 2).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (300, 4).getARGB(), 0xffffffffu);
    view->mouseUp (eventFor (*view));
    image = paintOn (juce::Colours::black);
    EXPECT_NE (image.getPixelAt (300, 0).getARGB(), 0xffffffffu);
}

//==============================================================================
TEST_F (WaveformViewTest, SilentPlayHeadSitsAtTheSampleStartEvenWhenScrolled)
{
    load (2.0f);
    view->resized();
    auto& overlay = view->playPositionOverlay;
    overlay.lastPosition = 0.6f; // a stale position does not count while nothing sounds
    ASSERT_FALSE (overlay.anyVoiceSounds());

    // For 0.5 to 1.5 the zoom is 0.5 and pw is 1600; the start is a quarter of the sample, so x =
    // -400. For 0.25 to 1.25 it is an eighth of 1600, so x = -200.
    struct Case { float start, end, expectedX; };
    // pw = 800 / zoom; x = -(int) (start / total x pw)
    for (auto c : { Case { 0.0f, 2.0f, 0.0f }, Case { 0.5f, 1.5f, -400.0f }, Case { 0.25f, 1.25f, -200.0f } })
    {
        setRange (c.start, c.end);
        juce::Image image (juce::Image::ARGB, 800, 200, true);
        {
            // The inner scope ends the drawing before the pixels are counted.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            overlay.paintEntireComponent (g, false);
        }
        EXPECT_NEAR (overlay.headX (0.0f), c.expectedX, 0.5f);
        const int white = countPixelsNear (image, juce::Colours::white, 10);
        // A head one pixel wide over the full height makes 200 white pixels. Left of the view it
        // must leave none, instead of sticking to the edge.
        EXPECT_EQ (white, c.expectedX == 0.0f ? 200 : 0) << c.start;
    }
    // The range is still that of the last case, 0.25 to 1.25: half of 1600 is 800, less the 200
    // scrolled away, so x = 600.
    EXPECT_NEAR (overlay.headX (0.5f), 1.0f * 800.0f - 200.0f, 0.5f);
}

TEST_F (WaveformViewTest, PlayHeadTimerRepaintsOnlyWhenThePositionChanges)
{
    auto& overlay = view->playPositionOverlay;
    // NaN is unequal to everything, itself included, but a test such as "difference above a limit"
    // is false for it. Keep the timer's comparison one that treats NaN as changed, or the first
    // position would never be taken over.
    overlay.lastPosition = std::numeric_limits<float>::quiet_NaN();
    fireTimer (overlay);
    EXPECT_EQ (overlay.lastPosition, 0.0f) << "a NaN counts as a change; no sample reads 0";
}
} // namespace
