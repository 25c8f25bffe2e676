/*
 * Tests a mixer strip: mute button, volume slider with thumb and value text, level meter and
 * badge. The fixture binds one strip to the first mixer channel of the real processor and puts
 * volume and mute back afterwards. Meter levels and the mute fade advance only on timer ticks,
 * which the tests fire by hand to get exact counts. Pointer events are sent to the slider or its
 * thumb, and the result is read from the parameter. Two tests build the whole mixer panel, for the
 * badge's place and for a snapshot.
 */
#include "ui/synth/MixerControl.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "tools/render/OfflineRender.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/main/macros/MacroDot.h"
#include "ui/synth/MixerPanel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using R = juce::Rectangle<int>;
// Ends with the hyphen, so parameter and value names are appended directly.
const juce::String mixerID { "synth0-voice0-Mixer1-" };

struct MixerControlTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        volume = processor().getParamManager().getParameter (mixerID + "volCh0");
        mute = processor().getParamManager().getParameter (mixerID + "muteCh0");
        ASSERT_NE (volume, nullptr);
        ASSERT_NE (mute, nullptr);
        icon = juce::Drawable::createFromImageData (BinaryData::synth_icon_svg, BinaryData::synth_icon_svgSize);
        // The strip gets a plain pointer to the icon, which the fixture owns. The icon is declared
        // before the strip and so outlives it.
        strip = std::make_unique<MixerControl> (ed(), mixerID + "volCh0", mixerID + "rmsOut0", mixerID + "muteCh0", 1,
                                                "Synth", icon.get(), ThemePalette::synthChannel);
        strip->setSize (188, 47);
    }
    void TearDown() override
    {
        // Closes a menu that a failed test may have left open, before the strip it belongs to is
        // destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        strip.reset();
        // Volume is null if SetUp stopped at its first check, and then there is nothing to
        // restore.
        if (volume != nullptr)
        {
            set (*volume, volume->getDefaultValue());
            set (*mute, 0.0f);
        }
        // Ends a note started by a test and renders one second of its release. Without a prepare
        // call there is nothing to end.
        if (prepared)
        {
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            OfflineRender::render (processor(), off, 44100, 256, 2);
            processor().releaseResources();
        }
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Sets a normalised value inside a gesture and pumps messages, so real timers may tick in
    // here. Tests that count ticks avoid it after the strip is built.
    static void set (juce::RangedAudioParameter& p, float normalised)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
        pump();
    }
    MixerSlider& slider() { return strip->getSlider(); }

    juce::RangedAudioParameter* volume = nullptr;
    juce::RangedAudioParameter* mute = nullptr;
    std::unique_ptr<juce::Drawable> icon;
    std::unique_ptr<MixerControl> strip;
    bool prepared = false;
};
} // namespace

TEST_F (MixerControlTest, LaysOutButtonBarAndThumbAtTheMixerStripSize)
{
    EXPECT_EQ (strip->getMuteButton().getBounds(), R (0, 14, 24, 24));
    // The slider takes what the strip's width leaves after its offset: 188 - 28 = 160. The areas
    // below it are in the slider's own coordinates.
    EXPECT_EQ (slider().getBounds(), R (28, 0, 160, 47));
    EXPECT_EQ (slider().getValueLabel().getBounds(), R (6, 0, 50, 15));
    EXPECT_EQ (slider().getThumbTrack().toNearestInt(), R (12, 18, 136, 16));
    EXPECT_EQ (slider().getBackgroundArea().toNearestInt(), R (4, 20, 152, 12));
    EXPECT_EQ (slider().getBarArea().toNearestInt(), R (9, 24, 142, 4));
    EXPECT_EQ (slider().getMeter().getBounds(), R (9, 24, 142, 4));
    // Equal to the thumb track's width, so that a drag moves the thumb exactly as far as the
    // pointer.
    EXPECT_EQ (slider().getMouseDragSensitivity(), 136);

    for (float p : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        set (*volume, p);
        // The thumb is 34 wide and centred on the track, so its left edge is 12 + p * 136 - 17. At
        // p = 0.25 that is 34 - 5 = 29.
        EXPECT_EQ (slider().getThumb().getBounds(), R (juce::roundToInt (p * 136.0f) - 5, 9, 34, 34)) << p;
    }

    // Squeezed: rows take what is left of the height in order, nothing goes negative.
    strip->setSize (20, 10);
    EXPECT_EQ (slider().getBounds(), R (20, 0, 0, 10));
    EXPECT_EQ (slider().getBarArea().toNearestInt(), R (9, 16, 0, 0));
}

