/*
 * The master EQ's curve display is checked at three levels: the filter design as a pure function,
 * the plot's scales and pixels, and the editing of bands with the mouse. A parameter change
 * reaches the curve when updateResponses runs, which the tests call themselves because the
 * display's timer is stopped while it is not showing. Parameter names count bands from 1 and the
 * code counts from 0, so "type_3" belongs to band 2. The parameters live in the processor, so
 * TearDown returns them to their defaults.
 */
#include "ui/synth/MasterEQDisplay.h"

#include "engine/processor/FilterResponseManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<double>;
const juce::String prefix { "master2-master0-MasterEQ1-" };

// The tolerance grows with the value: 1e-7 for an expected 0 and 2e-7 for an expected 1. The
// checks on null and size come first because the loop indexes both arrays.
void expectSameCoefficients (const Coefficients::Ptr& actual, const Coefficients::Ptr& expected, const std::string& what)
{
    ASSERT_NE (actual, nullptr) << what;
    ASSERT_EQ (actual->coefficients.size(), expected->coefficients.size()) << what;
    for (int i = 0; i < expected->coefficients.size(); ++i)
        EXPECT_NEAR (actual->coefficients[i], expected->coefficients[i], 1.0e-7 * (1.0 + std::abs (expected->coefficients[i])))
            << what << " value " << i;
}

// Builds the expected result for the steepest types, which run the same second-order section
// twice. The returned Ptr takes ownership of the new object.
Coefficients::Ptr squaredOf (const Coefficients::Ptr& section)
{
    auto product = new Coefficients();
    product->coefficients = FilterResponseManager::multiplyPolynomials (section->coefficients, section->coefficients);
    return product;
}

struct MasterEQDisplayTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        // The size is part of the tests: the column count and the pixel positions below follow
        // from 512 x 198.
        display = std::make_unique<MasterEQDisplay> (ed());
        display->setSize (512, 198);
    }
    // The display goes first so that it does not react to the parameters being reset.
    void TearDown() override
    {
        display.reset();
        for (int b = 1; b <= 3; ++b)
            for (const char* name : { "on_", "type_", "freq_", "q_", "gain_" })
                if (auto* p = param (name + juce::String (b)))
                    setRaw (*p, p->convertFrom0to1 (p->getDefaultValue()));
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter* param (const juce::String& name)
    {
        return processor().getParamManager().getParameter (prefix + name);
    }
    // Takes the value in the parameter's own unit, such as Hz or dB, and converts it to the 0 to 1
    // range that hosts use. The gesture calls mark the change as one complete edit.
    void setRaw (juce::RangedAudioParameter& p, float value)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }
    // Also runs the message loop, so whatever listens there has seen the change on return.
    void set (const juce::String& name, float value)
    {
        setRaw (*param (name), value);
        pump();
    }
    float get (const juce::String& name) { return param (name)->convertFrom0to1 (param (name)->getValue()); }
    FilterVisualizer<double>& plot() { return display->getPlotter(); }
    juce::Point<float> handleCentre (int band) { return plot().getBand (band).handle->getBounds().toFloat().getCentre(); }

    std::unique_ptr<MasterEQDisplay> display;
};
} // namespace

TEST (MasterEQDisplayCoefficients, MatchJuceDesignsAtFortyFourPointOneKilohertz)
{
    const double fs = 44100.0;
    const auto gain = [] (float dB) { return juce::Decibels::decibelsToGain ((double) dB); };
    struct Case { int band, type; float f, q, g; Coefficients::Ptr expected; };
    // Some inputs are there to be ignored: the first-order filters have no Q, and the fourth-order
    // ones use 1 / sqrt (2) whatever is passed, here 0.3 and 5. The gain matters for the shelves
    // and the peak.
    const Case cases[] = {
        { 0, 0, 65.0f, 0.7f, 0.0f, Coefficients::makeFirstOrderHighPass (fs, 65.0) },
        { 0, 1, 120.0f, 2.0f, 0.0f, Coefficients::makeHighPass (fs, 120.0, 2.0) },
        { 0, 2, 80.0f, 0.3f, 0.0f, squaredOf (Coefficients::makeHighPass (fs, 80.0, 1.0 / std::sqrt (2.0))) },
        { 0, 3, 65.0f, 0.5f, -6.0f, Coefficients::makeLowShelf (fs, 65.0, 0.5, gain (-6.0f)) },
        { 1, 0, 300.0f, 1.0f, 2.0f, Coefficients::makeLowShelf (fs, 300.0, 1.0, gain (2.0f)) },
        { 1, 1, 1000.0f, 4.0f, -12.0f, Coefficients::makePeakFilter (fs, 1000.0, 4.0, gain (-12.0f)) },
        { 1, 2, 5000.0f, 0.7f, 3.0f, Coefficients::makeHighShelf (fs, 5000.0, 0.7, gain (3.0f)) },
        { 2, 0, 8000.0f, 0.7f, 0.0f, Coefficients::makeFirstOrderLowPass (fs, 8000.0) },
        { 2, 1, 6000.0f, 0.5f, 0.0f, Coefficients::makeLowPass (fs, 6000.0, 0.5) },
        { 2, 2, 3000.0f, 5.0f, 0.0f, squaredOf (Coefficients::makeLowPass (fs, 3000.0, 1.0 / std::sqrt (2.0))) },
        { 2, 3, 260.0f, 0.05f, -30.0f, Coefficients::makeHighShelf (fs, 260.0, 0.05, gain (-30.0f)) },
    };
    for (const auto& c : cases)
        expectSameCoefficients (MasterEQDisplay::makeBandCoefficients (c.band, c.type, c.f, c.q, c.g), c.expected,
                                "band " + std::to_string (c.band) + " type " + std::to_string (c.type));

    // Coefficients are stored without the leading denominator term, so order n needs 2n + 1
    // values: 5 for second order and 9 for fourth.
    EXPECT_EQ (MasterEQDisplay::makeBandCoefficients (0, 2, 80.0f, 0.7f, 0.0f)->coefficients.size(), 9) << "fourth order";
    // The middle band has types 0 to 2, one fewer than the outer bands.
    EXPECT_EQ (MasterEQDisplay::makeBandCoefficients (1, 3, 80.0f, 0.7f, 0.0f), nullptr) << "no such type";
    EXPECT_EQ (MasterEQDisplay::makeBandCoefficients (0, -1, 80.0f, 0.7f, 0.0f), nullptr);
}

