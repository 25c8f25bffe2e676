/*
 * Exercises the XY pad through simulated mouse input, parameter changes and rendered images. A
 * typical test builds a pad, notes where its thumb is, sends events to it and compares the
 * parameters, the popups or a GestureLog with the expected result. Influence runs both ways: a
 * drag writes values inside a gesture, while a value set from outside moves the thumb once
 * messages have been pumped. The fixture starts both parameters at 0.5 and puts them back to their
 * defaults after its pad is destroyed.
 */
#include "support/AllocationCounter.h"
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "support/PaintCounting.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/XYParamControl.h"
#include "ui/main/MainWindow.h"

#include <cmath>
#include <thread>

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };
const juce::String resID { "synth0-voice0-AnalogFilter1-res" };

using rumblix::test::GestureLog;

struct XYParamControlTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor().getParamManager().getParameter (id); }

    static void set (juce::RangedAudioParameter& p, float v)
    {
        // The write sits inside a gesture of its own, so tests create their GestureLog after
        // calling this, or the setup would show up in the log.
        p.beginChangeGesture();
        p.setValueNotifyingHost (v);
        p.endChangeGesture();
    }

    /** A pad in the main window (so its popups have their parent), 200 x 100 at (100, 300). */
    XYParamControl& make (bool twoAxis, bool arrows = true, juce::String name = "Sub")
    {
        // The new pad is built before the assignment destroys the old one. A reference returned by
        // an earlier call dangles after that, which is why loops fetch a new one on each pass. The
        // one-axis pad is bound to the vertical parameter only.
        pad = twoAxis ? std::make_unique<XYParamControl> (ed(), cutoffID, resID, name)
                      : std::make_unique<XYParamControl> (ed(), resID, name);
        if (arrows)
            pad->enableArrowIcons();
        ed().getMainWindow().addAndMakeVisible (*pad);
        pad->setBounds (100, 300, 200, 100);
        return *pad;
    }

    void SetUp() override
    {
        set (param (cutoffID), 0.5f);
        set (param (resID), 0.5f);
    }

    void TearDown() override
    {
        // The pad goes first, so the resets below cannot reach it.
        pad.reset();
        for (auto* id : { &cutoffID, &resID })
            set (param (*id), param (*id).getDefaultValue());
        GuiFixture::TearDown();
    }

    // Expected thumb width: the name's width in the body font, rounded up, plus 42 pixels with
    // arrows or 26 without. A name 20.3 pixels wide gives 21 + 42 = 63 with arrows.
    static float thumbWidthFor (const juce::String& name, bool arrows)
    {
        return std::ceil (orv::LookAndFeel::getFont (orv::LookAndFeel::body).getStringWidthFloat (name))
               + (arrows ? 42.0f : 26.0f);
    }

    /** True when the log holds exactly one begin ... end pair around its values. */
    static bool onePair (const GestureLog& log)
    {
        // The first test anchors "begin" at the start. The size check, 9 being the length of
        // "begin end", keeps the later subtraction of 3 from wrapping round on a short log. The
        // last two tests rule out a second pair: "begin value value end" passes, but "begin value
        // end begin value end" fails because another "begin" is found after position 0.
        const auto e = log.events();
        return e.rfind ("begin", 0) == 0 && e.size() >= 9 && e.substr (e.size() - 3) == "end"
               && e.find ("begin", 1) == std::string::npos && e.find ("end") == e.size() - 3;
    }

    std::unique_ptr<XYParamControl> pad;
};
} // namespace

