/*
 * Tests the column with the output level fader, its meter, the limiter threshold arrows and the
 * gain bars. The first fixture reads meter values from a map, so pictures and repaint decisions
 * depend on numbers the test picks, while one case plays a note through the real processor.
 * Parameter changes are sent as host gestures and then the message loop is pumped, so that sliders
 * and popup have caught up before a check. The second fixture takes the column from the editor's
 * own Tone panel and checks the popup in window coordinates. Both restore the parameters they
 * change before the base fixture is torn down.
 */
#include "ui/synth/MasterVolumeLimiterSlider.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "engine/processor/SynthManager.h"
#include "tools/render/OfflineRender.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/PopupValueLabel.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/SynthPanel.h"
#include "ui/synth/TonePanel.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const juce::String levelID { "master2-master0-Output1-level" };
const juce::String thresholdID { "master2-master0-Limiter1-threshold" };

/** The column with live values the test sets (linear levels, gains in dB). */
struct FixedColumn : public MasterVolumeLimiterSlider
{
    // The meter ids are short made-up keys into the map below, while level and threshold default
    // to real parameter ids so that the sliders are bound. "m-mag" is passed for both peak ids,
    // just as the test against the real processor passes one mag value twice.
    FixedColumn (RumblixAudioProcessorEditor& e, const juce::String& level = levelID, const juce::String& threshold = thresholdID)
        : MasterVolumeLimiterSlider (e, level, threshold, "m-mag", "m-mag", "m-rms0", "m-rms1", "l-gainR_ch0", "l-gainR_ch1")
    {
    }
    // operator[] inserts 0 for an id the test has not set. For a linear level that means silence,
    // for a gain 0 dB, which draws no bar, so a test need only fill in the values it cares about.
    float readValue (const juce::String& id) override { return values[id]; }
    std::map<juce::String, float> values;
};

struct MasterVolumeLimiterSliderTest : public rumblix::test::GuiFixture
{
    // The parameters are looked up before the column is built. A failed ASSERT leaves SetUp early
    // and skips the test body, but TearDown still runs.
    void SetUp() override
    {
        level = processor().getParamManager().getParameter (levelID);
        threshold = processor().getParamManager().getParameter (thresholdID);
        ASSERT_NE (level, nullptr);
        ASSERT_NE (threshold, nullptr);
        column = std::make_unique<FixedColumn> (ed());
        // The pixel coordinates in the tests below hold for this size only.
        column->setSize (80, 237);
    }
    void TearDown() override
    {
        // The column goes first, so it is no longer listening when the parameters are put back.
        column.reset();
        // Either pointer is null if SetUp stopped at an ASSERT. The default is stored normalised,
        // so it is turned into dB here and setDb turns it back.
        for (auto* p : { level, threshold })
            if (p != nullptr)
                setDb (*p, p->convertFrom0to1 (p->getDefaultValue()));
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Changes a parameter the way a user's drag would, inside a gesture, and then pumps messages
    // so that the attached sliders and the popup show the new value on return. The value is in dB;
    // the parameter's own range normalises it.
    void setDb (juce::RangedAudioParameter& p, float dB)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (dB));
        p.endChangeGesture();
        pump();
    }
    float db (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }
    // Draws the column with one level on both channels and one gain on both channels. The values
    // are read by an explicit updateMeterValues call, so the picture does not depend on a timer
    // tick.
    juce::Image paintWith (float rmsLinear, float gainDb)
    {
        column->values = { { "m-rms0", rmsLinear }, { "m-rms1", rmsLinear }, { "m-mag", rmsLinear },
                           { "l-gainR_ch0", gainDb }, { "l-gainR_ch1", gainDb } };
        column->updateMeterValues();
        return render (*column);
    }
    /** Pixels near a colour inside a rectangle of the column. */
    static int countIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
    {
        return countPixelsNear (image.getClippedImage (area), colour, tolerance);
    }

    juce::RangedAudioParameter* level = nullptr;
    juce::RangedAudioParameter* threshold = nullptr;
    std::unique_ptr<FixedColumn> column;
};
} // namespace

