/*
 * Checks the tube distortion panel: its layout at several sizes, the crunch knob's caption, the
 * bolt animation and the moments when that animation polls. The fixture feeds the animation from
 * liveValue, so a test sets that number, fires the timer once and reads the resulting level, areas
 * and colour. Caption changes start at the type box, whether the selection is made there or comes
 * from the parameter.
 */
#include "engine/processor/ParamManager.h"
#include "EffectCtrlsFixture.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/EffectPanelLayout.h"
#include "ui/effects/TubeDistortionCtrls.h"
#include "ui/foundation/TwoParamSlider.h"

namespace
{
struct TubeDistortionCtrlsTest : public EffectCtrlsFixture<TubeDistortionCtrls>
{
    TubeDistortionCtrlsTest() : EffectCtrlsFixture ("fx1-fx0-TubeDistortion1", { "type", "crunch" }) {}

    // Replaces the animation's source with a reader of liveValue. It reads the member at each
    // call, so later assignments are seen at the next timer callback.
    void connect (TubeDistortionCtrls& p) override { p.animation.readValue = [this] { return liveValue; }; }

    float liveValue = 0.0f;
};
} // namespace

TEST_F (TubeDistortionCtrlsTest, LaysOutAnimationTypeBoxAndKnobRowAtFullAndShortHeights)
{
    auto& p = build (true);
    // The box's size is asked for, and only its height is fixed here; the width goes into the
    // expected centring below.
    const auto combo = EffectPanelLayout::comboSize (p.typeBox);
    EXPECT_EQ (combo.getHeight(), 31);
    EXPECT_EQ (p.topAreaHeight, 189);
    // top = 189 - 52 + 15 = 152; the box takes its 31 px, the animation the rest.
    EXPECT_EQ (p.animation.getBounds(), juce::Rectangle<int> (0, 0, 224, 121));
    EXPECT_EQ (p.typeBox.getBounds(), juce::Rectangle<int> ((224 - combo.getWidth()) / 2, 121, combo.getWidth(), 31));
    ASSERT_NE (p.cutSlider, nullptr);
    // The slider's top is 189 - 52 = 137, so it overlaps the lower 15 px of the type box, which
    // ends at 152.
    EXPECT_EQ (p.cutSlider->getBounds(), juce::Rectangle<int> (11, 137, 202, 52));
    // Three 56 px knobs with 12 px gaps fill 224 - 2 x 16 = 192 px, so each starts 68 px after the
    // one before. The row begins 16 px below the top area, 189 + 16 = 205.
    EXPECT_EQ (p.driveKnob.getBounds(), juce::Rectangle<int> (16, 205, 56, 90));
    EXPECT_EQ (p.crunchKnob.getBounds(), juce::Rectangle<int> (84, 205, 56, 90));
    EXPECT_EQ (p.gainKnob.getBounds(), juce::Rectangle<int> (152, 205, 56, 90));
    EXPECT_EQ (p.gainKnob.getSizeStyle(), 1);

    struct Case { int w, h; juce::Rectangle<int> drive, crunch, gain; };
    // Room that runs out gives a size of 0, never a negative one. At width 100 the drive knob
    // takes 56 of the 68 px and the gap uses the other 12, so both remaining knobs end up at x =
    // 16 + 68 = 84 with no width.
    const Case cases[] = {
        { 224, 150, { 16, 189, 56, 0 }, { 84, 189, 56, 0 }, { 152, 189, 56, 0 } },  // shorter than the top area
        { 224, 240, { 16, 205, 56, 35 }, { 84, 205, 56, 35 }, { 152, 205, 56, 35 } }, // 51 px left, less 16
        { 100, 295, { 16, 205, 56, 90 }, { 84, 205, 0, 90 }, { 84, 205, 0, 90 } },   // 68 px of room
    };
    for (const auto& c : cases)
    {
        p.setSize (c.w, c.h);
        EXPECT_EQ (p.driveKnob.getBounds(), c.drive) << c.w << " x " << c.h;
        EXPECT_EQ (p.crunchKnob.getBounds(), c.crunch) << c.w << " x " << c.h;
        EXPECT_EQ (p.gainKnob.getBounds(), c.gain) << c.w << " x " << c.h;
    }
}

TEST_F (TubeDistortionCtrlsTest, CrunchCaptionFollowsTheFlavour)
{
    auto& p = build (true);
    // Keys are box ids, which start at 1. Ids 4 and 5 share a caption.
    const std::pair<int, const char*> table[] = { { 1, "Fatness" }, { 2, "Tone" }, { 3, "Fizz" }, { 4, "Heat" },
                                                  { 5, "Heat" },    { 6, "Dirt" } };
    for (const auto& [id, caption] : table)
    {
        // Synchronous, so the caption has already changed when the next line reads it.
        p.typeBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (p.crunchKnob.getShownName(), caption) << id;
    }
    // The bound box always holds a flavour; nothing selected (0) or an unknown id reads "Crunch".
    EXPECT_EQ (TubeDistortionCtrls::crunchCaptionFor (0), "Crunch");
    EXPECT_EQ (TubeDistortionCtrls::crunchCaptionFor (7), "Crunch");

    // A change from the host reaches the caption through the box.
    auto* type = param ("type");
    type->setValueNotifyingHost (type->convertTo0to1 (3.0f)); // the fourth flavour
    // Parameter index 3 is box id 4. The change passes through the message loop, so it has to be
    // waited for.
    ASSERT_TRUE (pumpUntil ([&] { return p.typeBox.getSelectedId() == 4; }, 2000));
    EXPECT_EQ (p.crunchKnob.getShownName(), "Heat");
}

