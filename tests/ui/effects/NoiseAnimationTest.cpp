/*
 * Checks the cloud of particles drawn for the noise effect, from its seeded positions to its
 * pixels. The parameters decide how many particles show and scale the level, while
 * updateWithOutput() feeds in the sound's loudness and refreshes that level. Tests therefore set
 * parameters first, then call updateWithOutput(), then read the level or render. The fixture
 * writes to the processor's own parameters and puts the old values back afterwards.
 */
#include "support/EffectPanelHost.h"
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/NoiseAnimation.h"

#include <cmath>

namespace
{
struct NoiseAnimationTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        // The order of these names fixes the indices used for params below. A missing parameter
        // ends SetUp() and skips the test body, but TearDown() still runs and restores the values
        // saved up to then.
        for (const char* s : { "amount", "balance", "drywetCh0", "drywetCh1", "on" })
        {
            auto* p = processor().getParamManager().getParameter (juce::String ("fx1-fx0-Noise1-") + s);
            ASSERT_NE (p, nullptr) << s;
            touched.push_back ({ p, p->getValue() });
        }
        params = { touched[0].first, touched[1].first, touched[2].first, touched[3].first, touched[4].first };
        set ("on", 1.0f);
        set ("drywetCh0", 1.0f);
        set ("drywetCh1", 1.0f);
        set ("amount", 1.0f);
        // A fixed seed makes the cloud the same in each run.
        animation = std::make_unique<NoiseAnimation> (ed(), params, 1234u);
        animation->setSize (224, 107);
    }
    void TearDown() override
    {
        // The animation goes first, so it is no longer there when its parameters change back.
        animation.reset();
        for (auto& [p, v] : touched)
            p->setValueNotifyingHost (v);
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Takes the value in the parameter's own units and converts it to the 0 .. 1 range that
    // setValueNotifyingHost() expects.
    void set (const juce::String& suffix, float realValue)
    {
        auto* p = processor().getParamManager().getParameter ("fx1-fx0-Noise1-" + suffix);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }
    /** Pixels drawn at all, and how far the farthest lies from the centre. */
    static std::pair<int, float> drawn (const juce::Image& image)
    {
        int count = 0;
        float farthest = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++count;
                    // Distances run from the middle of a pixel, hence the 0.5. (112, 53) is the
                    // middle of the 224 x 107 area in whole pixels; the particle positions centre
                    // on y = 50 instead.
                    farthest = std::max (farthest, std::hypot ((float) x + 0.5f - 112.0f, (float) y + 0.5f - 53.0f));
                }
        return { count, farthest };
    }

    std::vector<std::pair<juce::RangedAudioParameter*, float>> touched;
    NoiseAnimation::Parameters params;
    std::unique_ptr<NoiseAnimation> animation;
};
} // namespace

TEST_F (NoiseAnimationTest, ParticlesFormASeededCloudSortedFromTheCentre)
{
    const auto& particles = animation->getParticles();
    double sx = 0.0, sy = 0.0;
    float previous = 0.0f;
    for (const auto& [x, y] : particles)
    {
        sx += x;
        sy += y;
        const float d = std::hypot ((float) x - 112.0f, (float) y - 50.0f);
        // Equal distances are allowed, so the order is non-decreasing.
        EXPECT_GE (d, previous);
        previous = d;
    }
    // 1000 is the number of particles at full Amount, which makes these the mean coordinates.
    EXPECT_NEAR (sx / 1000.0, 112.0, 2.0);
    EXPECT_NEAR (sy / 1000.0, 50.0, 2.0);

    NoiseAnimation same (ed(), params, 1234u), other (ed(), params, 99u);
    EXPECT_EQ (same.getParticles(), particles) << "one seed, one cloud";
    EXPECT_NE (other.getParticles(), particles);
}