TEST (MasterVolumeLimiterSliderText, ThresholdTextsAndTheOneOnOffRule)
{
    const juce::String infinity (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
    // The rows sit on both sides of each limit. 2.11 is "Off" while 2.1 is still a value, and
    // everything from -60 dB down reads as minus infinity. The sign is chosen before rounding:
    // 0.04 gives "+ 0.0 dB", but an exact 0 gets no sign.
    const std::pair<float, juce::String> cases[] = {
        { 3.0f, "Off" },        { 2.11f, "Off" },       { 2.1f, "+ 2.1 dB" },  { 2.0f, "+ 2.0 dB" }, { 1.5f, "+ 1.5 dB" },
        { 0.04f, "+ 0.0 dB" },  { 0.0f, "0.0 dB" },     { -6.0f, "-6.0 dB" },  { -59.9f, "-59.9 dB" },
        { -60.0f, "-\t" + infinity + " dB" },           { -80.0f, "-\t" + infinity + " dB" },
    };
    for (const auto& [dB, text] : cases)
    {
        EXPECT_EQ (MasterVolumeLimiterSlider::formatThreshold (dB), text) << dB;
        // isMaximizerOn must turn at the same value as the text, otherwise the label could read
        // "Off" while the gain bars are drawn.
        EXPECT_EQ (MasterVolumeLimiterSlider::isMaximizerOn (dB), text != "Off") << dB << ": the text and the rule agree";
    }
}

TEST_F (MasterVolumeLimiterSliderTest, LaysOutLabelTrackMeterFaderAndArrowsAtEightyByTwoHundredThirtySeven)
{
    using R = juce::Rectangle<float>;
    // Areas and bounds are in column coordinates. The 10 pixel meter lies inside the 32 pixel
    // fader, and the 58 pixel arrows slider reaches 13 pixels past the fader on either side, which
    // is where the arrows can be seen and grabbed.
    EXPECT_EQ (column->getLabelArea(), R (12, 10, 56, 16));
    EXPECT_EQ (column->getLevelLabel().getBounds(), juce::Rectangle<int> (12, 10, 56, 16));
    EXPECT_EQ (column->getTrackArea(), R (16, 32, 48, 205));
    EXPECT_EQ (column->getMeterArea(), R (35, 40, 10, 189));
    EXPECT_EQ (column->getThresholdArea(), R (11, 40, 58, 189));
    EXPECT_EQ (column->getLevelSlider().getBounds(), juce::Rectangle<int> (24, 40, 32, 189));
    EXPECT_EQ (column->getThresholdSlider().getBounds(), juce::Rectangle<int> (11, 40, 58, 189));
    EXPECT_EQ (column->getIndexOfChildComponent (&column->getThresholdSlider()), 0) << "the arrows lie behind the fader";

    // The fader's handle centre for a value is where valueToY puts it.
    setDb (*level, -6.0f);
    const auto& fader = column->getLevelSlider();
    // getPositionOfValue counts from the fader's own top edge, so the fader's y is added before
    // comparing with the column's valueToY.
    EXPECT_NEAR (fader.getY() + fader.getPositionOfValue (fader.getValue()), column->valueToY (-6.0f, true), 0.5f);
    // The range ends lie 8 pixels inside the meter, which spans 40 to 229: +3 dB is at 40 + 8 = 48
    // and -60 dB at 229 - 8 = 221.
    EXPECT_FLOAT_EQ (column->valueToY (3.0f, true), 48.0f);
    EXPECT_FLOAT_EQ (column->valueToY (-60.0f, true), 221.0f);
    EXPECT_FLOAT_EQ (column->valueToY (-100.0f, false), 229.0f) << "below the range: the meter's bottom";

    // At a height of 20 the track would start at 32, below the column's end. At a width of 10 the
    // side margins, 32 pixels for the track and 24 for the label, exceed the column. Sizes must
    // stop at 0 instead of going negative.
    column->setSize (80, 20);
    EXPECT_EQ (column->getTrackArea().getHeight(), 0.0f);
    column->setSize (10, 237);
    EXPECT_EQ (column->getTrackArea().getWidth(), 0.0f);
    EXPECT_EQ (column->getLabelArea().getWidth(), 0.0f);
}

TEST_F (MasterVolumeLimiterSliderTest, TheMeterIsRedOnlyAboveZeroDecibels)
{
    const int y0 = (int) column->valueToY (0.0f, true);
    // The part of the meter above the 0 dB mark, from its top at 40 down to y0.
    const auto meterTop = juce::Rectangle<int> (35, 40, 10, y0 - 40);
    // A decibel is a factor of 10^(1/20), about 1.122, so this level ends just above the mark.
    const float oneDb = std::pow (10.0f, 1.0f / 20.0f);

    EXPECT_GT (countIn (paintWith (oneDb, 0.0f), meterTop, ThemePalette::alertRed), 10) << "+1 dB";
    // A linear level of 1 is 0 dB exactly. The red part begins strictly above it, so full scale
    // itself must leave the top without red.
    EXPECT_EQ (countIn (paintWith (1.0f, 0.0f), meterTop, ThemePalette::alertRed), 0) << "exactly 0 dB";
    const auto quiet = paintWith (0.1f, 0.0f);
    // 0.1 is -20 dB. The search starts 2 pixels below the mark, clear of its edge, and ends at the
    // meter's bottom at 229.
    EXPECT_GT (countIn (quiet, { 35, y0 + 2, 10, 229 - y0 - 2 }, ThemePalette::accent), 50);
    EXPECT_EQ (countIn (quiet, meterTop, ThemePalette::accent), 0) << "-20 dB stays below the mark";
}

TEST_F (MasterVolumeLimiterSliderTest, GainBarsAndArrowColoursFollowTheMaximizerRule)
{
    const int y0 = (int) column->valueToY (0.0f, true);
    // A 4 pixel wide strip left of the meter. The gain bars hang down from the 0 dB mark, so it
    // starts at y0.
    const auto gainStrip = juce::Rectangle<int> (26, y0, 4, 60);

    struct Case { float thresholdDb; bool bars; juce::Colour arrows; };
    // 2.2 and 2.1 dB lie on either side of the limit that formatThreshold and isMaximizerOn use,
    // so bars and arrow colour must change together between them.
    for (auto c : { Case { 3.0f, false, ThemePalette::outline }, Case { 2.2f, false, ThemePalette::outline },
                    Case { 2.1f, true, ThemePalette::textSecondary }, Case { -6.0f, true, ThemePalette::textSecondary } })
    {
        setDb (*threshold, c.thresholdDb);
        const auto image = paintWith (0.5f, -6.0f);
        // The gain is -6 dB in every round, so only the threshold decides whether bars are drawn.
        // The tolerance is tighter than the default of 12, to keep similar colours out of the
        // count.
        EXPECT_EQ (countIn (image, gainStrip, ThemePalette::meterTrack, 6) > 20, c.bars) << c.thresholdDb;
        // The arrow's centre in column coordinates: the position inside the slider plus the
        // slider's y. The 10 pixel square around it starts at x 11, the slider's left edge.
        const int arrowY = juce::roundToInt (column->getThresholdSlider().getY()
                                             + column->getThresholdSlider().getPositionOfValue (column->getThresholdSlider().getValue()));
        EXPECT_GT (countIn (image, { 11, arrowY - 5, 10, 10 }, c.arrows, 10), 10) << c.thresholdDb;
    }

    // 2 dB counts as on, so this shows the other condition for a bar: with a gain of 0 dB there is
    // nothing to draw.
    setDb (*threshold, 2.0f);
    EXPECT_EQ (countIn (paintWith (0.5f, 0.0f), gainStrip, ThemePalette::meterTrack, 6), 0) << "no reduction, no bar";
}

TEST_F (MasterVolumeLimiterSliderTest, FaderDragsRelativelyAndIsOpaqueOnlyUnderThePointer)
{
    setDb (*level, 0.0f);
    const auto& fader = column->getLevelSlider();
    // In the fader's own coordinates, as are the pointer positions below; pixel checks on the
    // column add the fader's offset of 24, 40.
    const float handleY = (float) fader.getPositionOfValue (fader.getValue());

    // Must be drawn before the first pointer event, because the handle turns opaque under the
    // pointer.
    const auto atRest = render (*column);
    // Near the bottom of the 189 pixel fader and far from the handle at 0 dB. A fader that jumped
    // to the pointer would land close to its lowest value.
    click (column->getLevelSlider(), juce::Point<float> (16.0f, 170.0f));
    EXPECT_NEAR (db (*level), 0.0f, 0.01f) << "a click on the track does not move the fader";

    hover (column->getLevelSlider(), juce::Point<float> (16.0f, handleY));
    const auto hovered = render (*column);
    // A plain spot on the handle: 4 pixels in from the fader's left edge (24 + 4 = 28) and 6 above
    // the handle's centre, away from the middle.
    const auto handlePixel = juce::Point<int> (28, juce::roundToInt (40 + handleY - 6));
    EXPECT_EQ (hovered.getPixelAt (handlePixel.x, handlePixel.y), juce::Colours::white);
    EXPECT_LT (atRest.getPixelAt (handlePixel.x, handlePixel.y).getBrightness(), 0.9f) << "75 % alpha at rest";

    press (column->getLevelSlider(), juce::Point<float> (16.0f, handleY));
    drag (column->getLevelSlider(), juce::Point<float> (16.0f, handleY + 60.0f));
    release (column->getLevelSlider(), juce::Point<float> (16.0f, handleY + 60.0f));
    // Only a loose bound on the value; the exact distance is checked by the handle's position on
    // the next line.
    EXPECT_LT (db (*level), -3.0f);
    EXPECT_NEAR (fader.getPositionOfValue (fader.getValue()), handleY + 60.0f, 1.5f) << "the handle follows the pointer";
}

TEST_F (MasterVolumeLimiterSliderTest, HoveringTheArrowsShowsTheThresholdPopupInTheMainWindow)
{
    setDb (*threshold, 3.0f);
    auto& popup = column->getThresholdPopup();
    // x 3 in the arrows slider is x 14 in the column, left of the fader that starts at 24 and
    // covers the middle of the arrows.
    hover (column->getThresholdSlider(), juce::Point<float> (3.0f, 20.0f));
    EXPECT_TRUE (popup.isPopupShowing());
    // The popup is a child of the main window and not of the narrow column, so its bounds are in
    // window coordinates.
    EXPECT_EQ (popup.getParentComponent(), &ed().getMainWindow());
    EXPECT_EQ (popup.getValueLabel().getText(), "Off");

    // No new hover follows: the text of a popup that is already showing must change with the
    // parameter.
    setDb (*threshold, -6.0f);
    EXPECT_EQ (popup.getValueLabel().getText(), "-6.0 dB");
    // The arrows travel between points 9 pixels inside either end of the 189 pixel slider, which
    // leaves 171. A normalised value of 1 gives y 40 + 9 = 49 in the column, and 0 gives 49 + 171
    // = 220.
    const float y = column->getThresholdArea().getY() + 9.0f + (1.0f - threshold->getValue()) * (189.0f - 18.0f);
    const auto expected = ed().getMainWindow().getLocalPoint (column.get(), juce::Point<float> (0.0f, y));
    EXPECT_NEAR (popup.getBounds().getCentreY(), expected.y, 1.0f) << "the popup follows the value";

    // Dragging the arrows to the bottom stops at -20 dB.
    press (column->getThresholdSlider(), juce::Point<float> (3.0f, 100.0f));
    // 400 is far past the slider's end at 189, so the value has to be held at its lower limit.
    drag (column->getThresholdSlider(), juce::Point<float> (3.0f, 400.0f));
    release (column->getThresholdSlider(), juce::Point<float> (3.0f, 400.0f));
    EXPECT_NEAR (db (*threshold), -20.0f, 1.0e-4f);

    exit (*column);
    // The popup leaves its parent only after a delay, so messages are pumped until it is gone or
    // 3000 ms have passed.
    EXPECT_TRUE (pumpUntil ([&popup] { return popup.getParentComponent() == nullptr; }, 3000)) << "hides after its delay";
}

TEST_F (MasterVolumeLimiterSliderTest, MissingParametersDrawNoGainBarsAndDoNotCrash)
{
    // Neither id names a parameter, so both sliders stay unbound.
    FixedColumn loose (ed(), "no-level", "no-threshold");
    loose.setSize (80, 237);
    // A gain that would draw a bar if the limiter counted as on, so the missing threshold alone
    // must suppress it.
    loose.values["l-gainR_ch0"] = -12.0f;
    loose.updateMeterValues();
    const auto image = render (loose);
    EXPECT_LT (countPixelsNear (image, ThemePalette::meterTrack, 6), 10) << "no bars, at most stray edge pixels";
    EXPECT_EQ (loose.getThresholdPopup().getParameter(), nullptr);
    // A tick has to cope with the missing parameters as well.
    fireTimer (loose);
}

TEST_F (MasterVolumeLimiterSliderTest, RepaintsOnlyForMovesBeyondTheThresholds)
{
    // updateMeterValues returns whether a repaint is needed. Ids missing from the map read as 0
    // throughout, so only the value changed on the line before can cause a true.
    column->values = { { "m-rms0", 0.5f } };
    EXPECT_TRUE (column->updateMeterValues());
    EXPECT_FALSE (column->updateMeterValues()) << "steady";
    // Levels are linear but compared in dB, so the steps are written as factors. The limit lies
    // between 0.005 and 0.02 dB.
    column->values["m-rms0"] = 0.5f * std::pow (10.0f, 0.005f / 20.0f);
    EXPECT_FALSE (column->updateMeterValues()) << "0.005 dB";
    column->values["m-rms0"] = 0.5f * std::pow (10.0f, 0.02f / 20.0f);
    EXPECT_TRUE (column->updateMeterValues()) << "0.02 dB";
    // Gains are already in dB and are compared as they are; 0.0005 is too small a move and 0.002
    // is enough.
    column->values["l-gainR_ch1"] = 0.0005f;
    EXPECT_FALSE (column->updateMeterValues());
    column->values["l-gainR_ch1"] = 0.002f;
    EXPECT_TRUE (column->updateMeterValues());
}

TEST_F (MasterVolumeLimiterSliderTest, ReadsTheRealOutputAndLimiterValues)
{
    // Uses the class itself, so the values come from the processor's modules through the normal
    // readValue.
    MasterVolumeLimiterSlider real (ed(), levelID, thresholdID, "master2-master0-Output1-mag", "master2-master0-Output1-mag",
                                    "master2-master0-Output1-rms0", "master2-master0-Output1-rms1",
                                    "master2-master0-Limiter1-gainR_ch0", "master2-master0-Limiter1-gainR_ch1");
    OfflineRender::prepare (processor(), 44100.0, 256, 2);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);
    // 8192 samples are 32 blocks of 256, about 0.19 s of the note, enough for the meters to have a
    // level.
    OfflineRender::render (processor(), midi, 8192, 256, 2);

    EXPECT_TRUE (real.updateMeterValues());
    auto& synth = processor().getSynthManager();
    const auto& values = real.getMeterValues();
    const float rms0 = synth.getModuleValue ("master2-master0-Output1-rms0");
    ASSERT_GT (rms0, 0.001f) << "the note sounds";
    // The array holds the two peaks at 0 and 1, the two rms levels at 2 and 3, and the gains from
    // 4 on. Peaks and levels are converted to dB, while a gain is passed on unchanged, hence the
    // exact comparison for it.
    EXPECT_NEAR (values[2], 20.0f * std::log10 (rms0), 1.0e-3f);
    EXPECT_NEAR (values[0], 20.0f * std::log10 (synth.getModuleValue ("master2-master0-Output1-mag")), 1.0e-3f);
    EXPECT_EQ (values[4], synth.getModuleValue ("master2-master0-Limiter1-gainR_ch0"));

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    // One second without the note, so that its release is rendered before the resources are given
    // back.
    OfflineRender::render (processor(), off, 44100, 256, 2);
    processor().releaseResources();
}

