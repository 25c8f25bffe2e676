/*
 * Drives the marker overlay of the sample editor with hand-made mouse events passed straight to
 * its mouse methods, so no real pointer is needed. Each test starts from default parameters, a
 * full region, looping off and a silent 2 s sample, with the overlay lying over a waveform view in
 * a plain parent. Results are read back from the normalised parameters, the overlay's layout
 * fields and the view's range. Markers written straight to the parameters need updateLayout()
 * before handle positions are used, while showRange() does that itself.
 */
#include "support/GuiFixture.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/SampleManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/SampleEditorOverlay.h"
#include "ui/samples/WaveformView.h"

#include <thread>

namespace
{
// The order is fixed: value(), setLoopOn(), setMarkers() and the overlay's constructor call pick
// entries by index, so value (5) reads loop_start.
constexpr const char* ids[] { "synth0-voice0-Sampler1-start",     "synth0-voice0-Sampler1-end",
                              "synth0-voice0-Sampler1-attack",    "synth0-voice0-Sampler1-decay",
                              "synth0-voice0-Sampler1-loop_on",   "synth0-voice0-Sampler1-loop_start",
                              "synth0-voice0-Sampler1-loop_end",  "synth0-voice0-Sampler1-cross_fade_amt",
                              "synth0-voice0-Sampler1-reverse" };

struct SampleEditorOverlayTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        for (auto* id : ids)
            if (auto* p = param (id))
                p->setValueNotifyingHost (p->getDefaultValue());
        setLoopOn (false);
        // Start and loop start at 0, end and loop end at 1, so region and loop both cover the
        // whole sample.
        setMarkers (0.0f, 1.0f, 0.0f, 1.0f);
        loadSample ({});
        processor().getSampleManager().waveformRange = {};
        view = std::make_unique<WaveformView> (ed());
        overlay = std::make_unique<SampleEditorOverlay> (ed(), ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7], ids[8], view.get());
        // 828 is 800 pixels of waveform plus a margin of 14 on each side. With the whole sample in
        // view, 8 pixels are therefore 0.01 of a marker's value.
        parent.setSize (828, 160);
        parent.addAndMakeVisible (*view);
        parent.addAndMakeVisible (*overlay);
        overlay->setBounds (0, 0, 828, 132);
        // waveArea follows from the overlay's size, so the overlay must get its bounds first.
        view->setBounds (overlay->waveArea);
        showRange (0.0f, 2.0f, 2.0f);
    }
    void TearDown() override
    {
        // The overlay was given a raw pointer to the view, so it is destroyed first. Both are gone
        // before the parameters return to their defaults.
        overlay.reset();
        view.reset();
        for (auto* id : ids)
            if (auto* p = param (id))
                p->setValueNotifyingHost (p->getDefaultValue());
        processor().getSynthManager().getVoices().front()->sampler->clearSample();
        processor().getSampleManager().waveformRange = {};
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter* param (const char* id) { return processor().getParamManager().getParameter (id); }
    float value (int i) { return param (ids[i])->getValue(); }
    void setLoopOn (bool on) { param (ids[4])->setValueNotifyingHost (on ? 1.0f : 0.0f); }
    // Takes normalised values. Each end goes to 1 before its start is written, so a start never
    // passes its end on the way. Going from 0.1-0.3 to 0.6-0.9, writing the start first would
    // briefly give 0.6 with an end of 0.3.
    void setMarkers (float start, float end, float loopStart, float loopEnd)
    {
        param (ids[1])->setValueNotifyingHost (1.0f);
        param (ids[0])->setValueNotifyingHost (start);
        param (ids[1])->setValueNotifyingHost (end);
        param (ids[6])->setValueNotifyingHost (1.0f);
        param (ids[5])->setValueNotifyingHost (loopStart);
        param (ids[6])->setValueNotifyingHost (loopEnd);
    }
    /** A 2 s sample at 1 kHz on the first voice's sampler, with the given zero crossings. */
    void loadSample (std::vector<std::pair<float, int>> crossings, int channels = 1)
    {
        orv::Sample sample;
        // The buffer holds four frames more than the length set below, and marker frames are
        // scaled by the full 2004: position 0.25 becomes frame 501.
        sample.audio = std::make_unique<juce::AudioBuffer<float>> (channels, 2004);
        // Silent audio, so the only crossings are those handed in. Direction 1 is rising and 0
        // falling.
        sample.audio->clear();
        sample.length = 2000;
        sample.sampleRate = 1000.0;
        for (auto [position, direction] : crossings)
            sample.markers.add (new orv::Marker (position * 2004.0f, position, direction));
        processor().getSynthManager().getVoices().front()->sampler->setSample (sample);
    }
    // Start, end and total are in seconds. The view's fields are written directly, so all of them
    // must agree before the range is sent: 0.5 to 1.5 of 2 s gives a visible length of 1 and a
    // zoom of 0.5.
    void showRange (float start, float end, float total)
    {
        view->totalLength = total;
        view->visibleStart = start;
        view->visibleEnd = end;
        view->visibleLength = end - start;
        view->zoom = (end - start) / total;
        view->sendViewRange();
        overlay->updateLayout();
    }
    // Both points are relative to c, which is also the event's component. The overlay can thus
    // tell a handle's event from one on itself, and has to convert handle positions to its own.
    juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> at, juce::Point<float> down, Mods mods, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, 1, dragged };
    }
    /** Presses the component at its centre (handle) or at a point (overlay), moves by dx in
        steps and releases, as the overlay hears it. */
    void dragBy (juce::Component& c, float dx, Mods mods = {}, std::optional<juce::Point<float>> at = {})
    {
        const auto down = at.value_or (c.getLocalBounds().toFloat().getCentre());
        overlay->mouseDown (eventOn (c, down, down, mods.withFlags (Mods::leftButtonModifier), false));
        // Each step is measured from the press, not from the step before: a dx of 80 gives 20, 40,
        // 60 and 80.
        for (int i = 1; i <= 4; ++i)
        {
            const auto to = down + juce::Point<float> (dx * (float) i / 4.0f, 0.0f);
            overlay->mouseDrag (eventOn (c, to, down, mods.withFlags (Mods::leftButtonModifier), true));
        }
        // The release carries no left button flag, since the button is already up by then.
        overlay->mouseUp (eventOn (c, down + juce::Point<float> (dx, 0.0f), down, mods, true));
    }

    // Does not own its children. A JUCE component takes itself out of its parent when destroyed,
    // so resetting the two pointers is enough.
    juce::Component parent;
    std::unique_ptr<WaveformView> view;
    std::unique_ptr<SampleEditorOverlay> overlay;
};

