/*
 * Runs the filter display against a real processor and editor, in both directions: parameter
 * changes must reshape the curve and move the handle, and mouse drags must reach the parameters as
 * host gestures. SetUp looks up the three parameters and sets type 0, 1000 Hz and half resonance;
 * a test then calls make, which builds the display and starts the gesture logs. Parameter writes
 * are followed by message pumping, because the display takes new values over on the message
 * thread. The last test covers the popup list, which reacts to the pointer and to macro messages.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/FilterResponse.h"
#include "ui/foundation/PopupParamList.h"
#include "ui/main/MainWindow.h"

#include <cmath>
#include <thread>

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };
const juce::String resonanceID { "synth0-voice0-AnalogFilter1-res" };
const juce::String typeID { "synth0-voice0-AnalogFilter1-type" };

// 524 x 224: a plot of 500 x 200 pixels at (12, 12), 0.3 dB per pixel; levels under
// -30 dB sit below the plot, down to the display's bottom edge (-37.2 dB).
constexpr int displayWidth = 524, displayHeight = 224;

struct FilterResponseTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        auto& params = processor().getParamManager();
        cutoff = params.getParameter (cutoffID);
        resonance = params.getParameter (resonanceID);
        type = params.getParameter (typeID);
        ASSERT_TRUE (cutoff != nullptr && resonance != nullptr && type != nullptr);
        setFilter (0, 1000.0f, 0.5f);
    }
    void TearDown() override
    {
        // The logs and the display go first, so the resets below reach neither of them. The
        // display was also built on the fixture's editor, so it must be gone before the base class
        // tears down.
        cutoffLog.reset();
        resonanceLog.reset();
        display.reset();
        // TearDown runs even when SetUp stopped at its assertion, and the cutoff may then still be
        // null.
        if (cutoff != nullptr)
        {
            // getDefaultValue is already normalised, so it goes to set without conversion.
            for (auto* p : { cutoff, resonance, type })
                set (*p, p->getDefaultValue());
            // Undoes the assignment made by the popup list test. Doing it here makes it happen
            // even if an assertion ends that test early.
            processor().getMacroManager().removeParameterFromMacro (cutoffID, "macroA");
        }
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Builds the display at the size that the pixel sums in this file rely on. The logs come after
    // SetUp's own writes, so they start empty and record only what the test causes.
    void make (const juce::String& moduleID = FilterResponse::voiceFilterID)
    {
        display = std::make_unique<FilterResponse> (ed(), moduleID);
        display->setSize (displayWidth, displayHeight);
        cutoffLog = std::make_unique<rumblix::test::GestureLog> (cutoff);
        resonanceLog = std::make_unique<rumblix::test::GestureLog> (resonance);
    }
    // Sends one complete gesture with a normalised value and pumps messages before returning, so
    // that the next line of a test can already read the display's new state. Since it writes
    // begin, value and end itself, a test that checks a log has to clear it or read it before
    // calling this.
    void set (juce::RangedAudioParameter& p, float normalised)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
        pump();
    }
    void setFilter (int filterType, float hz, float res)
    {
        set (*type, type->convertTo0to1 ((float) filterType));
        set (*cutoff, cutoff->convertTo0to1 (hz));
        set (*resonance, resonance->convertTo0to1 (res));
    }
    // The curve's level in dB at the point nearest to a frequency.
    float levelAt (double hz) const
    {
        // The distance is the logarithm of the frequency ratio, so 500 Hz and 2000 Hz count as
        // equally far from 1000 Hz.
        int best = 0;
        for (int i = 1; i < display->getNumPoints(); ++i)
            if (std::abs (std::log (display->getPoint (i).frequency / hz)) < std::abs (std::log (display->getPoint (best).frequency / hz)))
                best = i;
        const float h = (float) display->getPlotArea().getHeight();
        // The plot's height spans 60 dB with y growing downwards. At h = 200, y = 0 gives +30 dB,
        // y = 100 gives 0 dB, and y = 210, below the plot, gives -33 dB.
        return (h - display->getPoint (best).y) * 60.0f / h - 30.0f;
    }
    juce::Image picture (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true);
        {
            // The graphics context has its own block so that it has finished with the image before
            // the image is written out and returned.
            juce::Graphics g (image);
            g.fillAll (ThemePalette::panelBackground);
            g.drawImageAt (render (*display), 0, 0);
        }
        writeSnapshot (image, name);
        return image;
    }

    juce::RangedAudioParameter *cutoff = nullptr, *resonance = nullptr, *type = nullptr;
    std::unique_ptr<FilterResponse> display;
    std::unique_ptr<rumblix::test::GestureLog> cutoffLog, resonanceLog;
};

TEST_F (FilterResponseTest, TheCurveShowsEachFilterTypeAroundTheCutoff)
{
    // One sample of the curve: the frequency as a multiple of the cutoff, and the levels allowed
    // there, limits included.
    struct Probe { double timesCutoff; float minDb, maxDb; };
    struct Case { int type; float resonance; const char* name; std::vector<Probe> probes; };
    // A four-pole slope falls by about 24 dB per octave. At twice the cutoff that is near -24 dB,
    // inside -30 to -18. At four times it would be near -48 dB, lower than the display reaches, so
    // -38 to -30 accepts a curve that has run down to the bottom edge.
    const Case cases[] = {
        { 0, 0.5f, "lowpass", { { 0.1, -1.0f, 1.0f },     // flat in the middle well below the cutoff
                                { 2.0, -30.0f, -18.0f },  // four-pole slope above it
                                { 4.0, -38.0f, -30.0f } } },
        { 0, 1.0f, "lowpass_resonant", { { 0.1, -1.0f, 1.0f }, { 1.0, 12.0f, 30.0f }, { 4.0, -38.0f, -30.0f } } },
        { 0, 0.0f, "lowpass_soft", { { 0.1, -3.0f, 0.0f }, { 1.0, -30.0f, -6.0f } } },
        { 2, 0.5f, "highpass", { { 10.0, -1.0f, 1.0f }, { 0.5, -30.0f, -18.0f }, { 0.25, -38.0f, -30.0f } } },
        { 1, 0.5f, "bandpass", { { 0.1, -38.0f, -30.0f }, { 0.99, -6.0f, 3.0f }, { 1.01, -6.0f, 3.0f }, { 10.0, -38.0f, -30.0f } } },
    };
    make();
    for (const auto& c : cases)
    {
        setFilter (c.type, 1000.0f, c.resonance);
        // One point per pixel: the width of 524 less 12 on each side.
        ASSERT_EQ (display->getNumPoints(), 500);
        for (const auto& probe : c.probes)
        {
            const float level = levelAt (1000.0 * probe.timesCutoff);
            EXPECT_GE (level, probe.minDb) << c.name << " at " << probe.timesCutoff << " x cutoff";
            EXPECT_LE (level, probe.maxDb) << c.name << " at " << probe.timesCutoff << " x cutoff";
        }
        picture (juce::String ("FilterResponse_") + c.name);
    }

    // The resonant peak sits near the cutoff.
    setFilter (0, 1000.0f, 1.0f);
    // The smallest y is the loudest point, because y grows downwards.
    int peak = 0;
    for (int i = 0; i < display->getNumPoints(); ++i)
        if (display->getPoint (i).y < display->getPoint (peak).y)
            peak = i;
    // log2 turns the ratio into octaves, so a quarter octave either way allows about 841 to 1189
    // Hz.
    EXPECT_NEAR (std::log2 (display->getPoint (peak).frequency / 1000.0), 0.0, 0.25);

    // The handle marks the cutoff across and the resonance upwards.
    const auto handleCentre = display->getHandle().getBounds().getCentre();
    // Full resonance lifts the handle's centre to the top of the plot, which starts 12 pixels
    // down.
    EXPECT_EQ (handleCentre.y, 12);
    EXPECT_NEAR (handleCentre.x, 12 + 500 * cutoff->convertTo0to1 (1000.0f), 1.0);
}

TEST_F (FilterResponseTest, HostChangesFromAnotherThreadRedrawTheCurveAndWriteNothingBack)
{
    make();
    // With the cutoff at 1000 Hz, 3 kHz lies far down the slope. Once the cutoff is 4000 Hz it
    // lies in the pass band, so the level has to jump.
    const float before = levelAt (3000.0);
    const int handleX = display->getHandle().getX();
    std::thread host ([this] { cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (4000.0f)); });
    host.join();
    ASSERT_TRUE (pumpUntil ([&] { return display->cutoff > 3999.0f; }));
    // The extra pumping leaves time for a write-back, which would add events to the single value
    // logged for the host thread's own write.
    pump (50);
    EXPECT_GT (levelAt (3000.0), before + 20.0f) << "3 kHz now passes";
    EXPECT_GT (display->getHandle().getX(), handleX);
    EXPECT_EQ (cutoffLog->events(), "value");
    EXPECT_EQ (resonanceLog->events(), "");

    set (*type, type->convertTo0to1 (2.0f));
    EXPECT_EQ (display->filterType, 2);
    // The cutoff is still 4000 Hz, so 400 Hz is a tenth of it and far below what a high-pass lets
    // through.
    EXPECT_LT (levelAt (400.0), -29.0f) << "the high-pass curve";
}

TEST_F (FilterResponseTest, APressOnTheCurveAreaIsAGestureThatChangesNothing)
{
    make();
    const float cutoffBefore = cutoff->getValue(), resonanceBefore = resonance->getValue();
    // At half resonance the handle's centre is at y = 12 + 100 = 112, so this point is 68 pixels
    // below it and the press lands on the display itself.
    const juce::Point<float> away (400.0f, 180.0f);
    press (*display, away);
    // Half a second lets both ramps run to their ends, so they can be compared exactly.
    tick (0.5);
    EXPECT_EQ (display->getHandle().getHoverRamp().value, 1.0f) << "the handle shows hovered";
    EXPECT_EQ (display->getHandle().getPressRamp().value, 1.0f) << "and pressed";
    picture ("FilterResponse_pressed");
    release (*display, away);
    tick (0.5);
    EXPECT_EQ (display->getHandle().getPressRamp().value, 0.0f);
    EXPECT_EQ (cutoff->getValue(), cutoffBefore);
    EXPECT_EQ (resonance->getValue(), resonanceBefore);
    // The press opens a gesture on both parameters and the release closes it. Without movement no
    // value comes between them.
    EXPECT_EQ (cutoffLog->events(), "begin end");
    EXPECT_EQ (resonanceLog->events(), "begin end");
}

TEST_F (FilterResponseTest, ADragSetsCutoffAcrossAndResonanceUpwardsAsOneGesture)
{
    make();
    struct Case { juce::Point<float> to; float cutoffNormalised, resonance; };
    // Targets are in display coordinates. The first two lie outside the plot and must be limited
    // to its edges. The third is its centre, 12 + 250 = 262 across and 12 + 100 = 112 down, so
    // both values become 0.5.
    const Case cases[] = {
        { { -50.0f, 400.0f }, 0.0f, 0.0f },   // far left and bottom: the range's bottom, no resonance
        { { 600.0f, -50.0f }, 1.0f, 1.0f },   // far right and top
        { { 262.0f, 112.0f }, 0.5f, 0.5f },   // the plot's centre
    };
    for (const auto& c : cases)
    {
        // Each drag is judged alone, so events of the previous case are dropped first.
        cutoffLog->clear();
        resonanceLog->clear();
        const auto start = display->getHandle().getLocalBounds().toFloat().getCentre();
        press (display->getHandle(), start);
        // The mouse helpers take coordinates local to the handle. The conversion is repeated for
        // the release because the handle has moved with the drag, and the same display point now
        // has other local coordinates.
        drag (display->getHandle(), display->getHandle().getLocalPoint (display.get(), c.to));
        release (display->getHandle(), display->getHandle().getLocalPoint (display.get(), c.to));
        EXPECT_NEAR (cutoff->getValue(), c.cutoffNormalised, 1.0e-3f) << c.to.toString();
        EXPECT_NEAR (resonance->getValue(), c.resonance, 1.0e-3f) << c.to.toString();
        for (auto* log : { cutoffLog.get(), resonanceLog.get() })
        {
            const auto events = juce::String (log->events());
            EXPECT_TRUE (events.startsWith ("begin value") && events.endsWith ("end")) << events;
            // If the first and the last "begin" are at the same index there is just one, so the
            // whole drag was a single gesture.
            EXPECT_EQ (events.indexOf ("begin"), events.lastIndexOf ("begin")) << events;
        }
    }
    EXPECT_NEAR (display->cutoff, cutoff->convertFrom0to1 (0.5f), 0.5f) << "the display took the value back";
}

TEST_F (FilterResponseTest, ARightButtonDragWritesNothing)
{
    make();
    const float before = cutoff->getValue();
    press (*display, juce::Point<float> (100.0f, 100.0f), {}, Mods::rightButtonModifier);
    drag (*display, { 400.0f, 20.0f }, {}, Mods::rightButtonModifier);
    release (*display, juce::Point<float> (400.0f, 20.0f));
    EXPECT_EQ (cutoff->getValue(), before);
    EXPECT_EQ (cutoffLog->events(), "");
    EXPECT_EQ (resonanceLog->events(), "");
}

TEST_F (FilterResponseTest, NarrowAndVeryWideDisplays)
{
    make();
    display->getHandle().setVisible (false); // only the curve counts here
    // The margins take 24 pixels, so a width of 24 leaves a plot of zero width and 10 leaves less
    // than nothing. Both must give no points.
    for (const int width : { 24, 10 })
    {
        display->setSize (width, displayHeight);
        EXPECT_EQ (display->getNumPoints(), 0) << width;
        EXPECT_EQ (countPixelsUnlike (render (*display), juce::Colours::transparentBlack, 0.05f), 0) << "nothing drawn";
    }

    display->setSize (1200, displayHeight);
    ASSERT_EQ (display->getNumPoints(), FilterResponse::maxPoints) << "the point table's size at most";
    EXPECT_EQ (display->getPoint (0).x, 0.0f);
    // The plot is 1200 - 24 = 1176 pixels wide, more than the table holds, so the points are 1176
    // / 800 = 1.47 pixels apart. The last one is one step short of the right edge, at 1174.53.
    EXPECT_NEAR (display->getPoint (FilterResponse::maxPoints - 1).x, 1176.0f - 1176.0f / 800.0f, 1.0e-3f)
        << "the points spread across the whole plot";
    for (int i = 0; i < display->getNumPoints(); ++i)
    {
        ASSERT_TRUE (std::isfinite (display->getPoint (i).y)) << i;
        ASSERT_GE (display->getPoint (i).y, 0.0f);
    }
    // The resonant peak still lies under the handle.
    setFilter (0, 1000.0f, 1.0f);
    int peak = 0;
    for (int i = 0; i < display->getNumPoints(); ++i)
        if (display->getPoint (i).y < display->getPoint (peak).y)
            peak = i;
    // A point's x counts from the plot's left edge and the handle's from the display's, hence the
    // added 12.
    EXPECT_NEAR (12.0f + display->getPoint (peak).x, (float) display->getHandle().getBounds().getCentreX(), 12.0f);
    display->getHandle().setVisible (true);
    picture ("FilterResponse_wide");
}

TEST_F (FilterResponseTest, AMissingParameterLeavesTheDisplayDisabledAndEmpty)
{
    // Only the display gets this module ID. The fixture's parameters and logs still belong to
    // AnalogFilter1.
    make ("synth0-voice0-AnalogFilter9");
    EXPECT_FALSE (display->isEnabled());
    EXPECT_FALSE (display->hasAttachment());
    EXPECT_FALSE (display->getHandle().isVisible());
    EXPECT_EQ (countPixelsUnlike (picture ("FilterResponse_missing"), ThemePalette::panelBackground, 0.05f), 0);

    // This message opens the list of a working display, as the popup list test shows. The matching
    // end message is sent so that no macro drag is left open.
    postMacroMessage (MessageId::macroDragStarted);
    EXPECT_FALSE (display->getPopupList().isPopupShowing());
    postMacroMessage (MessageId::macroDragEnded);
}

TEST_F (FilterResponseTest, ThePopupListFollowsThePointerAndTheMacroMessages)
{
    make();
    auto& list = display->getPopupList();
    ASSERT_EQ (list.getRows().size(), 2u);
    EXPECT_EQ (list.getRows()[0]->getShownName(), "Freq.");
    EXPECT_EQ (list.getRows()[1]->getShownName(), "Res.");

    hover (*display, juce::Point<float> (100.0f, 100.0f));
    EXPECT_TRUE (list.isPopupShowing());
    // The list is a child of the main window and not of the display, so the picture below is cut
    // out of a rendering of the main window.
    ASSERT_EQ (list.getParentComponent(), static_cast<juce::Component*> (&ed().getMainWindow()));
    // The wait only lets the fade finish for the picture, so its result is not checked.
    pumpUntil ([&] { return list.getAlpha() > 0.99f; }, 1000);
    writeSnapshot (render (ed().getMainWindow()).getClippedImage (list.getBounds().expanded (4)), "FilterResponse_popup");
    hover (display->getHandle());
    EXPECT_TRUE (list.isPopupShowing()) << "moving onto the handle keeps it";
    exit (*display);
    EXPECT_FALSE (list.isPopupShowing()) << "leaving starts the hide";

    // A hovered macro that drives neither parameter leaves the list alone.
    postMacroMessage (MessageId::macroHoverStarted, "macroA");
    // Nothing is assigned to the macro yet. The same message opens the list further down, once the
    // cutoff belongs to it.
    EXPECT_FALSE (list.isPopupShowing());
    processor().getMacroManager().assignParameterToMacro (cutoffID, "macroA");
    postMacroMessage (MessageId::macroHoverStarted, "macroB");
    EXPECT_FALSE (list.isPopupShowing());
    postMacroMessage (MessageId::macroHoverStarted, "macroA");
    EXPECT_TRUE (list.isPopupShowing());
    postMacroMessage (MessageId::macroHoverEnded, "macroA");
    EXPECT_FALSE (list.isPopupShowing());

    // The drag messages name no macro, so unlike hovering they open the list without asking which
    // parameters a macro drives.
    postMacroMessage (MessageId::macroDragStarted);
    EXPECT_TRUE (list.isPopupShowing());
    postMacroMessage (MessageId::macroDragEnded);
    EXPECT_FALSE (list.isPopupShowing());
}
} // namespace