TEST_F (XYParamControlTest, ThumbSizeAndCentreRangeFollowTheNameArrowsAndPad)
{
    const struct
    {
        bool twoAxis, arrows;
        const char* name;
        int w, h;
    } cases[] = { { false, true, "Sub", 200, 100 },  { true, true, "Sub", 200, 100 },   { true, false, "Sub", 200, 100 },
                  { true, true, "Drive amount", 300, 60 }, { true, true, "Sub", 30, 10 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.w) + "x" + juce::String (c.h));
        auto& p = make (c.twoAxis, c.arrows, c.name);
        p.setSize (c.w, c.h);

        const auto tw = thumbWidthFor (c.name, c.arrows);
        EXPECT_FLOAT_EQ (p.getThumbBounds().getWidth(), tw);
        EXPECT_FLOAT_EQ (p.getThumbBounds().getHeight(), 21.0f);
        // The thumb is 21 pixels high and stays 2 pixels inside the pad, so its centre starts at 2
        // + 10.5 = 12.5.
        EXPECT_FLOAT_EQ (p.getCentreRangeY().getStart(), 12.5f);
        // A height of 100 gives an end of 87.5. A height of 10 would give -2.5, so the range
        // shrinks to the single point 12.5 instead of running backwards. The horizontal range does
        // the same when the pad is narrower than the thumb.
        EXPECT_FLOAT_EQ (p.getCentreRangeY().getEnd(), juce::jmax (12.5f, (float) c.h - 12.5f));
        EXPECT_FLOAT_EQ (p.getCentreRangeX().getStart(), 2.0f + tw / 2.0f);
        EXPECT_FLOAT_EQ (p.getCentreRangeX().getEnd(), juce::jmax (2.0f + tw / 2.0f, (float) c.w - 2.0f - tw / 2.0f));
        // A range of length zero must not turn the thumb position into NaN or infinity.
        EXPECT_TRUE (std::isfinite (p.getThumbBounds().getCentreX()));
    }
}

TEST_F (XYParamControlTest, ThumbCentreRunsFromTheTopAtMaximumToTheBottomAtMinimum)
{
    auto& p = make (true);
    // Each row holds the vertical value, the horizontal value and the expected centre height in
    // pixels. The vertical axis is turned round: on a pad 100 high, value v lands at 87.5 - 75 v,
    // so 1 gives 12.5, 0.5 gives 50 and 0 gives 87.5.
    for (auto [value, cx, cy] : { std::tuple { 1.0f, 1.0f, 12.5f }, { 0.0f, 0.0f, 87.5f }, { 0.5f, 0.5f, 50.0f } })
    {
        set (param (resID), value);
        set (param (cutoffID), cx);
        pump (10);
        const auto range = p.getCentreRangeX();
        EXPECT_NEAR (p.getThumbBounds().getCentreY(), cy, 1.0e-3f) << value;
        EXPECT_NEAR (p.getThumbBounds().getCentreX(), range.getStart() + cx * range.getLength(), 1.0e-2f) << value;
    }
}