TEST_F (NoiseAnimationTest, AmountChoosesHowManyParticlesShow)
{
    struct Case
    {
        float amount;
        int count;
    };
    // The count is 100 + 900 x Amount, so 0.5 gives 550. It is read straight after the parameter
    // is set, with no updateWithOutput() in between.
    for (const auto& c : { Case { 0.0f, 100 }, Case { 0.5f, 550 }, Case { 1.0f, 1000 } })
    {
        set ("amount", c.amount);
        EXPECT_EQ (animation->getParticleCount(), c.count) << c.amount;
    }

    // Louder: more pixels; more Amount: more particles in a tighter cloud.
    animation->updateWithOutput (1.0f);
    set ("amount", 0.0f);
    const auto few = drawn (render (*animation));
    set ("amount", 1.0f);
    const auto many = drawn (render (*animation));
    // Ten times as many particles, 1000 against 100, can cover one another, so the check asks for
    // three times the pixels.
    EXPECT_GT (many.first, few.first * 3);
}

TEST_F (NoiseAnimationTest, LevelFollowsOutputDryWetAndTheSwitch)
{
    const float half = std::pow (10.0f, -0.5f); // -10 dB reads 0.5
    struct Case
    {
        const char* what;
        float dryWet0, dryWet1, on, output, level;
    };
    // In the third case returns of 0.2 and 0.6 give 0.6, which rules out their mean of 0.4 and
    // their sum of 0.8.
    const Case cases[] = {
        { "full output, full return", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "half output", 1.0f, 1.0f, 1.0f, half, 0.5f },
        { "the larger return counts", 0.2f, 0.6f, 1.0f, 1.0f, 0.6f },
        { "both returns at 0", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f },
        { "switched off", 1.0f, 1.0f, 0.0f, 1.0f, 0.0f },
        { "silence", 1.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // All three parameters are written for each case, so nothing carries over from the one
        // before. The level is read after a single update, so it has to arrive without smoothing.
        set ("drywetCh0", c.dryWet0);
        set ("drywetCh1", c.dryWet1);
        set ("on", c.on);
        animation->updateWithOutput (c.output);
        EXPECT_NEAR (animation->getLevel(), c.level, 1.0e-3f) << c.what;
    }
}

TEST_F (NoiseAnimationTest, SilenceShowsOnlyTheRestingDotAndLoudnessSpreadsTheCloud)
{
    animation->updateWithOutput (0.0f);
    const auto silentImage = render (*animation);
    const auto silent = drawn (silentImage);
    // A radius of 8 px, plus 1 px for the soft edge.
    EXPECT_LE (silent.second, 9.0f) << "only the 16 px dot around the centre";
    // The area of a circle of radius 8 is about 201 pixels; the wide tolerance covers the partly
    // covered ones at the rim.
    EXPECT_NEAR ((float) silent.first, juce::MathConstants<float>::pi * 64.0f, 40.0f);
    const auto dot = silentImage.getPixelAt (112, 53);
    EXPECT_NEAR (dot.getAlpha(), 128, 2) << "at half opacity";
    // The three channel differences are added up. A half transparent pixel is stored premultiplied
    // and loses some precision, so an exact match would be too strict.
    EXPECT_LT (std::abs (dot.getRed() - ThemePalette::accent.getRed()) + std::abs (dot.getGreen() - ThemePalette::accent.getGreen())
                   + std::abs (dot.getBlue() - ThemePalette::accent.getBlue()),
               8)
        << "in the accent colour";

    animation->updateWithOutput (1.0f);
    const auto loudImage = render (*animation);
    const auto loud = drawn (loudImage);
    EXPECT_GT (loud.second, 40.0f) << "the cloud spreads";
    EXPECT_GT (loud.first, 1000);

    animation->setFadeAmount (1.0f);
    const auto offImage = render (*animation);
    EXPECT_EQ (countPixelsNear (offImage, ThemePalette::accent, 30), 0) << "faded particles are grey";
    // This image was rendered before the fade, so the saved picture shows the cloud in the accent
    // colour.
    writeSnapshot (loudImage, "noise-animation-loud");
}

TEST_F (NoiseAnimationTest, TicksOnlyWhileShowing)
{
    // A component counts as showing when it is in a window on screen, which needs a display.
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    rumblix::test::expectTicksOnlyWhileShowing (*animation, *animation);
}