// Held during a drag, it turns snapping to zero crossings off for that drag.
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

//==============================================================================
TEST_F (SampleEditorOverlayTest, LayoutPlacesHandlesOnTheWholeSampleAndFollowsTheViewRange)
{
    setMarkers (0.5f, 1.0f, 0.5f, 1.0f);
    overlay->updateLayout();
    EXPECT_FLOAT_EQ (overlay->fullWidth, 800.0f);
    // The offset is the left edge of the view in sample pixels minus the 14 pixel margin, here 0 -
    // 14. A marker's x is its value times fullWidth minus this offset: 0.5 * 800 + 14 = 414.
    EXPECT_FLOAT_EQ (overlay->scrollOffset, -14.0f);
    EXPECT_FLOAT_EQ (overlay->startX, 414.0f);
    // The handle is 28 wide and centred on the marker: 414 - 14 = 400.
    EXPECT_EQ (overlay->startHandle.getBounds(), juce::Rectangle<int> (400, 0, 28, 30));
    EXPECT_EQ (overlay->waveArea, juce::Rectangle<int> (14, 15, 800, 117));

    // Message 18 alone moves the markers: half the sample visible from 0.5 s.
    showRange (0.5f, 1.5f, 2.0f);
    EXPECT_FLOAT_EQ (overlay->fullWidth, 1600.0f);
    // Half the sample now fills 800 pixels, so the whole is 1600 wide and the offset is 386. The
    // result is 414 again, because 1 s lies in the middle of both ranges.
    EXPECT_FLOAT_EQ (overlay->startX, 0.5f * 1600.0f - (0.25f * 1600.0f - 14.0f));
    // Scrolling changes pixel positions only; the parameter keeps its value.
    EXPECT_FLOAT_EQ (value (0), 0.5f);
}