TEST_F (XYParamControlTest, DragChangesBothParametersEachInOneGestureAndClampsAtTheEnds)
{
    auto& p = make (true);
    GestureLog xLog (&param (cutoffID)), yLog (&param (resID));

    // With both values at 0.5 the thumb is centred on the pad, at (100, 50).
    const auto start = p.getThumbBounds().getCentre();
    press (p, start);
    drag (p, start + juce::Point<float> (20.0f, -10.0f));
    drag (p, { 500.0f, -300.0f }); // far outside the pad, up and right
    release (p, juce::Point<float> (500.0f, -300.0f));

    // Two moves were sent, yet each parameter must see one gesture that lasts from press to
    // release.
    EXPECT_TRUE (onePair (xLog)) << xLog.events();
    EXPECT_TRUE (onePair (yLog)) << yLog.events();
    EXPECT_NEAR (param (cutoffID).getValue(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (param (resID).getValue(), 1.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (p.getThumbBounds().getCentreY(), 12.5f);
    EXPECT_FALSE (p.isDragging());

    // A press outside the thumb does not drag.
    xLog.clear();
    yLog.clear();
    // The thumb now rests in the top right corner, from y = 2 to y = 23, so a press at y = 95
    // misses it although x is near.
    press (p, juce::Point<float> (190.0f, 95.0f));
    drag (p, { 10.0f, 90.0f });
    release (p, juce::Point<float> (10.0f, 90.0f));
    EXPECT_EQ (xLog.events() + yLog.events(), "");
}

TEST_F (XYParamControlTest, OneAxisPadKeepsTheThumbCentredAndDrawsOnlyTheUpDownArrow)
{
    auto& p = make (false);
    EXPECT_EQ (p.getLeftRightArrow(), nullptr);
    EXPECT_NE (p.getUpDownArrow(), nullptr);
    GestureLog yLog (&param (resID));

    const auto start = p.getThumbBounds().getCentre();
    // Without a horizontal parameter the thumb stays at half the pad's width: 100 here, and 150
    // after the pad is widened to 300 below.
    EXPECT_FLOAT_EQ (start.x, 100.0f);
    press (p, start);
    drag (p, { 10.0f, 200.0f });
    release (p, juce::Point<float> (10.0f, 200.0f));
    EXPECT_FLOAT_EQ (p.getThumbBounds().getCentreX(), 100.0f);
    EXPECT_NEAR (param (resID).getValue(), 0.0f, 1.0e-4f);
    EXPECT_TRUE (onePair (yLog)) << yLog.events();

    wheel (p, 1.0f, {}, {}, 1.0f);
    EXPECT_FLOAT_EQ (p.getThumbBounds().getCentreX(), 100.0f);
    p.setSize (300, 80);
    EXPECT_FLOAT_EQ (p.getThumbBounds().getCentreX(), 150.0f);
}

TEST_F (XYParamControlTest, AltPressAndDoubleClickResetBothParametersAsOneGestureEach)
{
    auto& p = make (true);
    auto& x = param (cutoffID);
    auto& y = param (resID);

    for (int way = 0; way < 2; ++way)
    {
        SCOPED_TRACE (way == 0 ? "Alt-press" : "double-click");
        set (x, 0.9f);
        set (y, 0.1f);
        // The thumb has to reach its new place before its centre is read for the press.
        pump (10);
        GestureLog xLog (&x), yLog (&y);
        const auto thumb = p.getThumbBounds().getCentre();
        if (way == 0)
        {
            // The drag after an Alt-press does nothing until the button is released.
            press (p, thumb, Mods::altModifier);
            drag (p, thumb + juce::Point<float> (-60.0f, 40.0f), Mods::altModifier);
            release (p, thumb + juce::Point<float> (-60.0f, 40.0f), Mods::altModifier);
        }
        else
        {
            // At a vertical value of 0.1 the thumb is centred at y = 80, so this point is outside
            // it: a double-click resets from there too, while the Alt-press is made on the thumb.
            doubleClick (p, juce::Point<float> (5.0f, 5.0f));
        }
        EXPECT_NEAR (x.getValue(), x.getDefaultValue(), 1.0e-5f);
        EXPECT_NEAR (y.getValue(), y.getDefaultValue(), 1.0e-5f);
        // One value event only: the reset writes once, and the drag that follows the Alt-press
        // adds nothing.
        EXPECT_EQ (xLog.events(), "begin value end");
        EXPECT_EQ (yLog.events(), "begin value end");
    }
}

TEST_F (XYParamControlTest, WheelStepIsOneGestureAndARepeatedTimeStampMovesOnce)
{
    auto& p = make (true);
    auto& y = param (resID);
    GestureLog yLog (&y);

    wheel (p, 0.5f);
    EXPECT_EQ (yLog.events(), "begin value end");
    const auto afterOne = y.getValue();
    // A step is the wheel's delta times 0.17, so a delta of 0.5 takes the value from 0.5 to 0.585.
    EXPECT_NEAR (afterOne, 0.5f + 0.5f * 0.17f, 1.0e-3f);

    // Two events with one time stamp.
    const auto event = eventFor (p);
    juce::MouseWheelDetails details {};
    details.deltaY = 0.5f;
    p.mouseWheelMove (event, details);
    p.mouseWheelMove (event, details);
    EXPECT_NEAR (y.getValue(), afterOne + 0.5f * 0.17f, 1.0e-3f);

    // The reversed flag turns the vertical direction round.
    details.isReversed = true;
    juce::Thread::sleep (5); // a later time stamp
    p.mouseWheelMove (eventFor (p), details);
    // The same positive delta now lowers the value by 0.085, back to 0.585.
    EXPECT_NEAR (y.getValue(), afterOne, 1.0e-3f);
}

TEST_F (XYParamControlTest, RightButtonDragWritesNothing)
{
    auto& p = make (true);
    GestureLog xLog (&param (cutoffID)), yLog (&param (resID));
    const auto thumb = p.getThumbBounds().getCentre();
    press (p, thumb, {}, Mods::rightButtonModifier);
    drag (p, thumb + juce::Point<float> (50.0f, 30.0f), {}, Mods::rightButtonModifier);
    release (p, thumb + juce::Point<float> (50.0f, 30.0f));
    // Empty logs mean that not even a gesture without a value was started.
    EXPECT_EQ (xLog.events() + yLog.events(), "");
    EXPECT_FLOAT_EQ (param (resID).getValue(), 0.5f);
}

TEST_F (XYParamControlTest, HostChangeOnAnotherThreadMovesTheThumbAndPopupsWithoutWritingBack)
{
    auto& p = make (true);
    auto& y = param (resID);
    GestureLog xLog (&param (cutoffID)), yLog (&y);

    // The write happens off the message thread, and the join makes sure it is over before anything
    // is checked.
    std::thread host ([&] { y.setValueNotifyingHost (1.0f); });
    host.join();
    // Drops what the host's own write logged, so an entry found at the end would have been written
    // in answer to it.
    yLog.clear();

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (p.getThumbBounds().getCentreY() - 12.5f) < 1.0e-3f; }, 2000));
    pump (30);
    // The last row of the list belongs to the vertical parameter. It and the value popup must both
    // show the new text although neither popup was opened.
    EXPECT_EQ (p.getParamList().getRows().back()->getValueLabel().getText(), y.getCurrentValueAsText());
    EXPECT_EQ (p.getValuePopup().getValueLabel().getText(), y.getCurrentValueAsText());
    EXPECT_EQ (xLog.events() + yLog.events(), "");
}

