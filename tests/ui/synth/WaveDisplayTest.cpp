#include "support/GuiFixture.h"

#include "engine/graph/AudioGraph.h"
#include "engine/graph/ModuleBase.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/WaveDisplay.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String lfo { "synth0-voice0-LFO1-" };

struct WaveDisplayTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& param (const juce::String& name)
    {
        return *processor().getParamManager().getParameter (lfo + name);
    }
    void setChoice (const juce::String& name, int index)
    {
        auto& p = param (name);
        p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    }

    WaveDisplay& make (int w = 341, int h = 40)
    {
        display = std::make_unique<WaveDisplay> (ed(), ThemePalette::lfo);
        display->setSize (w, h);
        return *display;
    }

    // Renders blocks with a key held, so the LFO runs; the display reads its phase.
    void startAudio()
    {
        processor().setPlayConfigDetails (0, 2, 48000.0, 512);
        processor().prepareToPlay (48000.0, 512);
        block.setSize (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        processor().processBlock (block, midi);
    }
    void renderBlock()
    {
        juce::MidiBuffer none;
        processor().processBlock (block, none);
    }

    void TearDown() override
    {
        display.reset();
        param ("hostsync").setValueNotifyingHost (0.0f);
        setChoice ("shape", 0);
        GuiFixture::TearDown();
    }

    std::unique_ptr<WaveDisplay> display;
    juce::AudioBuffer<float> block;
};

// Moves between the high and the low level of a rendered square wave (a point on the
// way, at the centre line, counts as neither).
int levelChanges (const std::vector<float>& ys)
{
    const auto [lo, hi] = std::minmax_element (ys.begin(), ys.end());
    const float mid = (*lo + *hi) / 2.0f;
    int changes = 0, state = 0;
    for (auto y : ys)
    {
        const int now = y < mid - 2.0f ? 1 : (y > mid + 2.0f ? -1 : 0);
        if (now != 0 && state != 0 && now != state)
            ++changes;
        if (now != 0)
            state = now;
    }
    return changes;
}
} // namespace

TEST_F (WaveDisplayTest, RateSetsTheCyclesShownAndTheRenderedCurveFollows)
{
    struct Case
    {
        bool sync;
        int division;  // "1/64" .. "full bar"
        float speed;   // normalised free speed
        float cycles;
        int whole;
    };
    const Case cases[] = {
        { true, 0, 0.0f, 5.0f, 5 },     { true, 1, 0.0f, 2.5f, 2 },  { true, 2, 0.0f, 1.25f, 1 },
        { true, 3, 0.0f, 1.0f, 1 },     { true, 6, 0.0f, 1.0f, 1 },  { false, 0, 0.0f, 1.0f, 1 },
        { false, 0, 0.05f, 1.0f, 1 },   { false, 0, 0.5f, 5.0f, 5 }, { false, 0, 1.0f, 10.0f, 10 },
    };

    setChoice ("shape", 3); // "Square"
    auto& d = make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sync ? "synced " : "free ") + juce::String (c.division) + " "
                      + juce::String (c.speed));
        param ("hostsync").setValueNotifyingHost (c.sync ? 1.0f : 0.0f);
        setChoice ("speed_bpm", c.division);
        param ("speed").setValueNotifyingHost (c.speed);
        fireTimer (d);

        EXPECT_NEAR (d.getCyclesShown(), c.cycles, 0.01f); // the speed snaps to its range
        EXPECT_EQ (d.getWholeCycles(), c.whole);

        // One point per pixel step between the 3 px margins (the last one is the start
        // of the next cycle); a square wave jumps twice per cycle.
        ASSERT_EQ (d.getPoints().size(), (size_t) (341 - 6 + 1));
        EXPECT_EQ (levelChanges (d.getPoints()), (int) std::floor (2.0f * c.cycles));
    }
}