TEST_F (SampleEditorOverlayTest, LoopHandlesShowAndHitOnlyWhileLooping)
{
    setMarkers (0.1f, 0.9f, 0.3f, 0.6f);
    overlay->updateLayout();
    EXPECT_FALSE (overlay->loopStartHandle.isVisible());
    // The same point is tried with looping off and on, so only the loop switch can explain the
    // different hit.
    const auto loopBarPoint = overlay->loopBarArea.getCentre().toFloat();
    EXPECT_EQ (overlay->findMarkerAt (eventOn (*overlay, loopBarPoint, loopBarPoint, {}, false)), SampleEditorOverlay::none);

    setLoopOn (true);
    overlay->updateLayout();
    EXPECT_TRUE (overlay->loopStartHandle.isVisible());
    EXPECT_EQ (overlay->loopStartHandle.getY(), 23);
    EXPECT_EQ (overlay->findMarkerAt (eventOn (*overlay, loopBarPoint, loopBarPoint, {}, false)), SampleEditorOverlay::loopBar);
    // The point is local to the handle, so the hit has to come from the event's component and not
    // from the bare coordinates.
    const auto centre = overlay->loopEndHandle.getLocalBounds().toFloat().getCentre();
    EXPECT_EQ (overlay->findMarkerAt (eventOn (overlay->loopEndHandle, centre, centre, {}, false)), SampleEditorOverlay::loopEnd);
    // A y of 5 keeps the point in the top strip, above the loop handles, which begin at 23.
    const auto barPoint = overlay->startEndBarArea.getCentre().toFloat().withY (5.0f);
    EXPECT_EQ (overlay->findMarkerAt (eventOn (*overlay, barPoint, barPoint, {}, false)), SampleEditorOverlay::startEndBar);
}

//==============================================================================
TEST_F (SampleEditorOverlayTest, ZeroCrossingSnapPicksTheNearerCrossingAndItsDirection)
{
    // Between two crossings the smaller distance wins: 0.3 is 0.05 from 0.25 and 0.2 from 0.5.
    // Outside them the sample's ends are used with direction 0, so 0.1 gives 0 and 0.8, beyond the
    // last crossing, gives 1.
    loadSample ({ { 0.25f, 1 }, { 0.5f, 0 }, { 0.75f, 1 } });
    struct Case { float d, expected; int direction; };
    for (auto c : { Case { 0.3f, 0.25f, 1 }, Case { 0.45f, 0.5f, 0 }, Case { 0.375f, 0.25f, 1 } /* tie: the lower */,
                    Case { 0.5f, 0.5f, 0 }, Case { 0.1f, 0.0f, 0 }, Case { 0.8f, 1.0f, 0 } })
    {
        // Neither valid direction is -1, so a call that leaves the argument untouched fails the
        // check below.
        int direction = -1;
        EXPECT_FLOAT_EQ (overlay->snapToZeroCrossing (c.d, direction), c.expected) << c.d;
        EXPECT_EQ (direction, c.direction) << c.d;
    }

    // Without crossings only the two ends remain, and exactly 0.5 goes to the upper one.
    loadSample ({});
    int direction = -1;
    EXPECT_EQ (overlay->snapToZeroCrossing (0.49f, direction), 0.0f);
    EXPECT_EQ (overlay->snapToZeroCrossing (0.5f, direction), 1.0f);
}

// One row of the drag table. Marker values are normalised, and a negative loopStartAfter means
// that neither loop point is checked.
struct DragCase
{
    const char* name;
    bool loopOn;
    float start, end, loopStart, loopEnd;
    int handle; // 0 start, 1 end, 2 loop start, 3 loop end, 4 start-end bar, 5 loop bar
    float dx;   // pixels; 800 px = the whole sample
    // When false, Shift is held during the drag.
    bool snap;
    float startAfter, endAfter, loopStartAfter, loopEndAfter;
};