TEST_F (TubeDistortionCtrlsTest, AnimationFollowsTheClampedLevelAndRestsWhenOff)
{
    auto& p = build (true);
    auto& a = p.animation;
    // Full crunch is needed for the hot colour expected further down at full level.
    param ("crunch")->setValueNotifyingHost (1.0f);
    const float h = static_cast<float> (a.getHeight());

    struct Case { float value, level; };
    // The order matters: 0.50005 comes straight after 0.5, so the change is too small and the
    // level stays at exactly 0.5. The tiny 0.00005 reads as 0, which hides the halos, and values
    // outside 0..1 are clamped.
    const Case cases[] = { { 2.0f, 1.0f }, { 0.5f, 0.5f }, { 0.50005f, 0.5f } /* below the repaint step */,
                           { 0.00005f, 0.0f }, { -1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        liveValue = c.value;
        fireTimer (a);
        EXPECT_FLOAT_EQ (a.getLevel(), c.level) << c.value;
        // The icon shrinks from both ends as the level falls: no inset at level 1, 12.5 px at 0.5
        // and 25 px at 0.
        const float inset = (1.0f - c.level) * 25.0f;
        EXPECT_FLOAT_EQ (a.getIconArea().getY(), inset) << c.value;
        EXPECT_FLOAT_EQ (a.getIconArea().getHeight(), h - 2.0f * inset) << c.value;
        EXPECT_EQ (a.areHalosVisible(), c.level > 0.0f) << c.value;
    }

    liveValue = 1.0f;
    fireTimer (a);
    // Both halos share the animation's centre; the outer one is wider and taller, 0.7 x 0.9 of the
    // area against 0.5 x 0.8.
    EXPECT_EQ (a.getHaloArea(), juce::Rectangle<float> (224 * 0.5f, h * 0.8f).withCentre ({ 112.0f, h / 2 }));
    EXPECT_EQ (a.getOuterHaloArea(), juce::Rectangle<float> (224 * 0.7f, h * 0.9f).withCentre ({ 112.0f, h / 2 }));
    EXPECT_EQ (a.getCurrentColour(), a.hotColour) << "full crunch at full level";

    // Off: the level reads 0 whatever the value, the icon rests inset and turns grey.
    p.setFadeNow (1.0f, 0);
    fireTimer (a);
    EXPECT_EQ (a.getLevel(), 0.0f);
    EXPECT_FLOAT_EQ (a.getIconArea().getY(), 25.0f);
    EXPECT_FALSE (a.areHalosVisible());
    EXPECT_EQ (a.getCurrentColour(), ThemePalette::mutedB);
}

TEST_F (TubeDistortionCtrlsTest, OnPanelShowsAccentAndOffPanelNone)
{
    build (true);
    liveValue = 0.8f;
    fireTimer (panel->animation);
    const auto on = snapshot (*panel, "fx-controls-distortion");
    EXPECT_GT (countPixelsNear (on, ThemePalette::accent, 30), 500);
    EXPECT_GT (countPixelsUnlike (on, ThemePalette::panelBackground), 1000) << "knobs and captions";

    // liveValue stays at 0.8 for the second panel, so the missing accent is due to the off state
    // and not to silence.
    build (false);
    fireTimer (panel->animation);
    const auto off = snapshot (*panel, "fx-controls-distortion-off");
    EXPECT_EQ (countPixelsNear (off, ThemePalette::accent, 30), 0);
    EXPECT_GT (countPixelsNear (off, ThemePalette::mutedB, 12), 300) << "the grey bolt";
}

TEST_F (TubeDistortionCtrlsTest, AnimationPollsOnlyWhileInView)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    auto& p = build (true);
    EXPECT_FALSE (p.animation.isTimerRunning()) << "not on screen";

    juce::Component window;
    window.setSize (300, 320);
    // addChildComponent does not make the panel visible, so both the window and the panel have to
    // be shown before polling can start.
    window.addChildComponent (p);
    window.addToDesktop (0);
    window.setVisible (true);
    p.setVisible (true);
    EXPECT_TRUE (p.animation.isTimerRunning());

    window.setVisible (false); // a hidden ancestor stops it too
    EXPECT_FALSE (p.animation.isTimerRunning());
    window.setVisible (true);
    EXPECT_TRUE (p.animation.isTimerRunning());
    // Leaving the parent takes the panel off screen although its own visible flag is still set,
    // and the timer must stop for that too.
    window.removeChildComponent (&p);
    EXPECT_FALSE (p.animation.isTimerRunning());
    window.removeFromDesktop();
}