TEST_F (WaveDisplayTest, CursorRunsOverWholeCyclesOnlyAndHidesWhenTheLfoStops)
{
    // "1/32" at the default 120 BPM: 2.5 cycles drawn, the cursor wraps after 2.
    param ("hostsync").setValueNotifyingHost (1.0f);
    setChoice ("speed_bpm", 1);
    auto& d = make();
    WaveDisplay empty (ed(), ThemePalette::lfo); // never sized: no image
    startAudio();

    float highest = 0.0f;
    int wraps = 0;
    float previous = 0.0f;
    juce::Image lit;
    for (int i = 0; i < 120; ++i)
    {
        renderBlock();
        fireTimer (d);
        fireTimer (empty);
        highest = std::max (highest, d.getCursorPos());
        wraps += d.getCursorPos() < previous - 0.3f ? 1 : 0;
        previous = d.getCursorPos();
        ASSERT_TRUE (std::isfinite (empty.getCursorPos()));
        if (d.getCursorPos() > 0.3f && d.getCursorPos() < 0.6f && ! lit.isValid())
        {
            // On the tab's card, as the user sees it.
            lit = juce::Image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
            juce::Graphics g (lit);
            g.fillAll (ThemePalette::panelBackground);
            g.drawImageAt (render (d), 0, 0);
            writeSnapshot (lit, "WaveDisplay_cursor");
        }
    }
    EXPECT_LE (highest, 0.8f + 1.0e-4f);
    EXPECT_GT (highest, 0.7f);
    EXPECT_GE (wraps, 2);

    // The cursor is a white dot on the dim curve; the trail brightens the curve behind it.
    ASSERT_TRUE (lit.isValid());
    EXPECT_GT (countPixelsNear (lit, juce::Colours::white, 30), 8);

    // No new blocks: the phase stands still, the cursor goes, the dim wave stays.
    fireTimer (d);
    fireTimer (d);
    EXPECT_EQ (d.getCursorPos(), 0.0f);
    EXPECT_EQ (d.getCycleIndex(), 0);
    const auto stopped = snapshot (d, "WaveDisplay_stopped");
    EXPECT_EQ (countPixelsNear (stopped, juce::Colours::white, 30), 0);
    EXPECT_GT (countPixelsUnlike (stopped, juce::Colours::black, 0.1f), 300);
}

TEST_F (WaveDisplayTest, WithoutAnImageTheCycleCountIsStillKnown)
{
    param ("hostsync").setValueNotifyingHost (1.0f);
    setChoice ("speed_bpm", 0);
    auto& d = make (0, 0);
    EXPECT_FALSE (d.getImage().isValid());
    EXPECT_FLOAT_EQ (d.getCyclesShown(), 5.0f);
    EXPECT_TRUE (d.getPoints().empty());

    // Sized later, it renders with that count; shrunk below 1 px it drops the image.
    d.setSize (200, 30);
    EXPECT_EQ (d.getPoints().size(), (size_t) 195);
    d.setSize (5, 30);
    EXPECT_TRUE (d.getPoints().empty());
    render (d);
    d.setSize (0, 30);
    EXPECT_FALSE (d.getImage().isValid());
    render (d);
}

TEST_F (WaveDisplayTest, ShapeFollowsTheParameterAndTheMenuWritesIt)
{
    auto& d = make();
    auto* module = processor().getSynthManager().getGraph().getModule ("synth0-voice0-LFO1");
    ASSERT_NE (module, nullptr);
    EXPECT_EQ (d.getName(), "LFO");
    EXPECT_EQ (d.getNumItems(), 5);
    EXPECT_EQ (d.getTable(), module->getTable ("Sine"));
    const auto sinePoints = d.getPoints();

    // From elsewhere (a preset, the wave buttons): the table and the curve change.
    setChoice ("shape", 4);
    EXPECT_TRUE (pumpUntil ([&] { return d.getTable() == module->getTable ("Noise"); }));
    EXPECT_EQ (d.getSelectedId(), 5);
    EXPECT_NE (d.getPoints(), sinePoints);

    // From the display's own menu: the parameter follows.
    d.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param ("shape")).getIndex(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return d.getTable() == module->getTable ("Saw"); }));

    // A press on the display opens the shape menu.
    juce::Component parent;
    parent.setSize (400, 60);
    parent.addAndMakeVisible (d);
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    press (d); // checked at once: a bare X server may close it for want of focus
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the menu is shown";
    EXPECT_TRUE (d.isPopupActive());
    juce::PopupMenu::dismissAllActiveMenus();
    release (d);
    pump (20);
}

TEST_F (WaveDisplayTest, TimerRunsOnlyWhileShowing)
{
    juce::Component parent;
    parent.setSize (400, 60);
    auto& d = make();
    parent.addAndMakeVisible (d);
    EXPECT_FALSE (d.isTimerRunning());

    hover (parent); // puts it on the screen
    EXPECT_TRUE (d.isTimerRunning());
    parent.setVisible (false);
    EXPECT_FALSE (d.isTimerRunning());
    parent.setVisible (true);
    EXPECT_TRUE (d.isTimerRunning());
    parent.removeChildComponent (&d);
    EXPECT_FALSE (d.isTimerRunning());
}