TEST_F (XYParamControlTest, MissingParameterLeavesThePadDisabledEmptyAndInert)
{
    for (auto twoAxis : { false, true })
    {
        SCOPED_TRACE (twoAxis);
        // In the two-axis case only the horizontal ID is unknown. The vertical parameter exists,
        // yet the whole pad, with both rows of its list, must be disabled.
        pad = twoAxis ? std::make_unique<XYParamControl> (ed(), "noSuchParameter", resID, "Sub")
                      : std::make_unique<XYParamControl> (ed(), "noSuchParameter", "Sub");
        pad->enableArrowIcons();
        ed().getMainWindow().addAndMakeVisible (*pad);
        pad->setBounds (100, 300, 200, 100);
        GestureLog yLog (&param (resID));

        EXPECT_FALSE (pad->isEnabled());
        EXPECT_EQ (pad->getValuePopup().getValueLabel().getText(), "");
        EXPECT_FALSE (pad->getValuePopup().getValueLabel().isEditableOnSingleClick());
        ASSERT_EQ (pad->getParamList().getRows().size(), twoAxis ? 2u : 1u);
        for (auto& row : pad->getParamList().getRows())
        {
            EXPECT_FALSE (row->isEnabled());
            EXPECT_EQ (row->getValueLabel().getText(), "");
            EXPECT_FALSE (row->getValueLabel().isEditableOnSingleClick());
        }

        // Even enabled again, nothing writes.
        pad->setEnabled (true);
        hover (*pad);
        doubleClick (*pad);
        wheel (*pad, 1.0f);
        press (*pad, pad->getThumbBounds().getCentre());
        drag (*pad, { 10.0f, 10.0f });
        release (*pad, juce::Point<float> (10.0f, 10.0f));
        exit (*pad);
        EXPECT_EQ (yLog.events(), "");
        // The pad still paints something, so a missing parameter does not leave a hole in the
        // window.
        EXPECT_GT (countPixelsUnlike (render (*pad), juce::Colours::transparentBlack, 0.1f), 0);
    }
}

