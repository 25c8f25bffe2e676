/*
 * Checks the glide tab's layout, how long a glide lasts, and the keyboard animation of a moving
 * dot with a trail. A test sets the glide parameters and tempo first, then reports a note change
 * to the keyboard, which picks the start and end dots and the duration. From there step feeds the
 * animation fixed amounts of time, so the results do not depend on the real timer. Parameters and
 * tempo live in the processor, so TearDown returns them to their defaults once the tab is gone.
 */
#include "ui/synth/GlideTab.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/synth/ParamSliderFlexible.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
using R = juce::Rectangle<int>;
// Ends in a dash, so a parameter's name is appended directly.
const juce::String keyFollowID { "synth0-voice0-KeyFollow1-" };

struct GlideTabTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        for (auto name : { "glide_bpm_sync", "glide_ms", "glide" })
            ASSERT_NE (param (name), nullptr) << name;
        keyFollow = processor().getSynthManager().getKeyFollow();
        ASSERT_NE (keyFollow, nullptr);
        tab = std::make_unique<GlideTab> (ed(), ThemePalette::keyboard);
        tab->setSize (480, 192);
    }
    void TearDown() override
    {
        tab.reset();
        // The default is stored normalised, while set expects a real value, hence the conversion.
        for (auto name : { "glide_bpm_sync", "glide_ms", "glide" })
            set (name, param (name)->convertFrom0to1 (param (name)->getDefaultValue()));
        if (keyFollow != nullptr)
            keyFollow->setTempo (120.0f);
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter* param (const char* name)
    {
        return processor().getParamManager().getParameter (keyFollowID + name);
    }
    /** Sets a parameter to a real value (a choice index, seconds, 0/1). */
    void set (const char* name, float value)
    {
        // The change is wrapped in a gesture as a user's edit would be. The pump afterwards lets
        // the tab take up the value on the message thread, so callers can check it straight away.
        auto* p = param (name);
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
        pump();
    }
    GlideKeyboard& keys() { return tab->getKeyboard(); }
    /** Steps the glide by dt seconds as the animation timer would. */
    void step (double dt, int times = 1)
    {
        // Calls the update directly instead of waiting, so step (0.1, 4) is exactly four ticks of
        // 0.1 s.
        for (int i = 0; i < times; ++i)
            keys().animationUpdate (dt);
    }

    // Borrowed from the synth manager; not to be deleted here.
    orv::KeyFollow* keyFollow = nullptr;
    std::unique_ptr<GlideTab> tab;
};
} // namespace

TEST_F (GlideTabTest, LaysOutKeyboardSlidersAndSwitchesInTheTab)
{
    EXPECT_EQ (keys().getBounds(), R (18, 52, 444, 58));
    EXPECT_EQ (tab->getGlideTimeSlider().getBounds(), R (12, 134, 250, 52));
    EXPECT_EQ (tab->getGlideDivisionSlider().getBounds(), R (12, 134, 250, 52));
    EXPECT_EQ (tab->getBpmSwitch().getBounds(), R (277, 140, 40, 40));
    EXPECT_EQ (tab->getRetrigSwitch().getBounds(), R (333, 140, 40, 40));
    EXPECT_EQ (tab->getBendSlider().getBounds(), R (391, 140, 73, 40));
    EXPECT_EQ (tab->getBendSlider().getDisplayName(), "Pitch Bend");

    // White keys every 21 px along the bottom, black keys in the gaps above them.
    const int whiteOffsets[] = { 0, 2, 4, 5, 7, 9, 11 };
    // Turns a white key's number into a semitone index: k 20 gives 2 * 12 + 11 = 35, the last of
    // 36 keys. Keys are 23 px wide but 21 px apart, so neighbours overlap by 2.
    for (int k = 0; k < 21; ++k)
        EXPECT_EQ (keys().getKey ((k / 7) * 12 + whiteOffsets[k % 7]).getBounds(), R (21 * k, 19, 23, 39)) << k;
    // The first five are one octave's black keys. The others check the repeat after seven white
    // keys, 147 px: key 13 is at 147 + 11 = 158, key 34 at 294 + 116 = 410.
    const std::pair<int, int> black[] = { { 1, 11 }, { 3, 32 }, { 6, 74 }, { 8, 95 }, { 10, 116 }, { 13, 158 }, { 34, 410 } };
    for (auto [index, x] : black)
        EXPECT_EQ (keys().getKey (index).getBounds(), R (x, 0, 23, 39)) << index;
    // The dot is 8 px wide and centred on the key: 7.5 + 4 = 11.5, half of 23.
    EXPECT_EQ (keys().dotForKey (0), juce::Rectangle<float> (7.5f, 43.5f, 8.0f, 8.0f));

    tab->setSize (10, 60); // nothing negative when squeezed
    EXPECT_EQ (keys().getBounds(), R (18, 52, 0, 58));
    EXPECT_EQ (tab->getBendSlider().getWidth(), 0);
}