TEST (MasterEQDisplayCoefficients, StayFiniteAtTheFrequencyAndGainEdges)
{
    // At 44.1 kHz, 22050 Hz is the upper limit of a digital filter and 30000 Hz lies beyond it. By
    // default juce::Decibels turns -100 dB and less into a gain of exactly 0, which is a danger
    // for designs that divide by it.
    for (int band = 0; band < 3; ++band)
        for (int type = 0; type < 4; ++type)
            for (float f : { 0.0f, 1.0f, 22050.0f, 30000.0f })
                for (float g : { -200.0f, -100.0f, 0.0f, 3.0f })
                {
                    // A combination with no such type gives null and is passed over.
                    if (auto c = MasterEQDisplay::makeBandCoefficients (band, type, f, 0.7f, g))
                    {
                        for (double v : c->coefficients)
                            ASSERT_TRUE (std::isfinite (v)) << band << " " << type << " " << f << " Hz " << g << " dB";
                    }
                }
}

TEST_F (MasterEQDisplayTest, ThePlotHasAColumnPerPixelAndAFlatLineAtZeroDecibels)
{
    // One more than the width, so that both edges have a column: 20 Hz at 0 and 20 kHz at 512.
    EXPECT_EQ (plot().getNumColumns(), 513);
    EXPECT_NEAR (plot().getColumnFrequency (0), 20.0, 1.0e-3);
    EXPECT_NEAR (plot().getColumnFrequency (512), 20000.0, 0.5);
    EXPECT_FLOAT_EQ (plot().decibelsToY (3.0f), 7.0f);
    // The scale is not even. A straight one from 7 at 3 dB to 183 at -45 dB would put 0 dB at 7 +
    // 3 * 176 / 48 = 18, but the top is stretched and 0 dB lies at 27.4.
    EXPECT_NEAR (plot().decibelsToY (0.0f), 27.4f, 0.05f);
    EXPECT_FLOAT_EQ (plot().decibelsToY (-45.0f), 183.0f);
    EXPECT_NEAR (plot().yToDecibels (183.0f), -45.0f, 1.0e-3f);
    EXPECT_EQ (plot().yToDecibels (400.0f), -45.0f) << "below the scale: no number, -45 dB";
    EXPECT_NEAR (plot().yToDecibels (plot().decibelsToY (-12.0f)), -12.0f, 1.0e-3f);

    // Handles sit on the curve and would be found by the scan below, so they are hidden for this
    // picture and then restored from the bands' switches.
    for (int band = 0; band < 3; ++band)
        plot().getBand (band).handle->setVisible (false);
    const auto image = render (*display);
    for (int band = 0; band < 3; ++band)
        plot().getBand (band).handle->setVisible (display->getOnToggle (band).getToggleState());
    for (int x : { 5, 256, 500 })
    {
        // Stays -1 if the column has no opaque pixel, which then fails the comparison. The first
        // hit is the line's upper edge, slightly above its centre at 27.4.
        int top = -1;
        for (int y = 0; y < image.getHeight() && top < 0; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 200)
                top = y;
        EXPECT_NEAR (top, 26, 1) << "x " << x;
    }
    snapshot (*display, "master-eq-flat");

    // The margins of 7 above and 198 - 183 = 15 below use up all 22 pixels, so there is no height
    // left to scale by.
    plot().setSize (512, 22);
    EXPECT_EQ (plot().decibelsToY (-10.0f), 0.0f) << "no plot height";
}