TEST_F (MasterVolumeLimiterSliderTest, Gallery)
{
    setDb (*threshold, -3.0f);
    setDb (*level, -2.0f);
    // Uneven values let the picture show the channels apart: 1.2 is about +1.6 dB and reaches the
    // red part, 0.7 is about -3.1 dB and does not.
    column->values = { { "m-rms0", 1.2f }, { "m-rms1", 0.7f }, { "l-gainR_ch0", -4.0f }, { "l-gainR_ch1", -2.0f } };
    column->updateMeterValues();
    snapshot (*column, "master-volume-column");
    snapshot (*column, "master-volume-column-2x", 2.0f);
}

// A meter at rest looks at the levels a few times a second, and at its own rate again as
// soon as they move.
TEST_F (MasterVolumeLimiterSliderTest, AMeterAtRestPollsLessOftenUntilTheLevelsMove)
{
    column->values = { { "m-rms0", 0.0f } };
    column->startTimer (MasterVolumeLimiterSlider::meterIntervalMs);

    // The callback is called by hand, so the number of quiet ticks is exact. The slower interval
    // must be in place after the last of them.
    for (int tick = 0; tick < PollPace::ticksBeforeRest; ++tick)
        column->timerCallback();
    EXPECT_EQ (column->getTimerInterval(), PollPace::restIntervalMs);

    column->values["m-rms0"] = 0.5f;
    // One tick that sees a move is enough to return to the full rate; no further ticks are needed.
    column->timerCallback();
    EXPECT_EQ (column->getTimerInterval(), MasterVolumeLimiterSlider::meterIntervalMs);
    column->stopTimer();
}