TEST_F (SampleEditorOverlayTest, DraggingMovesMarkersWithinTheirNeighbours)
{
    // Pixels divided by 800 give the change in value. In the snapping row, 0.1 + 100 / 800 =
    // 0.225, and 0.22 is nearer than 0.5. With the bar against the end, 160 pixels are 0.2: the
    // start goes from 0.6 to 0.8, while the end would reach 1.1 and is held at 1, so the region
    // shrinks from 0.3 to 0.2. In the last row the start reaches 0.3, past the loop start at 0.2,
    // and takes it along.
    const std::vector<DragCase> cases {
        { "start follows the pointer with Shift", false, 0.1f, 0.9f, 0.1f, 0.9f, 0, 80.0f, false, 0.2f, 0.9f, -1, -1 },
        { "start stops at the end", false, 0.1f, 0.5f, 0.1f, 0.9f, 0, 600.0f, false, 0.5f, 0.5f, -1, -1 },
        { "end stops at the start", false, 0.3f, 0.5f, 0.1f, 0.9f, 1, -600.0f, false, 0.3f, 0.3f, -1, -1 },
        { "start snaps to the nearer crossing", false, 0.1f, 0.9f, 0.1f, 0.9f, 0, 100.0f, true, 0.22f, 0.9f, -1, -1 },
        { "loop start stops at the start", true, 0.3f, 0.9f, 0.4f, 0.8f, 2, -400.0f, false, 0.3f, 0.9f, 0.3f, 0.8f },
        { "loop end stops at the end", true, 0.1f, 0.7f, 0.4f, 0.6f, 3, 400.0f, false, 0.1f, 0.7f, 0.4f, 0.7f },
        { "the bar moves both without snapping", false, 0.1f, 0.3f, 0.1f, 0.9f, 4, 80.0f, true, 0.2f, 0.4f, -1, -1 },
        { "the bar against the end shortens the region", false, 0.6f, 0.9f, 0.1f, 0.9f, 4, 160.0f, false, 0.8f, 1.0f, -1, -1 },
        { "the loop bar moves both loop points", true, 0.0f, 1.0f, 0.2f, 0.4f, 5, 80.0f, false, 0.0f, 1.0f, 0.3f, 0.5f },
        { "start pushes the loop start along", true, 0.1f, 0.9f, 0.2f, 0.6f, 0, 160.0f, false, 0.3f, 0.9f, 0.3f, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadSample ({ { 0.15f, 1 }, { 0.22f, 0 }, { 0.5f, 1 } });
        // The loop may lie outside the region only while looping is off, so all four markers are
        // placed first and the loop is switched on afterwards.
        setLoopOn (false);
        setMarkers (c.start, c.end, c.loopStart, c.loopEnd);
        setLoopOn (c.loopOn);
        // Handles and bars must be at their new places before the press, as the drag starts from
        // their centres.
        overlay->updateLayout();

        const auto mods = c.snap ? Mods() : shift;
        switch (c.handle)
        {
            case 0: dragBy (overlay->startHandle, c.dx, mods); break;
            case 1: dragBy (overlay->endHandle, c.dx, mods); break;
            case 2: dragBy (overlay->loopStartHandle, c.dx, mods); break;
            case 3: dragBy (overlay->loopEndHandle, c.dx, mods); break;
            // The bars have no component of their own here, so the press goes to the overlay at
            // the centre of the bar's area.
            case 4: dragBy (*overlay, c.dx, mods, overlay->startEndBarArea.getCentre().toFloat()); break;
            default: dragBy (*overlay, c.dx, mods, overlay->loopBarArea.getCentre().toFloat()); break;
        }
        EXPECT_NEAR (value (0), c.startAfter, 1.0e-4f);
        EXPECT_NEAR (value (1), c.endAfter, 1.0e-4f);
        if (c.loopStartAfter >= 0.0f)
        {
            EXPECT_NEAR (value (5), c.loopStartAfter, 1.0e-4f);
            EXPECT_NEAR (value (6), c.loopEndAfter, 1.0e-4f);
        }
        // Releasing must drop the marker and turn snapping back on, also after a drag with Shift.
        EXPECT_EQ (overlay->pickedMarker, SampleEditorOverlay::none);
        EXPECT_TRUE (overlay->snapEnabled);
    }
}

TEST_F (SampleEditorOverlayTest, LoopHandlesRecordTheDirectionOfTheirCrossings)
{
    // At 800 pixels for the sample, 80 pixels take the loop start from 0.2 to 0.3 and -160 take
    // the loop end from 0.9 to 0.7, each onto a crossing.
    loadSample ({ { 0.3f, 1 }, { 0.7f, 0 }, { 0.8f, 1 } });
    setMarkers (0.0f, 1.0f, 0.2f, 0.9f);
    setLoopOn (true);
    overlay->updateLayout();
    dragBy (overlay->loopStartHandle, 80.0f);   // 0.3, rising
    dragBy (overlay->loopEndHandle, -160.0f);   // 0.7, falling
    EXPECT_FLOAT_EQ (value (5), 0.3f);
    EXPECT_FLOAT_EQ (value (6), 0.7f);
    EXPECT_EQ (overlay->loopStartDirection, 1);
    EXPECT_EQ (overlay->loopEndDirection, 0);
    dragBy (overlay->loopEndHandle, 80.0f, shift); // 0.8 exactly, direction still recorded
    EXPECT_EQ (overlay->loopEndDirection, 1);
}

//==============================================================================
TEST_F (SampleEditorOverlayTest, AutoScrollMovesTheViewAndTheMarkerButNeverPastTheSample)
{
    // Narrowed to 400 so that x 500 lies 100 pixels beyond the right edge.
    overlay->setBounds (0, 0, 400, 132);
    showRange (0.5f, 1.0f, 2.0f); // zoom 0.25
    setMarkers (0.4f, 0.6f, 0.0f, 1.0f);
    overlay->updateLayout();

    const auto down = overlay->endHandle.getLocalBounds().toFloat().getCentre();
    overlay->mouseDown (eventOn (overlay->endHandle, down, down, Mods::leftButtonModifier, false));
    // Events on a handle are local to it, so the handle's x is subtracted. The overlay has to add
    // it back, which lastDragX confirms.
    const juce::Point<float> outside ((float) (500 - overlay->endHandle.getX()), down.y); // overlay x 500
    overlay->mouseDrag (eventOn (overlay->endHandle, outside, down, Mods::leftButtonModifier, true));
    EXPECT_TRUE (overlay->isAutoScrolling());
    EXPECT_FLOAT_EQ (overlay->lastDragX, 500.0f);

    // Steps are called by hand, and no message loop runs in between, so the timer cannot add any
    // of its own.
    overlay->autoScrollStep(); // e = 100 / 400 = 0.25
    // The view moves by 0.2 * e * zoom = 0.2 * 0.25 * 0.25 = 0.0125 s.
    EXPECT_NEAR (view->visibleStart, 0.5f + 0.2f * 0.25f * 0.25f, 1.0e-5f);
    EXPECT_NEAR (view->visibleEnd, 1.0f + 0.2f * 0.25f * 0.25f, 1.0e-5f);
    // The marker moves by the same time as a fraction of the 2 s: 0.0125 / 2 = 0.00625. It thereby
    // keeps its place within the view while the view scrolls.
    EXPECT_NEAR (value (1), 0.6f + 0.25f * 0.2f / 2.0f * 0.25f, 1.0e-5f);

    // At 0.0125 s a step the view needs about 80 steps to reach the end, so most of these push
    // against the limit. The range must stop there with its 0.5 s length kept, not be squeezed.
    for (int i = 0; i < 1000; ++i)
        overlay->autoScrollStep();
    EXPECT_FLOAT_EQ (view->visibleEnd, 2.0f);
    EXPECT_NEAR (view->visibleEnd - view->visibleStart, 0.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (value (1), 1.0f);

    overlay->mouseUp (eventOn (overlay->endHandle, outside, down, {}, true));
    EXPECT_FALSE (overlay->isAutoScrolling());

    // At zoom 1 no timer runs.
    showRange (0.0f, 2.0f, 2.0f);
    overlay->mouseDown (eventOn (overlay->endHandle, down, down, Mods::leftButtonModifier, false));
    overlay->mouseDrag (eventOn (overlay->endHandle, outside, down, Mods::leftButtonModifier, true));
    EXPECT_FALSE (overlay->isAutoScrolling());
    overlay->mouseUp (eventOn (overlay->endHandle, outside, down, {}, true));
}

TEST_F (SampleEditorOverlayTest, LoopOrderFromAnotherThreadIsRestoredOnTheMessageThread)
{
    setMarkers (0.3f, 0.7f, 0.1f, 0.9f); // loop outside the region while looping is off
    auto* loopOn = param (ids[4]);
    loopOn->addListener (overlay->loopOnListener.get());

    std::thread host ([loopOn] { loopOn->setValueNotifyingHost (1.0f); });
    // Joined before the check, so the change is complete while this thread has not yet run its
    // message loop. A correction can only be waiting there at this point.
    host.join();
    EXPECT_FLOAT_EQ (value (5), 0.1f) << "nothing is written on the host's thread";
    // The result is not tested here; on a timeout the two checks below fail and show the values.
    // The loop is cut to the region: 0.1 becomes 0.3 and 0.9 becomes 0.7.
    pumpUntil ([this] { return value (5) == 0.3f; }, 2000);
    EXPECT_FLOAT_EQ (value (5), 0.3f);
    EXPECT_FLOAT_EQ (value (6), 0.7f);
    // The overlay owns the listener and the parameter keeps only a pointer to it, so it is removed
    // before TearDown destroys the overlay.
    loopOn->removeListener (overlay->loopOnListener.get());
}

TEST_F (SampleEditorOverlayTest, StereoLabelFollowsTheChannelCount)
{
    // The flag is set by hand; resized() is what carries it over to the label, so it follows each
    // change.
    overlay->isStereo = true;
    overlay->resized();
    EXPECT_TRUE (overlay->stereoLabel.isVisible());
    EXPECT_EQ (overlay->stereoLabel.getText(), "Stereo");
    overlay->isStereo = false;
    overlay->resized();
    EXPECT_FALSE (overlay->stereoLabel.isVisible());
}

TEST_F (SampleEditorOverlayTest, SnapshotShowsRegionFadesAndLoop)
{
    juce::AudioBuffer<float> audio (2, 2004);
    for (int i = 0; i < 2004; ++i)
    {
        // A sine that fades to about a third of its height after 900 frames. The right channel is
        // its mirror image, so the two channels can be told apart in the picture.
        const float s = 0.8f * std::sin ((float) i * 0.05f) * std::exp (-(float) i / 900.0f);
        audio.setSample (0, i, s);
        audio.setSample (1, i, -s);
    }
    setMarkers (0.1f, 0.85f, 0.3f, 0.7f);
    param (ids[2])->setValueNotifyingHost (0.1f);
    param (ids[7])->setValueNotifyingHost (0.3f);
    setLoopOn (true);
    // Goes straight to the view; the sampler keeps the silent sample from SetUp.
    view->setSampleAudio (audio, 2000, 1000.0);
    overlay->isStereo = true;
    // Set directly because no pointer is over the overlay.
    overlay->attackHovered = true;
    overlay->resized();

    juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
    {
        juce::Graphics g (image);
        // The parent is a bare component that paints nothing itself, so the background is filled
        // here.
        g.fillAll (juce::Colour (0xff1b1d21));
        // Paints the parent with both children into the image, which needs no window on the
        // desktop.
        parent.paintEntireComponent (g, false);
    }
    writeSnapshot (image, "sample-editor-overlay");
    // The handles' yellow outline and the region's tint are there.
    EXPECT_GT (countPixelsNear (image, juce::Colour (0xffffc100), 20), 200);
}
} // namespace