TEST_F (XYParamControlTest, HoverShowsTheActivePopupAboveTheThumbOrBelowWhenTooHigh)
{
    // At 0.5 the list has to go below the thumb while the value popup still goes above it, so the
    // side depends on the popup as well as on the thumb's height.
    const struct
    {
        bool twoAxis;
        float res;
        bool above;
    } cases[] = { { true, 0.0f, true }, { true, 1.0f, false }, { true, 0.5f, false }, { false, 0.5f, true },
                  { false, 1.0f, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.twoAxis ? "list " : "value ") + juce::String (c.res));
        set (param (resID), c.res);
        auto& p = make (c.twoAxis);
        p.setShowValueLabel (! c.twoAxis);
        hover (p, juce::Point<float> (4.0f, 50.0f));

        auto& popup = p.getActivePopup();
        EXPECT_TRUE (popup.isPopupShowing());
        EXPECT_EQ (popup.getParentComponent(), &ed().getMainWindow());
        // The popup is a child of the main window, so the thumb has to be converted from the pad's
        // coordinates before the 12 pixel gap can be checked.
        const auto thumb = ed().getMainWindow().getLocalArea (&p, p.getThumbBounds().toNearestInt());
        if (c.above)
            EXPECT_EQ (popup.getBottom(), thumb.getY() - 12);
        else
            EXPECT_EQ (popup.getY(), thumb.getBottom() + 12);
        EXPECT_EQ (popup.getBounds().getCentreX(), thumb.getCentreX());

        // On to the popup (to type a value): it stays, and the pad stays active.
        hover (popup);
        // The popup's timer is fired by hand instead of waiting for it. With the pointer on the
        // popup it must leave the popup open; after the exit below, the same call must hide it.
        fireTimer (popup);
        EXPECT_TRUE (popup.isVisible());
        EXPECT_TRUE (p.isActive());

        exit (p);
        fireTimer (popup);
        EXPECT_FALSE (popup.isVisible());
    }
}