TEST_F (GlideTabTest, TheGlideTimeFollowsSyncDivisionAndTempo)
{
    struct Case
    {
        bool sync;
        int division;
        float seconds, tempo, expected;
    };
    // A quarter lasts 60 / tempo, so 0.5 s at 120 BPM, and a full bar at 60 BPM is four beats of 1
    // s. Division 1 gives 0.5 / 16 = 0.03125 s. The synced rows carry 1.0 seconds, a value that
    // none of them expects, so using the wrong setting would show.
    const Case cases[] = {
        { true, 5, 1.0f, 120.0f, 0.5f },   // "1/4" at 120 BPM
        { true, 7, 1.0f, 60.0f, 4.0f },    // "full bar" at 60 BPM
        { true, 1, 1.0f, 120.0f, 0.03125f },
        { true, 0, 1.0f, 120.0f, 0.0f },   // "Instant"
        { true, 5, 1.0f, 0.0f, 0.5f },     // no tempo yet: 120 BPM
        { true, 5, 1.0f, -10.0f, 0.5f },
        { false, 5, 0.3f, 0.0f, 0.3f },    // seconds ignore the tempo
    };
    for (const auto& c : cases)
    {
        set ("glide_bpm_sync", c.sync ? 1.0f : 0.0f);
        set ("glide", (float) c.division);
        set ("glide_ms", c.seconds);
        keyFollow->setTempo (c.tempo);
        keys().noteChanged (30, 40);
        EXPECT_NEAR (keys().getGlideMotion().duration, c.expected, 1.0e-4f) << c.division << " at " << c.tempo;
        // The trail lasts as long as the glide but at least half a second: 4 s stays 4 s, while
        // 0.03125 s becomes 0.5 s.
        EXPECT_NEAR (keys().getTrailSeconds(), juce::jmax (0.5f, c.expected), 1.0e-4f);
        EXPECT_TRUE (std::isfinite (keys().getGlideMotion().duration));
    }
}

TEST_F (GlideTabTest, AQuarterAtOneTwentyArrivesAfterHalfASecondAndTheTrailFadesAfter)
{
    set ("glide_bpm_sync", 1.0f);
    set ("glide", 5.0f);
    keyFollow->setTempo (120.0f);
    // -1 stands for no note. This call makes note 24 the last one played, so that the next glide
    // starts from key 0.
    keys().noteChanged (-1, 24);
    keys().noteChanged (24, 59); // key 0 to key 35
    EXPECT_TRUE (keys().isTimerRunning());
    const auto from = keys().dotForKey (0), to = keys().dotForKey (35);
    // One trail dot per 11.5 px of the way: keys 0 and 35 are 420 px apart, and 420 / 11.5 = 36.5
    // gives 36 dots.
    EXPECT_EQ ((int) keys().getTrail().size(), (int) std::floor ((to.getX() - from.getX()) / 11.5f));

    // 0.4 s of a 0.5 s glide, hence the progress of 0.8 and a dot at four fifths of the way.
    step (0.1, 4);
    EXPECT_NEAR (keys().getGlideMotion().progress, 0.8f, 1.0e-4f);
    EXPECT_NEAR (keys().currentDot().getX(), from.getX() + 0.8f * (to.getX() - from.getX()), 0.01f);
    const auto started = std::count_if (keys().getTrail().begin(), keys().getTrail().end(), [] (auto& d) { return d.started; });
    EXPECT_GT (started, 0);
    EXPECT_LT (started, (long) keys().getTrail().size()) << "dots ahead of the moving dot wait";
    step (0.1);
    EXPECT_FLOAT_EQ (keys().getGlideMotion().progress, 1.0f);
    EXPECT_EQ (keys().currentDot(), to);
    EXPECT_FALSE (keys().getTrail().empty()) << "the trail outlives the dot";
    // Another half second lets the dots that started last fade out as well. The timer must then
    // stop, so an idle tab costs nothing.
    step (0.1, 5);
    EXPECT_TRUE (keys().getTrail().empty());
    EXPECT_FALSE (keys().isTimerRunning());
}

