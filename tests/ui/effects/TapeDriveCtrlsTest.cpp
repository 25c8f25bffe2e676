/*
 * Checks the tape drive panel: how its deck animation, knob and two sliders share the space, which
 * texts they carry, and how the on/off switch sets their fade. Each test builds its own panel from
 * the module's info, with the switch state passed to the constructor. Layout is tested by resizing
 * one panel through several heights, and the on and off looks are compared by counting accent
 * pixels in snapshots.
 */
#include "support/EffectPanelHost.h"
#include "support/GuiFixture.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TwoParamSlider.h"
#include "ui/effects/TapeDriveCtrls.h"

namespace
{
struct TapeDriveCtrlsTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Falls back to an empty ModuleInfo when the graph has no such module, so the lookup never
    // dereferences null.
    ModuleInfo info()
    {
        auto* module = processor().getSynthManager().getGraph().getModule ("fx1-fx0-TapeDrive1");
        return module != nullptr ? module->getInfo() : ModuleInfo();
    }
    std::unique_ptr<TapeDriveCtrls> make (bool on)
    {
        return std::make_unique<TapeDriveCtrls> (ed(), info(), on);
    }
};
} // namespace

TEST_F (TapeDriveCtrlsTest, LaysOutKnobAndSlidersBelowTheDeck)
{
    auto panel = make (true);
    struct Case
    {
        int w, h;
        juce::Rectangle<int> animation, knob, hiss, wobble;
    };
    // The top area is 160 px, or the panel's height if that is less, and the animation gets it
    // minus the 52 px cut slider: 160 - 52 = 108, 120 - 52 = 68. Below it, controls are cut off at
    // the panel's bottom: at height 200 the knob keeps 200 - 184 = 16 px, hiss 200 - 182 = 18 px
    // and wobble nothing. Heights stop at 0 and do not go negative.
    const Case cases[] = {
        { 224, 295, { 0, 0, 224, 108 }, { 16, 184, 72, 108 }, { 94, 182, 122, 48 }, { 94, 230, 122, 48 } },
        { 224, 200, { 0, 0, 224, 108 }, { 16, 184, 72, 16 }, { 94, 182, 122, 18 }, { 94, 200, 122, 0 } },
        { 224, 120, { 0, 0, 224, 68 }, { 16, 160, 72, 0 }, { 94, 158, 122, 2 }, { 94, 160, 122, 0 } },
    };
    for (const auto& c : cases)
    {
        panel->setSize (c.w, c.h);
        EXPECT_EQ (panel->animation.getBounds(), c.animation) << c.h;
        EXPECT_EQ (panel->driveKnob.getBounds(), c.knob) << c.h;
        EXPECT_EQ (panel->hissSlider.getBounds(), c.hiss) << c.h;
        EXPECT_EQ (panel->wobbleSlider.getBounds(), c.wobble) << c.h;
    }
    EXPECT_EQ (panel->topAreaHeight, 160);
    EXPECT_EQ (panel->driveKnob.getSizeStyle(), 2);
    ASSERT_NE (panel->cutSlider, nullptr);
    // Still at the last case's height of 120, so the slider's top is 120 - 52 = 68, right under
    // the animation.
    EXPECT_EQ (panel->cutSlider->getBounds(), juce::Rectangle<int> (11, 68, 202, 52)) << "the base's cut slider stays";
}

TEST_F (TapeDriveCtrlsTest, BindsTheModuleAndFadesFromTheSwitch)
{
    auto on = make (true);
    EXPECT_EQ (on->driveKnob.getShownName(), "Drive");
    EXPECT_EQ (on->hissSlider.getNameText(), "Hiss");
    EXPECT_EQ (on->wobbleSlider.getNameText(), "Wobble");
    EXPECT_EQ (on->driveKnob.helpText, "Controls amount of tape distortion");
    EXPECT_EQ (on->hissSlider.helpText, "Controls amount of hiss and tape noise present in the tape");
    EXPECT_EQ (on->wobbleSlider.helpText, "Controls amount of vintage tape wobble which modulates the pitch of the signal");

    // The vector comparison checks order as well as content: the base's cut slider comes first,
    // then the panel's own controls.
    const std::vector<FadingComp*> order { on->cutSlider.get(), &on->animation, &on->driveKnob, &on->hissSlider, &on->wobbleSlider };
    EXPECT_EQ (on->fadingComps, order);
    EXPECT_EQ (on->animation.getFadeAmount(), 0.0f);

    auto off = make (false);
    // A panel built in the off state starts fully faded with direction 0, and its children have
    // the same amount without any tick having run.
    EXPECT_EQ (off->fadeAmount, 1.0f);
    EXPECT_EQ (off->fadeDirection, 0);
    for (auto* c : off->fadingComps)
        EXPECT_EQ (c->getFadeAmount(), 1.0f);

    // Declared after the panels they refer to, so they are destroyed before them.
    rumblix::test::EffectPanelHost onHost (*on), offHost (*off);
    const auto onImage = snapshot (onHost, "tape-panel-on");
    const auto offImage = snapshot (offHost, "tape-panel-off");
    EXPECT_GT (countPixelsNear (onImage, ThemePalette::accent, 8), 1000) << "the reels are accent";
    EXPECT_EQ (countPixelsNear (offImage, ThemePalette::accent, 8), 0) << "nothing accent when off";
}