TEST_F (MixerControlTest, TheBadgeStandsAtTheSliderEndInTheMixerPanel)
{
    MixerPanel panel (ed());
    panel.setSize (248, 208);
    auto& synthSlider = panel.getSynthStrip().getSlider();
    // The badge is a child of the panel and not of the slider, so its bounds below are in panel
    // coordinates and may reach past the slider.
    EXPECT_EQ (synthSlider.getBadge().getTargetParent(), &panel);
    // Places the badge again now that the panel has its size.
    synthSlider.resized();
    EXPECT_EQ (synthSlider.getBadge().getBounds(), R (190, 45, 36, 36));
}

TEST_F (MixerControlTest, ADragOfTheTrackWidthSweepsTheRangeAndAPressAloneChangesNothing)
{
    set (*volume, 0.0f);
    auto& thumb = slider().getThumb();
    // The pointer offsets below are counted from this point, not from the previous drag position.
    const auto start = thumb.getLocalBounds().toFloat().getCentre();
    press (thumb, start);
    EXPECT_FLOAT_EQ (volume->getValue(), 0.0f) << "no jump to the pointer";
    drag (thumb, start + juce::Point<float> (68.0f, 0.0f));
    // 68 pixels are half of the 136 pixel track, so they sweep half of the range.
    EXPECT_NEAR (volume->getValue(), 0.5f, 0.01f);
    drag (thumb, start + juce::Point<float> (136.0f, 0.0f));
    EXPECT_NEAR (volume->getValue(), 1.0f, 0.001f);
    release (thumb);
}

