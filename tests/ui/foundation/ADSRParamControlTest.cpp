/*
 * Drives one ADSRParamControl bound to four envelope parameters of a running processor and checks
 * where its handles sit, what it writes, what it reports and when it polls. Parameter values go in
 * through set, a control is built by make, and handle positions, gesture logs and the recorded
 * listener text are read back. The parameters belong to the processor rather than to the control,
 * so the fixture zeroes them before each test and puts the saved values back afterwards. Points
 * count from 1 in the control and the listener calls, while the arrays here count from 0, hence
 * the many "- 1" terms.
 */
#include "OfflineRender.h"
#include "support/AllocationCounter.h"
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ADSRParamControl.h"

#include <thread>

namespace
{
// The order fixes the numbering used throughout: element 0 is point 1 (attack), then decay,
// sustain and release as points 2, 3 and 4.
const std::array<juce::String, 4> envelopeIDs { "synth0-voice0-ADSR1-attack", "synth0-voice0-ADSR1-decay",
                                                "synth0-voice0-ADSR1-sustain", "synth0-voice0-ADSR1-release" };
const juce::String stageID { "synth0-voice0-ADSR1-stageOut" };
const juce::String levelID { "synth0-voice0-ADSR1-levelOut" };
const juce::Colour envelopeColour { 0xffe0a030 };

// 224 x 124: segments of 50 pixels, a graph 100 pixels high from y = 12.
constexpr int controlWidth = 224, controlHeight = 124;

// Turns listener callbacks into text such as "start1 value1 end1", so a test can check their order
// with one string comparison. Hovers go to a string of their own because moving the mouse to a
// handle may raise them in the middle of a drag sequence.
struct Calls : ADSRParamControl::Listener
{
    void adsrValueChanged (ADSRParamControl*, int p) override { add ("value", p); }
    void adsrDragStarted (ADSRParamControl*, int p) override { add ("start", p); }
    void adsrDragEnded (ADSRParamControl*, int p) override { add ("end", p); }
    void adsrHoverStarted (ADSRParamControl*, int p) override { add (hovers, "hover", p); }
    void adsrHoverEnded (ADSRParamControl*, int p) override { add (hovers, "unhover", p); }
    void add (const char* what, int p) { add (text, what, p); }
    // The space goes before each entry except the first, so startsWith, endsWith and whole-string
    // comparisons need no trimming.
    static void add (juce::String& s, const char* what, int p) { s << (s.isEmpty() ? "" : " ") << what << p; }
    juce::String text, hovers; // drags and values; hovers
};

struct ADSRParamControlTest : public rumblix::test::GuiFixture
{
    // Each value is saved before it is zeroed. If a parameter is missing, the assertion leaves
    // SetUp at once and the remaining pointers stay null, which TearDown checks for.
    void SetUp() override
    {
        for (size_t i = 0; i < 4; ++i)
        {
            parameters[i] = processor().getParamManager().getParameter (envelopeIDs[i]);
            ASSERT_NE (parameters[i], nullptr);
            saved[i] = parameters[i]->getValue();
            set (i + 1, 0.0f);
        }
    }
    void TearDown() override
    {
        // The logs and the control go before the values are restored, so those writes reach
        // neither of them. The explicit reset also matters for lifetime: calls is declared after
        // control and would otherwise be destroyed first, leaving the control with a dangling
        // listener.
        logs.clear();
        control.reset();
        for (size_t i = 0; i < 4; ++i)
            if (parameters[i] != nullptr)
                set (i + 1, saved[i]);
        GuiFixture::TearDown();
    }

