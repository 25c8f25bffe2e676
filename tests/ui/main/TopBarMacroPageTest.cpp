/*
 * Checks the macro page's top bar on a real editor: its layout, the volume slider with its handle
 * and meter, the tint from the blob colours, the action strings and the meter's timer. Tests build
 * the bar through make(), which lays it over a plain backdrop and connects a log for its action
 * strings. They read and write the bar's own fields, so a meter level is either set directly or
 * brought in by firing the slider's timer. A second fixture at the end counts paints on a volume
 * slider built without the bar.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "support/PaintCounting.h"

#include "OfflineRender.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/TopBarMacroPage.h"

namespace
{
/** A dark stand-in for the blob behind the bar, which has no background of its own. */
struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff30204a)); }
};

struct ActionLog : public juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

struct TopBarMacroPageTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    TopBarMacroPage& make (int width = 1176)
    {
        bar = std::make_unique<TopBarMacroPage> (ed());
        backdrop.setSize (width, 104);
        backdrop.addAndMakeVisible (*bar);
        bar->setBounds (0, 0, width, 104);
        bar->addActionListener (&actions);
        return *bar;
    }

    VolumeSliderMacroPage& volume() { return *bar->volume; }

    void TearDown() override
    {
        // The bar was built on the editor, so it goes before the fixture's own teardown. The null
        // check covers a test that never called make(), such as the paint test at the end.
        if (bar != nullptr)
            bar->removeActionListener (&actions);
        bar.reset();
        GuiFixture::TearDown();
    }

    Backdrop backdrop;
    ActionLog actions;
    std::unique_ptr<TopBarMacroPage> bar;
};
} // namespace

TEST_F (TopBarMacroPageTest, LayoutCentresThePresetButtonAndKeepsTheVolumeMarginFirst)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> logo, volume;
    };
    // The slider ends 40 pixels before the right edge and gives up its own width to keep that
    // margin: 1176 gives 992 + 144 = 1136, 150 leaves 110 - 85 = 25 beside the logo, and at 100
    // nothing is left.
    const Case cases[] = {
        { 1176, { 23, 21, 62, 62 }, { 992, 0, 144, 104 } },
        { 150, { 23, 21, 62, 62 }, { 85, 0, 25, 104 } },
        { 100, { 23, 21, 62, 62 }, { 85, 0, 0, 104 } },
        { 20, { -11, 21, 62, 62 }, { 20, 0, 0, 104 } },
    };
    auto& b = make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        b.setSize (c.width, 104);
        EXPECT_EQ (b.logo->getBounds(), c.logo);
        EXPECT_EQ (b.volume->getBounds(), c.volume);
        EXPECT_EQ (b.presetButton->getBounds(), juce::Rectangle<int> (711, 62).withCentre ({ c.width / 2, 52 }));
        EXPECT_EQ (b.logoShadowPath.getBounds(), b.logo->getBounds().toFloat());
        EXPECT_EQ (b.presetShadowPath.getBounds(), b.presetButton->getBounds().toFloat());
    }
    b.setSize (1176, 104);
    EXPECT_EQ (b.presetButton->getBounds(), juce::Rectangle<int> (233, 21, 711, 62));
    EXPECT_EQ (b.logo->getStyle(), 1);

    // The volume slider's track and meter bars, and the handle's body inside it.
    auto& v = volume();
    // The track is inset by half the handle's width at both ends, 18.5 + 107 + 18.5 = 144, so the
    // handle, 37 wide, stays inside the slider at both limits.
    EXPECT_FLOAT_EQ (v.trackLength, 107.0f);
    EXPECT_EQ (v.track, juce::Rectangle<float> (18.5f, 33.0f, 107.0f, 38.0f));
    EXPECT_EQ (v.leftBar, juce::Rectangle<float> (7.0f, 43.0f, 130.0f, 7.0f));
    EXPECT_EQ (v.rightBar, juce::Rectangle<float> (7.0f, 54.0f, 130.0f, 7.0f));
    EXPECT_EQ (v.handle.getBody(), juce::Rectangle<float> (7.0f, 11.0f, 23.0f, 38.0f));
}