namespace
{
/** The real Tone panel's column in an editor window away from the screen's corner, so
    that screen and window coordinates differ as they do for a user. */
struct MasterVolumeLimiterSliderGui : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        // The synth page, whatever page an earlier test left in the settings.
        processor().getSettingsManager().state.setProperty (SettingsIDs::openPanel, (int) guidefs::synthPanel, nullptr);
        auto& e = dynamic_cast<RumblixAudioProcessorEditor&> (editor());
        window = &e.getMainWindow();
        window->hideAllDialogs();
        ASSERT_NE (window->synthPanel, nullptr);
        // Window and column belong to the editor; the fixture only keeps plain pointers to them.
        column = &window->synthPanel->getTonePanel().getVolumeSlider();
        threshold = processor().getParamManager().getParameter (thresholdID);
        ASSERT_NE (threshold, nullptr);
        exit (e); // puts the editor in a window
        e.setTopLeftPosition (240, 160);
        pump();
        // Checked again after the window has moved and messages have run, since the popup tests
        // need a panel that is really on screen.
        ASSERT_TRUE (window->synthPanel != nullptr && window->synthPanel->isShowing());
    }
    void TearDown() override
    {
        // Still null if SetUp stopped before the lookup.
        if (threshold != nullptr)
            set (threshold->getDefaultValue());
        GuiFixture::TearDown();
    }
    // Takes a normalised value, unlike setDb in the first fixture; callers with a dB value convert
    // it first.
    void set (float normalised)
    {
        threshold->beginChangeGesture();
        threshold->setValueNotifyingHost (normalised);
        threshold->endChangeGesture();
        pump();
    }
    float db() const { return threshold->convertFrom0to1 (threshold->getValue()); }
    /** Where the left arrow is drawn, in the arrows slider's coordinates. */
    juce::Point<float> arrowPoint()
    {
        // x 4 is at the slider's left edge, outside the fader that covers its middle.
        auto& arrows = column->getThresholdSlider();
        return { 4.0f, (float) arrows.getPositionOfValue (arrows.getValue()) };
    }
    /** The popup once its fade has ended: in the window, opaque, beside the arrows at
        the value's height and showing the value's text. */
    void expectPopupBesideTheArrows (const char* when)
    {
        // Gives the fade time to finish; the alpha check below fails if it has not.
        pump (260);
        auto& popup = column->getThresholdPopup();
        ASSERT_EQ (popup.getParentComponent(), window) << when;
        EXPECT_TRUE (popup.isVisible()) << when;
        EXPECT_FLOAT_EQ (popup.getAlpha(), 1.0f) << when;
        const auto box = popup.getBounds();
        // Brings the arrows into window coordinates, the space of the popup's bounds.
        const auto arrows = window->getLocalArea (&column->getThresholdSlider(), column->getThresholdSlider().getLocalBounds());
        EXPECT_TRUE (window->getLocalBounds().contains (box)) << when << ": " << box.toString() << " in the window";
        // The popup may stand on either side. The difference for its actual side is the gap and
        // the other one is negative: with arrows from 100 to 158 and a popup ending at 95, the gap
        // is 5. Overlapping boxes make both negative and fail the check.
        const int gap = juce::jmax (arrows.getX() - box.getRight(), box.getX() - arrows.getRight());
        EXPECT_TRUE (gap >= 0 && gap <= 8) << when << ": " << box.toString() << " beside " << arrows.toString();
        // The same 9 pixel inset and 171 pixel travel as in the hover test above, then converted
        // from the column to the window.
        const float y = column->getThresholdArea().getY() + 9.0f + (1.0f - threshold->getValue()) * (189.0f - 18.0f);
        EXPECT_NEAR (box.getCentreY(), window->getLocalPoint (column, juce::Point<float> (0.0f, y)).y, 1.0f) << when;
        EXPECT_EQ (popup.getValueLabel().getText(), MasterVolumeLimiterSlider::formatThreshold (db())) << when;
    }

    MainWindow* window = nullptr;
    MasterVolumeLimiterSlider* column = nullptr;
    juce::RangedAudioParameter* threshold = nullptr;
};
} // namespace