TEST_F (XYParamControlTest, CursorShowsTheThumbsDirectionsOverTheThumbOnly)
{
    for (auto twoAxis : { false, true })
    {
        auto& p = make (twoAxis);
        const auto thumb = p.getThumbBounds().getCentre();
        hover (p, thumb);
        EXPECT_EQ (p.getMouseCursor(), juce::MouseCursor (twoAxis ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                                                  : juce::MouseCursor::UpDownResizeCursor));
        hover (p, juce::Point<float> (3.0f, 3.0f));
        EXPECT_EQ (p.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }
}

TEST_F (XYParamControlTest, ThemedArrowsShowOnlyWhileThePadIsActive)
{
    // No other colour passed to the pad is this one, so counting pixels near it tells whether the
    // arrows were drawn.
    const auto arrow = juce::Colour (0xffff00ff);
    auto& p = make (true);
    p.setThemeColours (ThemePalette::accent, ThemePalette::innerPanelBackground, ThemePalette::textPrimary, arrow);
    EXPECT_EQ (p.getUpDownArrow()->getColour(), arrow);
    EXPECT_EQ (p.getLeftRightArrow()->getColour(), arrow);
    // The first theme colour also has to reach the value fields inside the list, where it colours
    // the caret.
    EXPECT_EQ (p.getParamList().getRows()[0]->getValueLabel().findColour (juce::CaretComponent::caretColourId),
               ThemePalette::accent);

    EXPECT_EQ (countPixelsNear (render (p, 2.0f), arrow, 60), 0);
    hover (p, juce::Point<float> (4.0f, 4.0f));
    EXPECT_TRUE (p.isActive());
    EXPECT_GT (countPixelsNear (render (p, 2.0f), arrow, 60), 40);
    exit (p);
    EXPECT_FALSE (p.isActive());
}

TEST_F (XYParamControlTest, GalleryAtRestHoveredDraggedDisabledAndThemed)
{
    set (param (resID), 0.3f);
    auto& p = make (true);
    // Room for five frames side by side, each a 200 x 100 pad drawn at twice its size, so frame n
    // starts at x = 400 n.
    juce::Image gallery (juce::Image::ARGB, 2 * 200 * 5, 2 * 100, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::panelBackground);
    // The pad is rendered at the moment of the call, so each frame shows the state set up just
    // before it and the order of the steps below matters.
    const auto add = [&] (int index) { g.drawImageAt (render (p, 2.0f), index * 400, 0); };

    add (0);
    hover (p, juce::Point<float> (4.0f, 4.0f));
    add (1);
    const auto thumb = p.getThumbBounds().getCentre();
    press (p, thumb);
    drag (p, thumb + juce::Point<float> (40.0f, -20.0f));
    add (2);
    release (p, thumb + juce::Point<float> (40.0f, -20.0f));
    exit (p);
    p.setEnabled (false);
    add (3);
    p.setEnabled (true);
    p.setGradient (ThemePalette::tectra.withAlpha (0.5f), ThemePalette::tectra.withAlpha (0.0f));
    p.setThemeColours (ThemePalette::tectra, ThemePalette::tectra, ThemePalette::windowBackground, ThemePalette::windowBackground);
    hover (p, juce::Point<float> (4.0f, 4.0f));
    add (4);
    writeSnapshot (gallery, "XYParamControl_gallery");

    auto& list = p.getParamList();
    // The hover before the last frame left the list open, and it has to be showing for its own
    // picture.
    ASSERT_TRUE (list.isPopupShowing());
    snapshot (list, "XYParamControl_paramList", 2.0f);
    EXPECT_GT (countPixelsNear (gallery, ThemePalette::white, 30), 100);
    EXPECT_GT (countPixelsNear (gallery, ThemePalette::tectra, 30), 100);
}

TEST_F (XYParamControlTest, ShownListWithAMacroBadgeOverThePadDoesNotKeepRepaintingIt)
{
    using CountingPad = rumblix::test::PaintCounting<XYParamControl>;

    processor().getMacroManager().assignParameterToMacro (resID, "macroA");
    // The lowest value puts the thumb at the bottom, so the list opens above it and, with its
    // badge, lies over the pad.
    set (param (resID), 0.0f);
    auto counting = std::make_unique<CountingPad> (ed(), cutoffID, resID, "Sub");
    // Taken before the move, since the fixture's pointer has the base type and gives no access to
    // the paint counter.
    auto& p = *counting;
    pad = std::move (counting);
    ed().getMainWindow().addAndMakeVisible (p);
    p.setBounds (100, 300, 200, 100);

    hover (p, juce::Point<float> (4.0f, 4.0f));
    auto& badge = p.getParamList().getRows()[1]->getBadge();
    ASSERT_TRUE (badge.isPopupShowing());
    ASSERT_TRUE (p.getBounds().intersects (badge.getParentComponent()->getBounds()));
    // Once the fades are over, nothing should paint the pad again.
    pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
    pump (50);
    // Paints from the hover and the fades do not count; only those in the next 300 ms do.
    p.paints = 0;
    pump (300);
    processor().getMacroManager().removeParameterFromMacro (resID, "macroA");
    EXPECT_LT (p.paints, 3);
}

TEST_F (XYParamControlTest, HostChangeWithTwentyBoundPadsAllocatesNothingOnTheChangingThread)
{
    auto& y = param (resID);
    std::vector<std::unique_ptr<XYParamControl>> pads;
    // Even pads have two axes and odd ones have one, but all twenty are bound to the vertical
    // parameter, so each change has to reach every one of them.
    for (int i = 0; i < 20; ++i)
    {
        pads.push_back (i % 2 == 0 ? std::make_unique<XYParamControl> (ed(), cutoffID, resID, "XY")
                                   : std::make_unique<XYParamControl> (ed(), resID, "Y"));
        pads.back()->setSize (200, 100);
    }
    pump (30);

    // Starts at 1 so that the check for zero fails unless the thread really stored its count.
    std::size_t allocations = 1;
    std::thread host (
        [&]
        {
            // Armed inside the thread's function, so the cost of creating the thread is not
            // counted.
            AllocationCounter::ScopedArm arm;
            for (int i = 1; i <= 50; ++i)
                y.setValueNotifyingHost ((float) i / 100.0f);
            allocations = arm.count();
        });
    host.join();
    EXPECT_EQ (allocations, 0u);

    // The last write was 50 / 100 = 0.5, which puts the centre at y = 50. The change must still
    // arrive on a one-axis pad (19) and in the list of a two-axis pad (0).
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (pads[19]->getThumbBounds().getCentreY() - 50.0f) < 1.0e-3f; }, 2000));
    EXPECT_EQ (pads[0]->getParamList().getRows()[1]->getValueLabel().getText(), "50 %");
}
