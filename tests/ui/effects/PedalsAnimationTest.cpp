/*
 * Checks the pedal drawing, which grows with the output level and disappears when the effect is
 * off. updateWithOutput() turns a linear level into a 0 .. 1 value on a decibel scale, and that
 * value sets the margin around the icon. The last test shows the component in a window and counts
 * its paints, to prove that an unchanged level costs no redraw.
 */
#include "support/EffectPanelHost.h"
#include "support/GuiFixture.h"
#include "support/PaintCounting.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/PedalsAnimation.h"

#include <cmath>

namespace
{
struct PedalsAnimationTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (PedalsAnimationTest, DrawingSwellsWithTheOutputLevel)
{
    PedalsAnimation animation (ed());
    animation.setSize (224, 97);
    struct Case
    {
        const char* what;
        float outputLinear, level, margin;
    };
    // The margin is 14 - 6 x level, so half level gives 11 px. On this scale 0 dB reads 1, and
    // anything above it stays there.
    const Case cases[] = {
        { "silence keeps 14 px from the edges", 0.0f, 0.0f, 14.0f },
        { "-30 dB is half way in decibels", std::pow (10.0f, -1.5f), 0.5f, 11.0f },
        { "0 dB output keeps 8 px", 1.0f, 1.0f, 8.0f },
        { "louder is clamped", 3.0f, 1.0f, 8.0f },
    };
    for (const auto& c : cases)
    {
        animation.updateWithOutput (c.outputLinear);
        EXPECT_NEAR (animation.getLevel(), c.level, 1.0e-4f) << c.what;
        const auto area = animation.getIconArea();
        EXPECT_NEAR (area.getX(), c.margin, 1.0e-3f) << c.what;
        EXPECT_NEAR (area.getBottom(), 97.0f - c.margin, 1.0e-3f) << c.what;
        const auto drawn = animation.getIcon()->getBoundsInParent();
        // The icon's bounds in its parent are whole pixels, so they may stick out of the exact
        // area by up to one.
        EXPECT_TRUE (area.expanded (1.0f).contains (drawn.toFloat())) << c.what;
        EXPECT_NEAR ((float) drawn.getHeight(), area.getHeight(), 1.5f) << c.what << ": fitted to the height";
    }
}

TEST_F (PedalsAnimationTest, DrawingVanishesWhenTheEffectIsOff)
{
    PedalsAnimation animation (ed());
    animation.setSize (224, 97);
    const auto on = render (animation);
    EXPECT_GT (countPixelsNear (on, ThemePalette::accent, 10), 300);
    // (2, 2) lies outside even the smallest margin of 8 px, so it shows the plain background.
    EXPECT_EQ (on.getPixelAt (2, 2), ThemePalette::panelBackground);

    animation.setFadeAmount (1.0f);
    EXPECT_EQ (animation.getIcon()->getAlpha(), 0.0f);
    const auto off = render (animation);
    // The count equals the whole area, so not one pixel of the drawing may remain.
    EXPECT_EQ (countPixelsNear (off, ThemePalette::panelBackground, 2), 224 * 97) << "only the band colour is left";
}

TEST_F (PedalsAnimationTest, TicksOnlyWhileShowing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    PedalsAnimation animation (ed());
    animation.setSize (224, 97);
    rumblix::test::expectTicksOnlyWhileShowing (animation, animation);
}

TEST_F (PedalsAnimationTest, DrawsOnlyWhenTheLevelMovesTheDrawing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    rumblix::test::PaintCounting<PedalsAnimation> animation (ed());
    animation.setBounds (0, 0, 224, 97);
    animation.addToDesktop (0);
    animation.setVisible (true);
    animation.stopTimer(); // the levels below stand in for its ticks
    // JUCE paints from the message loop, so it has to run before paints are counted.
    pump (100);
    ASSERT_GT (animation.paints, 0) << "drawn when shown";

    // The order matters, because each step is judged against the level the step before left
    // behind. 2.0 after 1.0 draws nothing, since both read as level 1.
    const struct
    {
        const char* what;
        float outputLinear;
        bool drawn;
    } steps[] = {
        { "silence, as at the start", 0.0f, false },
        { "a note at 0 dB", 1.0f, true },
        { "the note held at 0 dB", 1.0f, false },
        { "louder, clamped to 0 dB", 2.0f, false },
        { "silence again", 0.0f, true },
        { "silence held", 0.0f, false },
    };
    for (const auto& s : steps)
    {
        // Cleared per step, so the count covers this step's four updates and nothing earlier.
        animation.paints = 0;
        for (int i = 0; i < 4; ++i) // four ticks of the same level
            animation.updateWithOutput (s.outputLinear);
        pump (100);
        EXPECT_EQ (animation.paints > 0, s.drawn) << s.what << ": " << animation.paints << " paints";
    }
    animation.removeFromDesktop();
}