TEST_F (GlideTabTest, InstantJumpsOnTheFirstTickAndTheWholeTrailFadesOverHalfASecond)
{
    set ("glide_bpm_sync", 1.0f);
    set ("glide", 0.0f);
    keys().noteChanged (-1, 30);
    keys().noteChanged (30, 50);
    ASSERT_FALSE (keys().getTrail().empty());
    // Both the step and the duration are zero here, so progress cannot come from a plain division;
    // it has to jump to 1 and start the whole trail.
    step (0.0);
    EXPECT_FLOAT_EQ (keys().getGlideMotion().progress, 1.0f) << "no 0/0 with a zero step";
    for (auto& d : keys().getTrail())
        EXPECT_TRUE (d.started);
    // 0.49 s leaves the trail just alive, and 0.03 s more takes it to 0.52 s, past the half second
    // minimum.
    step (0.245, 2);
    EXPECT_FALSE (keys().getTrail().empty());
    step (0.03);
    EXPECT_TRUE (keys().getTrail().empty());
    EXPECT_FALSE (keys().isTimerRunning());
}

TEST_F (GlideTabTest, NotesPickTheDotsFromTheLastPlayedKey)
{
    set ("glide_bpm_sync", 0.0f);
    set ("glide_ms", 0.3f);
    auto& k = keys();
    k.noteChanged (-1, 40); // first note after opening: from the first key
    EXPECT_EQ (k.fromDot, k.dotForKey (0));
    // The keyboard starts at note 24, so note 40 is key 16.
    EXPECT_EQ (k.toDot, k.dotForKey (16));

    k.noteChanged (40, -1); // released: nothing drawn
    EXPECT_TRUE (k.fromDot.isEmpty());
    EXPECT_TRUE (k.toDot.isEmpty());
    EXPECT_TRUE (k.getTrail().empty());

    k.noteChanged (-1, 45); // after the rest: from the released note
    // The start is note 40, remembered across the release, and not the -1 that was passed as the
    // old note.
    EXPECT_EQ (k.fromDot, k.dotForKey (16));
    EXPECT_EQ (k.toDot, k.dotForKey (21));

    k.noteChanged (45, 45 + 0); // the same key: no trail, the dot stays
    EXPECT_TRUE (k.getTrail().empty());
    EXPECT_EQ (k.fromDot, k.toDot);

    // The keys cover notes 24 to 59. Note 80 draws nothing but is still remembered, so the next
    // glide comes in from the nearest end.
    k.noteChanged (45, 80); // outside the keys: nothing
    EXPECT_TRUE (k.toDot.isEmpty());
    EXPECT_TRUE (k.getTrail().empty());
    k.noteChanged (80, 30); // from above the keys: from the last key
    EXPECT_EQ (k.fromDot, k.dotForKey (35));
    // Not checked itself; it makes a note below the keys the last one played.
    k.noteChanged (30, 10);
    k.noteChanged (10, 30); // from below: from the first key
    EXPECT_EQ (k.fromDot, k.dotForKey (0));
}

TEST_F (GlideTabTest, TheSyncSwitchFromAnotherThreadSwapsTheSlidersOnTheMessageThread)
{
    set ("glide_bpm_sync", 0.0f);
    EXPECT_TRUE (tab->getGlideTimeSlider().isVisible());
    EXPECT_FALSE (tab->getGlideDivisionSlider().isVisible());

    // A host may change parameters from a thread of its own. Joining it makes sure the value is
    // written before the check, while no message has been handled yet, so the sliders must still
    // be unswapped.
    std::thread host ([this] { param ("glide_bpm_sync")->setValueNotifyingHost (1.0f); });
    host.join();
    EXPECT_TRUE (tab->getGlideTimeSlider().isVisible()) << "not before the message loop runs";
    pumpUntil ([this] { return tab->getGlideDivisionSlider().isVisible(); }, 1000);
    EXPECT_TRUE (tab->getGlideDivisionSlider().isVisible());
    EXPECT_FALSE (tab->getGlideTimeSlider().isVisible());
    EXPECT_TRUE (tab->getGlideDivisionSlider().getValueLabel().isVisible()) << "its value shows for a second";
    EXPECT_TRUE (tab->getBpmSwitch().getToggleState());
}

TEST_F (GlideTabTest, SnapshotMidGlide)
{
    set ("glide_bpm_sync", 0.0f);
    set ("glide_ms", 0.5f);
    keys().noteChanged (-1, 26);
    keys().noteChanged (26, 52);
    // 0.3 s of 0.5 s puts the dot at 60 percent of the way, with part of the trail lit behind it.
    step (0.1, 3);
    const auto image = snapshot (*tab, "glide-tab");
    EXPECT_GT (countPixelsNear (image, ThemePalette::keyboard, 40), 40) << "the dot, the trail and the switches";
}