    // The cast to a reference throws std::bad_cast if the fixture's editor is of another type, so
    // a wrong editor cannot go unnoticed.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Values that the control should start with must be set before this call. The listener is
    // added last, so nothing raised by construction or sizing is recorded.
    void make (std::array<juce::String, 4> ids = envelopeIDs, std::array<juce::Component*, 4> sources = {})
    {
        control = std::make_unique<ADSRParamControl> (ed(), ids, stageID, levelID, envelopeColour, sources);
        control->setSize (controlWidth, controlHeight);
        control->addListener (&calls);
    }
    // Takes a point from 1 to 4 and a value from 0 to 1. The write is wrapped in a complete
    // gesture, and the pump lets queued updates reach the control before the test looks at it.
    void set (size_t point, float normalised)
    {
        auto* p = parameters[point - 1];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalised);
        p->endChangeGesture();
        pump();
    }
    // Appends one log per parameter, so logs[point - 1] is right only if the vector was empty.
    // Call it after the set calls of the preparation, or their gestures would be missing from the
    // expected empty start.
    void logAll()
    {
        for (auto* p : parameters)
            logs.push_back (std::make_unique<rumblix::test::GestureLog> (p));
    }
    // Handle bounds are relative to the control, so the result can be compared directly with graph
    // coordinates.
    juce::Point<int> centreOf (int point) { return control->getHandle (point).getBounds().getCentre(); }
    // Presses handle k, drags it to a point in the control's coordinates and lets go.
    void dragHandle (int point, juce::Point<float> to, Mods button = Mods::leftButtonModifier)
    {
        auto& handle = control->getHandle (point);
        const auto start = handle.getLocalBounds().toFloat().getCentre();
        press (handle, start, {}, button);
        // Mouse positions are given relative to the handle, so the target is converted from the
        // control's coordinates first.
        drag (handle, handle.getLocalPoint (control.get(), to), {}, button);
        // The drag may have moved the handle, which changes the local coordinates of the same
        // target, so it is converted again.
        release (handle, handle.getLocalPoint (control.get(), to));
    }
    // The control painted over the panel colour, written for review.
    juce::Image picture (const juce::String& name)
    {
        // The panel colour is laid down first and the control drawn over it, so places the control
        // leaves transparent show that colour. The test for a missing parameter relies on this to
        // prove that nothing was drawn.
        juce::Image image (juce::Image::ARGB, control->getWidth(), control->getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (ThemePalette::panelBackground);
            g.drawImageAt (render (*control), 0, 0);
        }
        writeSnapshot (image, name);
        return image;
    }

    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::array<float, 4> saved {};
    std::unique_ptr<ADSRParamControl> control;
    std::vector<std::unique_ptr<rumblix::test::GestureLog>> logs;
    Calls calls;
};

TEST_F (ADSRParamControlTest, AllZeroValuesPutThePointsInTheCornersAndTheCurveAlongTheEdges)
{
    make();
    // With a margin of 12 on each side, the width gives (224 - 24) / 4 = 50 per segment and the
    // height gives 124 - 24 = 100.
    EXPECT_EQ (control->segmentWidth, 50.0f);
    EXPECT_EQ (control->graphHeight, 100);
    EXPECT_EQ (centreOf (1), juce::Point<int> (12, 12)) << "attack at the top-left corner";
    EXPECT_EQ (centreOf (2), juce::Point<int> (12, 112)) << "decay at the bottom-left corner";
    // The plateau starts after three full segments whatever attack and decay are: 12 + 3 x 50 =
    // 162. A level of 0 puts it at 12 + 100 = 112.
    EXPECT_EQ (centreOf (3), juce::Point<int> (162, 112)) << "sustain at the release start, bottom";
    EXPECT_EQ (centreOf (4), juce::Point<int> (162, 112));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (control->getHandle (k).getWidth(), 24);

    // The sustain handle is drawn above the release handle that shares its place.
    EXPECT_GT (control->getIndexOfChildComponent (&control->getHandle (3)),
               control->getIndexOfChildComponent (&control->getHandle (4)));

    // Red and green may each be off by up to 39 to allow for smoothed edges; blue is not compared.
    // The sampled places avoid the handles, which reach 12 pixels from their centres: at y = 60
    // the left edge lies between handles 1 and 2, and x = 90 lies between handles 2 and 3.
    const auto image = picture ("ADSRParamControl_all_zero");
    const auto isCurve = [&] (int x, int y) {
        const auto c = image.getPixelAt (x, y);
        return std::abs (c.getRed() - envelopeColour.getRed()) < 40 && std::abs (c.getGreen() - envelopeColour.getGreen()) < 40;
    };
    EXPECT_TRUE (isCurve (12, 60)) << "rises along the left edge";
    EXPECT_TRUE (isCurve (90, 112)) << "runs along the bottom";
    EXPECT_FALSE (isCurve (90, 60)) << "nothing in the middle";
}

// The values are set before the control exists, so this covers its first reading of the parameters
// rather than a later update. Decay takes its height from the sustain value, here 0.25.
TEST_F (ADSRParamControlTest, PointsFollowTheParameterValues)
{
    set (1, 0.5f);
    set (2, 1.0f);
    set (3, 0.25f);
    set (4, 0.5f);
    make();
    EXPECT_EQ (centreOf (1), juce::Point<int> (37, 12));   // 12 + 0.5 x 50
    EXPECT_EQ (centreOf (2), juce::Point<int> (87, 87));   // attack + 1 x 50; 12 + 0.75 x 100
    EXPECT_EQ (centreOf (3), juce::Point<int> (162, 87));  // 12 + 3 x 50
    EXPECT_EQ (centreOf (4), juce::Point<int> (187, 112)); // release start + 0.5 x 50
    picture ("ADSRParamControl_values");
}