TEST_F (TopBarMacroPageTest, HandleFollowsTheValueAndADragMovesItWithThePointer)
{
    make();
    auto& v = volume();
    auto* level = v.parameter;
    ASSERT_NE (level, nullptr);

    const float proportions[] = { 0.0f, 0.5f, 1.0f };
    for (auto p : proportions)
    {
        SCOPED_TRACE (p);
        level->setValueNotifyingHost (p);
        pump (30);
        // The handle's centre is at 18.5 + p * 107 and its left edge half a width, 18.5, before
        // that, so the offsets cancel: p = 1 gives x = 107 and a right edge of 144.
        const auto expectedX = juce::roundToInt (p * v.trackLength + 18.5f - 18.5f);
        EXPECT_EQ (v.handle.getBounds(), juce::Rectangle<int> (expectedX, 22, 37, 60));
    }

    level->setValueNotifyingHost (0.0f);
    pump (30);
    rumblix::test::GestureLog log (level);
    const auto start = v.handle.getBounds().getCentre().toFloat(); // in the slider's coordinates
    press (v.handle);
    // The press lands on the handle but the moves go to the slider, whose coordinates do not shift
    // as the handle moves. From value 0, half the track length must end at about 0.5.
    drag (v, { start.x + v.trackLength * 0.25f, start.y });
    drag (v, { start.x + v.trackLength * 0.5f, start.y });
    release (v, juce::Point<float> (start.x + v.trackLength * 0.5f, start.y));

    EXPECT_NEAR (v.valueToProportionOfLength (v.getValue()), 0.5, 0.02);
    EXPECT_NEAR (v.handle.getBounds().getCentreX(), start.x + v.trackLength * 0.5f, 1.5f);
    const auto events = log.events();
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test: the first logged event must open the gesture and the last must close it.
    EXPECT_EQ (events.rfind ("begin", 0), 0u) << events;
    EXPECT_EQ (events.substr (events.size() - 3), "end");
}

TEST_F (TopBarMacroPageTest, MeterShowsSilenceAsMinus100AndFollowsThePlayedNote)
{
    make();
    auto& v = volume();

    fireTimer (v);
    EXPECT_FLOAT_EQ (v.leftDb, -100.0f);
    EXPECT_FLOAT_EQ (v.rightDb, -100.0f);

    struct Case
    {
        float level, decibels;
    };
    // The conversion is 20 * log10 of the level with a floor at -100: 0.5 gives -6.02, while 1e-7
    // would give -140 and is raised to -100. Zero and negative levels have no logarithm and read
    // as the floor too.
    for (const auto& c : { Case { 0.0f, -100.0f }, Case { -1.0f, -100.0f }, Case { 1e-7f, -100.0f },
                           Case { 1.0f, 0.0f }, Case { 0.5f, -6.0206f }, Case { 2.0f, 6.0206f } })
        EXPECT_NEAR (VolumeSliderMacroPage::levelToDecibels (c.level), c.decibels, 1e-3) << c.level;

    auto& processor = this->processor();
    OfflineRender::prepare (processor, 48000.0, 512, 2);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    OfflineRender::render (processor, midi, 9600, 512, 2);

    // The tick takes the meters' module values into leftDb and rightDb, so it has to come after
    // the render. The comparison below reads the same modules again.
    fireTimer (v);
    auto& synth = processor.getSynthManager();
    EXPECT_GT (v.leftDb, -100.0f);
    EXPECT_FLOAT_EQ (v.leftDb, VolumeSliderMacroPage::levelToDecibels (synth.getModuleValue (v.leftMeterId)));
    EXPECT_FLOAT_EQ (v.rightDb, VolumeSliderMacroPage::levelToDecibels (synth.getModuleValue (v.rightMeterId)));
}

