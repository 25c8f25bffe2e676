/*
 * Checks the tape deck animation on its own, built from the editor and the wobble parameter at 224
 * x 108. Time and output level are fed in by hand, so reel speed and loop phases can be compared
 * with exact fractions of a turn. The jitter instead moves on with each rendered frame, and the
 * fade amount slows the reels and greys the colours. The fixture puts the wobble parameter back to
 * its default after each test.
 */
#include "support/EffectPanelHost.h"
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/TapeAnimation.h"

#include <cmath>

namespace
{
struct TapeAnimationTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        wobble = processor().getParamManager().getParameter ("fx1-fx0-TapeDrive1-wobble");
        ASSERT_NE (wobble, nullptr);
        animation = std::make_unique<TapeAnimation> (ed(), wobble);
        animation->setSize (224, 108);
    }
    void TearDown() override
    {
        // Destroyed while the editor and the parameter it was built from still exist.
        animation.reset();
        if (wobble != nullptr)
            wobble->setValueNotifyingHost (wobble->getDefaultValue());
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    juce::RangedAudioParameter* wobble = nullptr;
    std::unique_ptr<TapeAnimation> animation;
};
} // namespace

TEST_F (TapeAnimationTest, ReelsTurnFasterWithTheOutputAndStopWhenOff)
{
    struct Case
    {
        const char* what;
        float outputLinear, fade, turnsPerSecond;
    };
    // The expected speeds fit (1 + 2 x level) x (1 - fade) / 8 turns per second. At -10 dB the
    // linear value is about 0.316 but the level is 0.5, giving 2/8; fade 0.5 in silence gives
    // 0.5/8.
    const Case cases[] = {
        { "silence: one turn per 8 s", 0.0f, 0.0f, 1.0f / 8.0f },
        { "-10 dB is half level: two turns per 8 s", std::pow (10.0f, -0.5f), 0.0f, 2.0f / 8.0f },
        { "full level: three turns per 8 s", 1.0f, 0.0f, 3.0f / 8.0f },
        { "half faded turns at half speed", 0.0f, 0.5f, 0.5f / 8.0f },
        { "off: the reels stand still", 1.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Starting from 0 and running for exactly one second makes the final phase equal to the
        // turns per second.
        animation->spin.phase = 0.0f;
        animation->setFadeAmount (c.fade);
        for (int i = 0; i < 40; ++i) // one second of 25 ms ticks
            animation->advanceWithOutput (0.025, c.outputLinear);
        EXPECT_NEAR (animation->spin.phase, c.turnsPerSecond, 1.0e-4f) << c.what;
    }

    // The last case ended fully faded, which would keep the reels still.
    animation->setFadeAmount (0.0f);
    animation->spin.phase = animation->sway.phase = animation->tilt.phase = 0.0f;
    // 360 ticks of 25 ms are 9 s. The spin makes 9/8 turns and wraps to 1/8; the 2 s loops make
    // 4.5 rounds and wrap to 0.5.
    for (int i = 0; i < 40 * 9; ++i)
        animation->advanceWithOutput (0.025, 0.0f);
    EXPECT_NEAR (animation->spin.phase, 1.0f / 8.0f, 1.0e-3f) << "the spin wraps after a full turn";
    EXPECT_NEAR (animation->sway.phase, 0.5f, 1.0e-3f) << "sway and tilt run on their 2 s loops";
    EXPECT_NEAR (animation->tilt.phase, 0.5f, 1.0e-3f);
}

TEST_F (TapeAnimationTest, JitterFollowsWobbleAndDecaysToRest)
{
    wobble->setValueNotifyingHost (1.0f);
    // A fixed seed makes the random jitter repeat from run to run, so the lower bound below cannot
    // fail by chance.
    animation->random.setSeed (7);
    // Jitter changes per drawn frame, not per tick; twenty frames let it build up from rest.
    for (int i = 0; i < 20; ++i)
        render (*animation);
    EXPECT_GT (animation->getJitter(), 0.05f);
    EXPECT_LE (animation->getJitter(), 0.5f) << "the jitter's fixed point at full wobble is at most 0.5";

    wobble->setValueNotifyingHost (0.0f);
    for (int i = 0; i < 5; ++i)
    {
        // Read before rendering, because the render itself halves the value once wobble is 0.
        const float before = animation->getJitter();
        render (*animation);
        EXPECT_FLOAT_EQ (animation->getJitter(), before / 2.0f) << "frame " << i;
    }
}

TEST_F (TapeAnimationTest, DeckAndCogsSitCentredAndGreyOutWhenOff)
{
    // The 180 x 80 deck is centred: (224 - 180) / 2 = 22 and (108 - 80) / 2 = 14.
    EXPECT_EQ (animation->getDeckArea(), juce::Rectangle<float> (22.0f, 14.0f, 180.0f, 80.0f));
    // The wheels mirror each other about the deck's middle, as 39.96 + 140.04 = 180, and sit at
    // half its height, 14 + 40 = 54.
    EXPECT_EQ (animation->leftWheelArea.getCentre(), juce::Point<float> (22.0f + 39.96f, 54.0f));
    EXPECT_EQ (animation->rightWheelArea.getCentre(), juce::Point<float> (22.0f + 140.04f, 54.0f));
    EXPECT_EQ (animation->leftWheelArea.getWidth(), 48.0f);

    struct Case
    {
        float fade;
        juce::uint32 accent, body, wheel;
    };
    // Body towards mutedB scaled by 5/7 (0xff3a3d44), cogs towards mutedB scaled by 5/9 (0xff2d2f35).
    for (const auto& c : { Case { 0.0f, 0xfffcc400, 0xff515457, 0xff25292d }, Case { 1.0f, 0xff525660, 0xff3a3d44, 0xff2d2f35 } })
    {
        animation->setFadeAmount (c.fade);
        EXPECT_EQ (animation->getDeckAccentColour().getARGB(), c.accent) << c.fade;
        EXPECT_EQ (animation->getDeckBodyColour().getARGB(), c.body) << c.fade;
        EXPECT_EQ (animation->getWheelColour().getARGB(), c.wheel) << c.fade;

        const auto image = render (*animation);
        EXPECT_EQ (countPixelsNear (image, juce::Colour (c.accent), 8) > 1000, true) << "reels drawn in " << c.fade;
        // One comparison covers both cases: some accent pixels must be there when on, and none at
        // all when off.
        EXPECT_EQ (countPixelsNear (image, ThemePalette::accent, 8) > 0, c.fade == 0.0f) << c.fade;
        EXPECT_GT (countPixelsNear (image, juce::Colour (c.body), 6), 500) << "deck body " << c.fade;
    }
}

TEST_F (TapeAnimationTest, TicksOnlyWhileShowing)
{
    // Whether the animation counts as showing depends on a real window, so the check cannot run
    // without a display.
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    rumblix::test::expectTicksOnlyWhileShowing (*animation, *animation);
}