// The cases run on one control and build on each other. The last attack case leaves attack at 0.5,
// so decay is measured from x = 37 and a drag to 300 clamps to 1. The last sustain case gives 1 -
// (37 - 12) / 100 = 0.75, which the final check sees as y = 37.
TEST_F (ADSRParamControlTest, DraggingAPointIsOneGestureOnItsParameterAndClampsAtTheGraph)
{
    set (1, 0.5f);
    set (3, 0.5f);
    make();
    struct Case { int point; juce::Point<float> to; float expected; };
    const Case cases[] = {
        { 1, { -40.0f, 12.0f }, 0.0f },   // attack left of the graph
        { 1, { 150.0f, 12.0f }, 1.0f },   // attack right of one segment
        { 1, { 37.0f, 12.0f }, 0.5f },
        { 3, { 162.0f, -30.0f }, 1.0f },  // sustain above the graph
        { 3, { 162.0f, 200.0f }, 0.0f },  // sustain below it
        { 3, { 162.0f, 37.0f }, 0.75f },
        { 2, { 300.0f, 50.0f }, 1.0f },   // decay, relative to the attack point
        { 4, { 187.0f, 112.0f }, 0.5f },  // release, relative to its start
    };
    for (const auto& c : cases)
    {
        logAll();
        calls.text.clear();
        dragHandle (c.point, c.to);
        auto* p = parameters[(size_t) c.point - 1];
        // Both sides end on the parameter's 0 to 1 scale. The expected position becomes a real
        // value through the control's own range and returns through the parameter, so a mismatch
        // between the two ranges would show.
        EXPECT_NEAR (p->convertTo0to1 (p->convertFrom0to1 (p->getValue())), p->convertTo0to1 ((float) control->ranges[(size_t) c.point - 1].convertFrom0to1 (c.expected)), 1.0e-3f)
            << "point " << c.point << " to " << c.to.toString();
        EXPECT_NEAR (control->values[(size_t) c.point - 1], c.expected, 1.0e-3f);
        const auto events = juce::String (logs[(size_t) c.point - 1]->events());
        EXPECT_TRUE (events.startsWith ("begin") && events.endsWith ("end")) << events;
        // First and last "begin" at the same index means there is exactly one, so the drag was not
        // split into several gestures.
        EXPECT_EQ (events.indexOf ("begin"), events.lastIndexOf ("begin")) << events;
        // Decay is dragged to y = 50 as well as sideways, so this also proves that its vertical
        // movement does not write the sustain parameter.
        for (size_t other = 0; other < 4; ++other)
        {
            if (other != (size_t) c.point - 1)
            {
                EXPECT_EQ (logs[other]->events(), "") << "point " << c.point << " touched parameter " << other + 1;
            }
        }
        EXPECT_TRUE (calls.text.startsWith ("start" + juce::String (c.point))) << calls.text;
        EXPECT_TRUE (calls.text.endsWith ("end" + juce::String (c.point))) << calls.text;
        // Points start at 1, so 0 means that no drag is in progress.
        EXPECT_EQ (control->getDragIndex(), 0);
        logs.clear();
    }
    // The handles moved with the values that came back from the parameters.
    EXPECT_EQ (centreOf (3), juce::Point<int> (162, 37));
}

// The target is the one that takes attack to 1 with the left button, so a value still at 0.5 shows
// that the button made the difference.
TEST_F (ADSRParamControlTest, ARightButtonDragBeginsAndEndsAGestureButWritesNothing)
{
    set (1, 0.5f);
    make();
    logAll();
    dragHandle (1, { 150.0f, 12.0f }, Mods::rightButtonModifier);
    EXPECT_EQ (logs[0]->events(), "begin end");
    EXPECT_NEAR (parameters[0]->getValue(), 0.5f, 1.0e-4f);
}