TEST_F (TopBarMacroPageTest, OnlyTheLevelAboveZeroDecibelsIsRed)
{
    auto& b = make();
    auto& v = volume();
    const auto zero = v.meterPosition (0.0f);
    EXPECT_GT (zero, v.leftBar.getX());
    EXPECT_LT (zero, v.leftBar.getRight());
    EXPECT_FLOAT_EQ (v.meterPosition (-100.0f), v.leftBar.getX());
    EXPECT_FLOAT_EQ (v.meterPosition (50.0f), v.leftBar.getRight());

    struct Case
    {
        float left, right;
        bool red;
    };
    // Exactly 0 dB still counts as not red; only the third case, with the left level at 2.5, may
    // show it.
    const Case cases[] = { { -100.0f, -100.0f, false }, { -12.0f, 0.0f, false }, { 2.5f, -6.0f, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        v.leftDb = c.left;
        v.rightDb = c.right;
        const auto image = render (v);
        const auto red = countPixelsNear (image, ThemePalette::alertRed, 60);
        EXPECT_EQ (red > 0, c.red);
        // Both bars share their x and width, so one mark serves the full image height. The column
        // just before the mark is left out because edge pixels there may be blended.
        for (int y = 0; y < image.getHeight(); ++y) // red starts at the 0 dB mark
            for (int x = 0; x < (int) zero - 1; ++x)
                ASSERT_NE (image.getPixelAt (x, y).getARGB(), ThemePalette::alertRed.getARGB()) << x << ", " << y;
    }
    snapshot (b, "TopBarMacroPage_meterOver0dB");
}

TEST_F (TopBarMacroPageTest, BlobColoursTintLogoPresetButtonAndHandle)
{
    auto& b = make();
    EXPECT_EQ (volume().handle.fillColour, juce::Colour (0x00000000)) << "transparent until the first colours";
    EXPECT_EQ (b.logo->logo->getColour(), juce::Colours::white);

    juce::ValueTree blob ("BLOB_CONFIG");
    juce::ValueTree environment (BlobIDs::ENVIRONMENT);
    blob.addChild (environment, -1, nullptr);
    // A change on the child reaches listeners on its parent tree, so the bar hears the
    // environment's properties from here. It is added before they are set because adding a
    // listener reports no existing values.
    blob.addListener (&b);
    environment.setProperty (BlobIDs::backgroundColor, "ff7600f0", nullptr);
    environment.setProperty (BlobIDs::foregroundColor, "ff4fc3c2", nullptr);
    blob.removeListener (&b);

    const juce::Colour fg (0xff4fc3c2), bg (0xff7600f0);
    EXPECT_EQ (b.logo->arrowColour, fg);
    EXPECT_EQ (b.logo->logo->getColour(), fg);
    EXPECT_EQ (b.presetButton->tintColour, fg);
    EXPECT_EQ (volume().handle.fillColour, fg);
    EXPECT_EQ (volume().handle.lineColour, bg);

    volume().leftDb = -6.0f;
    volume().rightDb = -9.0f;
    const auto image = snapshot (backdrop, "TopBarMacroPage_tinted");
    EXPECT_GT (countPixelsNear (image, fg, 40), 300) << "logo and handle in the blob colour";
}

TEST_F (TopBarMacroPageTest, PresetButtonSendsTheDialogActionStrings)
{
    auto& b = make();
    click (*b.presetButton);
    b.presetButton->onSavePresetRequested();
    // The strings are posted, not delivered during the click, so the loop has to run before the
    // list is compared.
    pumpUntil ([&] { return actions.messages.size() >= 2; }, 1000);
    EXPECT_EQ (actions.messages, juce::StringArray ({ "show preset dialog", "show saveas dialog" }));
}

TEST_F (TopBarMacroPageTest, MeterTimerRunsOnlyWhileTheSliderIsInView)
{
    make();
    EXPECT_FALSE (volume().isTimerRunning()) << "not on screen yet";
    hover (backdrop, juce::Point<float> (5.0f, 5.0f)); // puts it on the screen
    EXPECT_TRUE (volume().isTimerRunning());

    bar->setVisible (false);
    EXPECT_FALSE (volume().isTimerRunning());
    bar->setVisible (true);
    EXPECT_TRUE (volume().isTimerRunning());

    bar->setTopLeftPosition (0, -104); // slid out of the window, still visible
    EXPECT_FALSE (volume().isTimerRunning());
    // 54 of the 104 rows are inside the window again, and a part in view is enough to restart the
    // timer.
    bar->setTopLeftPosition (0, -50); // half way back in
    EXPECT_TRUE (volume().isTimerRunning());
}

namespace
{
/** Paint counts see every expose of the window: these tests run alone, after the
    others, so no other test's window covers or uncovers this one. */
struct TopBarMacroPageGui : public TopBarMacroPageTest
{
};

using CountingVolume = rumblix::test::PaintCounting<VolumeSliderMacroPage>;
} // namespace

TEST_F (TopBarMacroPageGui, MeterRepaintsOnlyForChangesAboveAHundredthOfADecibel)
{
    CountingVolume v (ed());
    backdrop.setSize (144, 104);
    backdrop.addAndMakeVisible (v);
    v.setBounds (0, 0, 144, 104);
    hover (backdrop, juce::Point<float> (1.0f, 1.0f)); // on screen, so repaints are real
    ASSERT_TRUE (pumpUntil ([&] { return v.paints > 0; }, 2000)) << "the window paints";
    v.stopTimer(); // the test ticks the meter itself

    // Silence reads -100 dB; the shown level starts a little off it.
    struct Case
    {
        float shown;
        bool repaints;
    };
    // Each value is compared with the -100 of silence: 0.005 off on either side is below the
    // limit, 0.02 off is above it.
    const Case cases[] = { { -100.005f, false }, { -99.995f, false }, { -100.02f, true }, { 0.0f, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        // Starting at -1 forces at least one pump. The loop ends once a pump brings no new paint,
        // so a late one is not counted for the next case.
        for (int settled = -1; settled != v.paints;) // no repaint left pending
        {
            settled = v.paints;
            pump (60);
        }
        v.leftDb = c.shown;
        v.rightDb = -100.0f;
        const int before = v.paints;
        fireTimer (v);
        pump (60);
        EXPECT_EQ (v.paints > before, c.repaints);
        // The new level is stored even when the change was too small to repaint.
        EXPECT_FLOAT_EQ (v.leftDb, -100.0f);
    }
    backdrop.removeChildComponent (&v);
}