TEST_F (MixerControlTest, LevelsMapThroughTheVolumeRange)
{
    // The range runs from -60 to +3 dB. It is taken from the parameter itself, so meter and slider
    // share one scale.
    const auto range = dynamic_cast<juce::AudioParameterFloat*> (volume)->getNormalisableRange();
    struct Case
    {
        float level, expected;
    };
    // The levels are linear. Silence is minus infinity in dB and a negative level has no
    // logarithm, so both must end at 0, just as infinity must end at 1, and none may give a value
    // outside 0 to 1.
    const Case cases[] = {
        { 0.0f, 0.0f },                                                 // silence
        { -0.5f, 0.0f },                                                // nonsense below zero
        { juce::Decibels::decibelsToGain (-80.0f), 0.0f },              // below the range's start
        { juce::Decibels::decibelsToGain (-60.0f), 0.0f },              // the start itself
        { 1.0f, range.convertTo0to1 (0.0f) },                           // 0 dB on the slider's own scale
        { juce::Decibels::decibelsToGain (3.0f), 1.0f },                // the end
        { 10.0f, 1.0f },                                                // far above
        { std::numeric_limits<float>::infinity(), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (MixerSlider::levelToProportion (c.level, range), c.expected, 1.0e-4f) << c.level;
}

TEST_F (MixerControlTest, TheMeterFollowsTheChannelOfAPlayingProcessor)
{
    auto& meter = slider().getMeter();
    // A tick makes the meter read its level; before any note it has to read silence.
    fireTimer (meter);
    EXPECT_FLOAT_EQ (meter.getShownLevel(), 0.0f) << "silent before a note";

    OfflineRender::prepare (processor(), 44100.0, 256, 2);
    // Tells TearDown to end the note and release the processor, also when a check below fails.
    prepared = true;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    OfflineRender::render (processor(), midi, 8192, 256, 2);

    const float rms = processor().getSynthManager().getModuleValue (mixerID + "rmsOut0");
    ASSERT_GT (rms, 0.0f) << "the oscillator channel sounds";
    fireTimer (meter);
    const auto range = dynamic_cast<juce::AudioParameterFloat*> (volume)->getNormalisableRange();
    EXPECT_GT (meter.getShownLevel(), 0.0f);
    // Recomputes the expected proportion from the linear rms with the same mapping. The small
    // tolerance leaves room for the meter not following tiny changes.
    EXPECT_NEAR (meter.getShownLevel(), MixerSlider::levelToProportion (rms, range), 0.003f);
}

TEST_F (MixerControlTest, TheMeterPollsOnlyWhileShowing)
{
    juce::Component holder;
    holder.setSize (200, 60);
    holder.addAndMakeVisible (*strip);
    holder.addToDesktop (0);
    holder.setVisible (true);
    // Polling depends on the whole chain of parents being visible and on a window, so the test
    // hides the holder first and later takes the strip out of it.
    EXPECT_TRUE (slider().getMeter().isPolling());
    holder.setVisible (false);
    EXPECT_FALSE (slider().getMeter().isPolling()) << "an ancestor hidden";
    holder.setVisible (true);
    EXPECT_TRUE (slider().getMeter().isPolling());
    // The fixture still owns the strip; this only detaches it from the holder.
    holder.removeChildComponent (strip.get());
    EXPECT_FALSE (slider().getMeter().isPolling());
}

TEST_F (MixerControlTest, MutingByParameterFadesTheStripInTenTicks)
{
    EXPECT_FLOAT_EQ (slider().getFadeAmount(), 0.0f);
    // On the message thread the attachment passes the change on at once; no message
    // loop runs here, so only the ticks fired below move the fade.
    mute->beginChangeGesture();
    mute->setValueNotifyingHost (1.0f);
    mute->endChangeGesture();
    // The change above is not made through set(), whose pump could let real timer ticks into the
    // count.
    EXPECT_TRUE (strip->getMuteButton().getToggleState());
    EXPECT_TRUE (strip->isTimerRunning());
    EXPECT_EQ (strip->getTimerInterval(), 16);
    // Ten ticks of 16 ms make up the fade, so after nine, at 144 ms, it must still be short of the
    // end.
    for (int i = 0; i < 9; ++i)
        fireTimer (*strip);
    EXPECT_LT (slider().getFadeAmount(), 1.0f) << "not there after 144 ms";
    fireTimer (*strip);
    EXPECT_FLOAT_EQ (slider().getFadeAmount(), 1.0f) << "there after 160 ms";
    // One tick more than the fade needs; by then the timer must have stopped itself.
    fireTimer (*strip);
    EXPECT_FALSE (strip->isTimerRunning());
    // The fade reaches the parts too: the meter has turned from the channel colour to grey and the
    // thumb carries the same amount.
    EXPECT_EQ (slider().getMeter().getColour(), ThemePalette::textSecondary);
    EXPECT_EQ (slider().getThumb().getFadeAmount(), 1.0f);

    // Unmuting by a click runs the same fade back.
    click (strip->getMuteButton());
    EXPECT_FLOAT_EQ (mute->getValue(), 0.0f);
    for (int i = 0; i < 11; ++i)
        fireTimer (*strip);
    EXPECT_FLOAT_EQ (slider().getFadeAmount(), 0.0f);
    EXPECT_EQ (slider().getMeter().getColour(), ThemePalette::synthChannel);
}

TEST_F (MixerControlTest, AStripBuiltMutedStartsGreyWithoutAFade)
{
    // Has to come before the strip is built, because the strip takes its first state from the
    // parameter.
    set (*mute, 1.0f);
    MixerControl muted (ed(), mixerID + "volCh0", mixerID + "rmsOut0", mixerID + "muteCh0", 1, "Synth", icon.get(),
                        ThemePalette::synthChannel);
    EXPECT_FLOAT_EQ (muted.getSlider().getFadeAmount(), 1.0f);
    EXPECT_FALSE (muted.isTimerRunning());
}

TEST_F (MixerControlTest, TheValueTextShowsOnHoverAndStaysWhileDraggingOutside)
{
    auto& label = slider().getValueLabel();
    EXPECT_FALSE (label.isVisible());
    hover (slider(), juce::Point<float> (80, 26));
    EXPECT_TRUE (label.isVisible());
    exit (slider());
    EXPECT_FALSE (label.isVisible());

    auto& thumb = slider().getThumb();
    press (thumb);
    // y 200 is far below the 47 pixel strip. The button is still down, so leaving the area must
    // not hide the text.
    drag (thumb, { 17.0f, 200.0f });
    EXPECT_TRUE (label.isVisible()) << "held while the button is down";
    drag (thumb, { 17.0f, 17.0f });
    release (thumb, juce::Point<float> (17.0f, 17.0f));
    // Makes sure the release has reached the mouse source, as a button still held would keep the
    // text visible.
    EXPECT_FALSE (juce::Desktop::getInstance().getMainMouseSource().isDragging());
    hover (slider(), juce::Point<float> (80, 26));
    exit (slider());
    EXPECT_FALSE (label.isVisible()) << "hidden once released and left";
}

TEST_F (MixerControlTest, UnknownIdentifiersGiveAnUnboundStrip)
{
    // None of the ids exist and there is no icon; the strip must still lay out, tick and paint.
    MixerControl loose (ed(), "no-volume", "no-level", "no-mute", 1, "Loose", nullptr, ThemePalette::tectra);
    loose.setSize (188, 47);
    EXPECT_EQ (loose.getSlider().getParameter(), nullptr);
    // With no mute parameter a click could change nothing, so the button is disabled.
    EXPECT_FALSE (loose.getMuteButton().isEnabled());
    fireTimer (loose.getSlider().getMeter());
    EXPECT_FLOAT_EQ (loose.getSlider().getMeter().getShownLevel(), 0.0f);
    EXPECT_GT (countPixelsUnlike (render (loose), juce::Colours::transparentBlack, 0.05f), 100);
}

TEST_F (MixerControlTest, SnapshotOfThePanelWithAMutedStrip)
{
    MixerPanel panel (ed());
    panel.setSize (248, 208);
    set (*volume, 0.7f);
    // Channel 1 belongs to the sample strip, channel 0 to the synth strip.
    set (*processor().getParamManager().getParameter (mixerID + "muteCh1"), 1.0f);
    auto& sampleStrip = panel.getSampleStrip();
    // Ten ticks complete the fade and one is spare, so the picture shows the strip fully grey.
    for (int i = 0; i < 11; ++i)
        fireTimer (sampleStrip);
    // Replaces the meter's source with a fixed level, so that no audio has to be rendered for the
    // picture.
    panel.getSynthStrip().getSlider().getMeter().getLevel = [] { return 0.55f; };
    fireTimer (panel.getSynthStrip().getSlider().getMeter());
    const auto image = snapshot (panel, "mixer");
    // TearDown restores only the first channel, so the second one is put back here.
    set (*processor().getParamManager().getParameter (mixerID + "muteCh1"), 0.0f);

    EXPECT_GT (countPixelsNear (image, ThemePalette::synthChannel, 30), 100) << "synth meter and icon";
    EXPECT_GT (countPixelsNear (image, ThemePalette::tectra, 30), 20) << "tectra icon";
}

// Adds nothing to the fixture; the second name just gives the tests below a suite of their own.
struct MixerControlGui : public MixerControlTest
{
};

TEST_F (MixerControlGui, APopupMenuPressOpensTheMacroMenuAndKeepsTheValue)
{
    set (*volume, 0.3f);
    // Both ways to ask for a popup menu: the right button alone, and ctrl with the left button.
    // The first of each pair is the modifiers, the second the button.
    for (auto [mods, button] : { std::pair { Mods(), Mods (Mods::rightButtonModifier) },
                                 std::pair { Mods (Mods::ctrlModifier), Mods (Mods::leftButtonModifier) } })
    {
        int dragStarts = 0;
        // The callback holds a reference to a counter that lives for one round, so it is removed
        // at the end of the round.
        slider().onDragStart = [&dragStarts] { ++dragStarts; };
        // The menu opens as a desktop window of its own, so a higher count shows that it is there.
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        press (slider(), juce::Point<float> (100, 26), mods, button);
        // Leaves time for the menu to open, since that may happen only after the press has
        // returned.
        pump (50);
        EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the menu is shown";
        EXPECT_EQ (dragStarts, 1) << "the press reached the slider";
        ASSERT_NE (slider().getParamMenu(), nullptr);
        // The press must not move the volume on its way to the menu.
        EXPECT_NEAR (volume->getValue(), 0.3f, 1.0e-4f);
        // The menu is closed before the button is released, so that the release goes to the slider
        // and no menu is left for the next round.
        juce::PopupMenu::dismissAllActiveMenus();
        pump();
        release (slider(), juce::Point<float> (100, 26), mods);
        slider().onDragStart = nullptr;
    }
}