TEST_F (MasterVolumeLimiterSliderGui, HoverAndDragOfTheArrowsShowTheThresholdBesideThemInTheEditor)
{
    auto& arrows = column->getThresholdSlider();
    // One value with a plus sign, one that reads "Off" and one below zero. The last one stays set
    // and is where the drag below starts.
    for (float dB : { 1.5f, 3.0f, -6.0f })
    {
        set (threshold->convertTo0to1 (dB));
        hover (arrows, arrowPoint());
        // The temporary string lives until the end of this statement, so the pointer stays valid
        // during the call.
        expectPopupBesideTheArrows (MasterVolumeLimiterSlider::formatThreshold (dB).toRawUTF8());
        exit (arrows);
        // Waits until the popup is gone, so that the next round shows it afresh instead of finding
        // the old one.
        ASSERT_TRUE (pumpUntil ([this] { return column->getThresholdPopup().getParentComponent() == nullptr; }, 3000));
    }

    // A drag moves the value and the popup with it, also before the fade has ended.
    const auto from = arrowPoint();
    press (arrows, from);
    drag (arrows, from.translated (0.0f, 30.0f));
    // Down lowers the threshold, from the -6 dB the loop ended with.
    EXPECT_LT (db(), -6.0f);
    expectPopupBesideTheArrows ("dragged");
    release (arrows, from.translated (0.0f, 30.0f));
}