TEST_F (ADSRParamControlTest, HostChangesFromAnotherThreadMoveTheHandleAndWriteNothingBack)
{
    make();
    logAll();
    calls.text.clear();
    calls.hovers.clear();
    // The host writes without a surrounding gesture, so a correct log holds the single word
    // "value". Any "begin", "end" or second "value" would come from the control answering back.
    std::thread host ([this] { parameters[2]->setValueNotifyingHost (0.5f); });
    host.join();
    // The handle moves only once the message thread has handled the change, so the test waits for
    // it: 12 + (1 - 0.5) x 100 = 62. The further pump gives a late write-back time to show up in
    // the log.
    ASSERT_TRUE (pumpUntil ([&] { return centreOf (3).y == 62; })) << centreOf (3).toString();
    pump (50);
    EXPECT_EQ (logs[2]->events(), "value") << "only the host's own change";
    EXPECT_EQ (calls.text + calls.hovers, "") << "listeners hear nothing of host changes";
    EXPECT_EQ (centreOf (2).y, 62) << "the decay point sits on the sustain level";
}

TEST_F (ADSRParamControlTest, AChangeOnAnotherThreadWithTwentyBoundControlsAllocatesNothingThere)
{
    std::vector<std::unique_ptr<ADSRParamControl>> controls;
    for (int i = 0; i < 20; ++i)
    {
        controls.push_back (std::make_unique<ADSRParamControl> (ed(), envelopeIDs, stageID, levelID, envelopeColour));
        controls.back()->setSize (controlWidth, controlHeight);
    }
    // Work left over from building the controls is dealt with here, before the measured change.
    pump();

    // Starts at 1 so that the check fails if the thread never stores its count.
    std::size_t allocations = 1;
    std::thread other ([&] {
        // Armed inside the thread, so the cost of starting std::thread falls before the counted
        // span.
        AllocationCounter::ScopedArm arm;
        parameters[2]->setValueNotifyingHost (0.5f);
        allocations = arm.count();
    });
    other.join();
    EXPECT_EQ (allocations, 0u);
    // Shows that the change still arrived, since a control that ignored it would also allocate
    // nothing.
    EXPECT_TRUE (pumpUntil ([&] { return controls.back()->getHandle (3).getBounds().getCentreY() == 62; }));
}

// One unknown ID out of four is enough to switch the whole control off, including the points whose
// parameters exist.
TEST_F (ADSRParamControlTest, AMissingParameterLeavesTheControlDisabledAndEmpty)
{
    auto ids = envelopeIDs;
    ids[2] = "synth0-voice0-ADSR9-sustain";
    make (ids);
    EXPECT_FALSE (control->isEnabled());
    EXPECT_FALSE (control->hasAttachment());
    EXPECT_EQ (control->getParameter (3), nullptr);
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE (control->getHandle (k).isVisible());
    EXPECT_EQ (countPixelsUnlike (picture ("ADSRParamControl_missing"), ThemePalette::panelBackground, 0.05f), 0);

    hover (*control, juce::Point<float> (12.0f, 12.0f));
    EXPECT_FALSE (control->isPolling());
    control->updateNoteFeedback();
    EXPECT_FALSE (control->getNoteFeedback().isVisible());

    // A value set by the host does not reach it.
    logAll();
    // Parameter 1 does exist, so a value still at 0 shows that the control did not bind even its
    // valid IDs.
    set (1, 0.7f);
    EXPECT_EQ (control->values[0], 0.0f);
}

TEST_F (ADSRParamControlTest, PollsOnlyWhileShowing)
{
    make();
    EXPECT_FALSE (control->isPolling()) << "not on screen yet";

    // The window is destroyed at the end of the test, before the control held by the fixture. JUCE
    // parents do not own their children, so the control merely loses its parent.
    juce::Component window;
    window.setSize (controlWidth, controlHeight);
    window.addAndMakeVisible (*control);
    hover (window, juce::Point<float> (100.0f, 60.0f)); // puts the window on the screen
    // Being visible is not enough for a JUCE component to count as showing: its parents must be
    // visible and the top one on the desktop. Without a display the remaining checks cannot hold.
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    EXPECT_TRUE (control->isPolling());

    window.setVisible (false);
    EXPECT_FALSE (control->isPolling()) << "a hidden parent stops the poll";
    window.setVisible (true);
    EXPECT_TRUE (control->isPolling());
    control->setVisible (false);
    EXPECT_FALSE (control->isPolling());
    control->setVisible (true);
    window.removeChildComponent (control.get());
    EXPECT_FALSE (control->isPolling());
}