TEST_F (MasterEQDisplayTest, ASteadyEqNeverRepaintsAndAChangeDoesWithinATick)
{
    const int before = plot().getRepaintRequests();
    for (int i = 0; i < 5; ++i)
        display->updateResponses();
    EXPECT_EQ (plot().getRepaintRequests(), before);

    set ("gain_1", -9.0f);
    display->updateResponses();
    // Exactly one more: a change to one band asks for a single repaint.
    EXPECT_EQ (plot().getRepaintRequests(), before + 1);

    set ("type_3", 1.0f); // a type change from elsewhere redraws the curve
    // Worked out from the parameters before the update, so it is independent of what the display
    // computes.
    const auto lowPass = MasterEQDisplay::makeBandCoefficients (2, 1, get ("freq_3"), get ("q_3"), get ("gain_3"));
    display->updateResponses();
    expectSameCoefficients (plot().getBand (2).coefficients, lowPass, "band 3 follows its type");
    expectSameCoefficients (processor().getFilterResponseManager().getCoefficients (2), lowPass, "published");
}

TEST_F (MasterEQDisplayTest, AnOffBandLosesItsHandleAndItsShareOfTheCurve)
{
    set ("gain_1", -20.0f);
    display->updateResponses();
    EXPECT_TRUE (plot().getBand (0).handle->isVisible());
    const auto on = render (plot());
    set ("on_1", 0.0f);
    // No updateResponses is needed here; switching a band reaches the plot through the message
    // loop that set has run.
    EXPECT_FALSE (plot().getBand (0).enabled);
    EXPECT_FALSE (plot().getBand (0).handle->isVisible());
    const auto off = render (plot());
    EXPECT_LT (on.getPixelAt (3, 100).getAlpha(), 60) << "low end lowered: the line is far below";
    // Row 27 is where 0 dB lies, so an opaque pixel there means the band no longer bends the
    // curve.
    EXPECT_GT (off.getPixelAt (3, 27).getAlpha(), 200) << "back on the flat line";
    set ("on_1", 1.0f);
    EXPECT_TRUE (plot().getBand (0).handle->isVisible());
}

TEST_F (MasterEQDisplayTest, DragWheelAndDoubleClickOnAHandleEditTheBand)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    set ("on_2", 1.0f);
    // Type 1 of this band is the peak filter, which uses frequency, Q and gain, so each kind of
    // edit has a value to change.
    set ("type_2", 1.0f);
    set ("freq_2", 1000.0f);
    set ("q_2", 1.0f);
    auto& handle = *plot().getBand (1).handle;

    hover (handle);
    EXPECT_EQ (plot().getActiveBand(), 1);
    press (handle);
    // Built with the plot's own scales, so the drag ends where 3000 Hz and -12 dB are drawn. The
    // drag and release are given in the plot's coordinates, not the handle's.
    const auto target = juce::Point<float> (plot().frequencyToX (3000.0f), plot().decibelsToY (-12.0f));
    drag (plot(), target);
    release (plot(), target);
    pump();
    EXPECT_NEAR (get ("freq_2"), 3000.0f, 40.0f);
    EXPECT_NEAR (get ("gain_2"), -12.0f, 0.5f);
    EXPECT_NEAR (handleCentre (1).x, target.x, 1.0f) << "the handle follows at once";

    hover (handle);
    const float q = get ("q_2");
    wheel (handle, 0.5f);
    pump();
    EXPECT_GT (get ("q_2"), q) << "the wheel sets Q";
    const float wheeledQ = get ("q_2");

    // A point away from the handle, below the -45 dB line at 183.
    doubleClick (plot(), juce::Point<float> (5.0f, 190.0f));
    pump();
    EXPECT_NEAR (get ("freq_2"), 3000.0f, 40.0f) << "the background does nothing";

    hover (handle);
    doubleClick (handle);
    pump (50);
    auto* freq = param ("freq_2");
    EXPECT_NEAR (get ("freq_2"), freq->convertFrom0to1 (freq->getDefaultValue()), 0.5f);
    EXPECT_NEAR (get ("gain_2"), 0.0f, 0.01f);
    // Compared exactly, because a Q that is not touched must keep the very same value.
    EXPECT_EQ (get ("q_2"), wheeledQ) << "Q is not reset";
}

TEST_F (MasterEQDisplayTest, ItsTimerRunsOnlyWhileShowing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    // The display exists but has no window yet, so it does not count as showing.
    EXPECT_FALSE (display->isTimerRunning());
    display->addToDesktop (0);
    display->setVisible (true);
    EXPECT_TRUE (display->isTimerRunning());
    display->setVisible (false);
    EXPECT_FALSE (display->isTimerRunning());
    // Takes the window away again so that TearDown deletes a display in the same state as in the
    // other tests.
    display->removeFromDesktop();
}