TEST_F (ADSRParamControlTest, TheNoteDotFollowsTheEnvelopeStageAndLevel)
{
    set (1, 1.0f);  // the longest attack: a few blocks stay inside it
    set (3, 0.5f);
    make();
    EXPECT_EQ (control->getNoteFeedback().getColour(), juce::Colour (0xffefce94)) << "halfway to white";

    auto& audio = processor();
    OfflineRender::prepare (audio, 48000.0, 64, 2);
    auto& synth = audio.getSynthManager();
    // Renders audio and then refreshes the dot by hand. The control is not on screen here, so its
    // own poll would not do it.
    const auto play = [&] (int samples, std::optional<juce::MidiMessage> m = {}) {
        juce::MidiBuffer midi;
        if (m)
            midi.addEvent (*m, 0);
        OfflineRender::render (audio, midi, samples, 64, 2);
        control->updateNoteFeedback();
    };
    const auto dot = [&] { return control->getNoteFeedback().getBounds().getCentre(); };

    play (64);
    EXPECT_FALSE (control->getNoteFeedback().isVisible()) << "no note: stage 0";

    // 4800 samples are 0.1 s at 48 kHz, which stays inside the longest attack.
    play (4800, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127));
    ASSERT_EQ ((int) synth.getModuleValue (stageID), 1);
    const float level = synth.getModuleValue (levelID);
    ASSERT_GT (level, 0.0f);
    EXPECT_TRUE (control->getNoteFeedback().isVisible());
    EXPECT_EQ (control->getNoteFeedback().getWidth(), 8);
    // The dot uses the same scale as the handles: a level of 0.25 would give 0.75 x 100 + 12 = 87.
    EXPECT_EQ (dot().y, juce::roundToInt ((1.0f - level) * 100.0f + 12.0f));
    EXPECT_GE (dot().x, 12);
    EXPECT_LE (dot().x, juce::roundToInt (control->attackX)) << "on the attack segment";

    // A short attack and decay: the sustain stage sits at the start of the plateau.
    set (1, 0.0f);
    set (2, 0.0f);
    // The first note is released and another started, so that a fresh envelope runs with the short
    // times. The 24000 samples that follow, half a second, take it to the sustain stage.
    play (64, juce::MidiMessage::noteOff (1, 48));
    play (64, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 127));
    play (24000);
    ASSERT_EQ ((int) synth.getModuleValue (stageID), 3);
    EXPECT_TRUE (control->getNoteFeedback().isVisible());
    EXPECT_EQ (dot().x, juce::roundToInt (control->decayX));
    EXPECT_EQ (dot().y, juce::roundToInt ((1.0f - synth.getModuleValue (levelID)) * 100.0f + 12.0f));
    picture ("ADSRParamControl_note_dot");

    // Nothing is rendered after the reset, so the dot has to go on the strength of the stage value
    // alone.
    synth.resetVoices();
    control->updateNoteFeedback();
    EXPECT_FALSE (control->getNoteFeedback().isVisible()) << "stage 0 again";
    audio.releaseResources();
}

TEST_F (ADSRParamControlTest, HoverReportsThePointAndHighlightComponentsLightTheirHandle)
{
    juce::Component window, sustainSlider;
    window.setSize (controlWidth, controlHeight + 40);
    // The sources follow the order of the IDs, so the third entry ties the slider to point 3. Null
    // entries leave the other points without a highlight component.
    make (envelopeIDs, { nullptr, nullptr, &sustainSlider, nullptr });
    window.addAndMakeVisible (*control);
    sustainSlider.setBounds (0, controlHeight, 100, 40);
    window.addAndMakeVisible (sustainSlider);
    set (1, 0.5f);

    hover (control->getHandle (1));
    // An empty spot of the graph, so the pointer leaves handle 1 without entering another and the
    // text holds one pair of hovers.
    hover (*control, juce::Point<float> (100.0f, 60.0f));
    EXPECT_EQ (calls.hovers, "hover1 unhover1");

    hover (sustainSlider);
    // Half a second is long enough for the ramp to reach its end, so exact values can be compared.
    tick (0.5);
    EXPECT_EQ (control->getHandle (3).getHoverRamp().value, 1.0f);
    EXPECT_EQ (control->getHandle (1).getHoverRamp().value, 0.0f);
    picture ("ADSRParamControl_sustain_highlighted");
    hover (window, juce::Point<float> (150.0f, 5.0f));
    tick (0.5);
    EXPECT_EQ (control->getHandle (3).getHoverRamp().value, 0.0f);
    control.reset(); // stops listening to the slider before it goes
}
} // namespace
