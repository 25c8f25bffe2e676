/*
 * Drives a real effects panel by pushing effect id lists through the processor's effect manager,
 * then checks layout, scrolling, wheel handling, painting and drag scrolling. A test builds the
 * panel first and commits ids afterwards, so its row and strip are filled by the stack change
 * rather than directly. Viewport, row and strip are then read back from that one panel, and every
 * expected position is in pixels of the row's content.
 */
#include "support/GuiFixture.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXPanel.h"

/** A real effects panel filled through the effect manager. */
class FXPanelTest : public rumblix::test::GuiFixture
{
protected:
    void SetUp() override { commit ({}); }
    // The order matters: animations stop first, without jumping to their end positions, so none
    // runs on a component being deleted. The panel goes before the stack is emptied and before the
    // base class tears down, because it was built on the editor.
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        panel.reset();
        commit ({});
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    void commit (const std::vector<juce::String>& ids)
    {
        processor().getFXManager().pushStack (ids, { StackActionMeta::initialFill, {}, {} });
        pump (50);
    }
    // The new panel is constructed before the old one is destroyed, and references taken from the
    // old panel dangle afterwards.
    void makePanel (int w, int h)
    {
        panel = std::make_unique<FXPanel> (ed());
        panel->setSize (w, h);
    }
    const std::vector<juce::String> four { "fx1-fx0-TubeDistortion1", "fx1-fx0-TapeDrive2", "fx1-fx0-Compressor3",
                                           "fx1-fx0-Noise4" };
    std::unique_ptr<FXPanel> panel;
};

TEST_F (FXPanelTest, TheStripSitsUnderAViewportThatReachesIntoIt)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> strip, viewport;
    };
    // The viewport ends 5 px below the strip's top in each case: 325 + 5 = 330, 10 + 5 = 15. In
    // the 10 x 10 panel the strip shrinks to nothing, yet the viewport keeps its 15 px and is
    // taller than the panel.
    for (auto c : { Case { 624, 370, { 10, 325, 604, 35 }, { 0, 0, 624, 330 } },
                    Case { 624, 40, { 10, 10, 604, 20 }, { 0, 0, 624, 15 } },
                    Case { 10, 10, { 10, 10, 0, 0 }, { 0, 0, 10, 15 } } })
    {
        makePanel (c.w, c.h);
        EXPECT_EQ (panel->getStrip().getBounds(), c.strip) << c.h;
        EXPECT_EQ (panel->getViewport().getBounds(), c.viewport) << c.h;
        EXPECT_EQ (panel->getRow().getHeight(), c.viewport.getHeight());
        EXPECT_EQ (panel->getIndexOfChildComponent (&panel->getStrip()), 1) << "the strip lies above";
    }
}

TEST_F (FXPanelTest, FourFramesScrollUnderTheLeftBandAndTheStripFollowsTheView)
{
    makePanel (624, 370);
    commit (four);
    auto& viewport = panel->getViewport();
    auto& strip = panel->getStrip();
    ASSERT_EQ (panel->getRow().getModules().size(), 4u);
    EXPECT_EQ (panel->getRow().getWidth(), 976);
    // With the view at 0, the visible part ends at 624 of 976, about 0.64 of the row.
    EXPECT_FLOAT_EQ (strip.getEndFraction(), 624.0f / 976.0f);
    EXPECT_FLOAT_EQ (strip.getContentRatio(), 976.0f / 624.0f);

    viewport.setViewPosition (300, 0);
    pump (50); // the scroll bar reports its move asynchronously
    EXPECT_FLOAT_EQ (strip.getStartFraction(), 300.0f / 976.0f);

    const auto image = render (*panel);
    EXPECT_EQ (image.getPixelAt (8, 100), juce::Colour (0xff1c1c1e)) << "the band over a frame scrolled under it";
    EXPECT_NE (image.getPixelAt (20, 100), juce::Colour (0xff1c1c1e));
}

TEST_F (FXPanelTest, TheWheelOverTheStripScrollsTheRowUnlessCtrlOrAltIsHeld)
{
    makePanel (624, 370);
    commit (four);
    auto& viewport = panel->getViewport();
    auto& strip = panel->getStrip();

    // Scrolling away from 0 first gives the later checks a position from which a move either way
    // would show.
    wheel (strip, -0.5f);
    const int moved = viewport.getViewPositionX();
    EXPECT_GT (moved, 0) << "the vertical wheel moves the view sideways";
    for (auto mods : { Mods (Mods::ctrlModifier), Mods (Mods::altModifier) })
    {
        wheel (strip, -0.5f, {}, mods);
        EXPECT_EQ (viewport.getViewPositionX(), moved);
    }
    wheel (*panel->getRow().getModules()[1], -0.5f);
    EXPECT_EQ (viewport.getViewPositionX(), moved) << "the wheel over a frame does not scroll the row";
}

TEST_F (FXPanelTest, SnapshotOfTheRowWithFourFrames)
{
    makePanel (992, 370);
    commit (four);
    for (auto& id : four) // every effect switched on but the last
        if (auto* on = processor().getParamManager().getParameter (id + "-on"))
        {
            on->beginChangeGesture();
            on->setValueNotifyingHost (id == four.back() ? 0.0f : 1.0f);
            on->endChangeGesture();
        }
    pump (100);
    // Pushing the same ids again is what makes the strip pick up the switches set above.
    commit (four); // the strip reads the switches when the row is rebuilt
    const auto image = snapshot (*panel, "effects-row");
    EXPECT_EQ (image.getWidth(), 992);
    // Four cards (their controls cover part of each), each with its name in the
    // accent-coloured header.
    EXPECT_GT (countPixelsNear (image, ThemePalette::innerPanelBackground, 6), 4 * 100 * 150);
    EXPECT_EQ (panel->getStrip().getEntries().size(), 4u);
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 325, 992, 45 }), ThemePalette::accent, 30), 20)
        << "the icons of the effects that are on";
    // TearDown empties the stack but sets no parameter, so the switches are put back here.
    for (auto& id : four)
        if (auto* on = processor().getParamManager().getParameter (id + "-on"))
            on->setValueNotifyingHost (0.0f);
}

TEST_F (FXPanelTest, AFrameDraggedPastAnEdgeScrollsTheRow4PxPerTick)
{
    makePanel (624, 370);
    commit (four);
    auto& viewport = panel->getViewport();
    auto& dragged = *panel->getRow().getModules()[2];

    struct Case
    {
        int viewX, frameX, expected;
    };
    // The furthest view position is 976 - 624 = 352, so the last case stays there although the
    // frame lies beyond the right edge. In the third, the frame spans 200 to 456 inside a view of
    // 100 to 724.
    for (auto c : { Case { 0, 400, 4 },     // right edge 656 past 624
                    Case { 100, 60, 96 },   // left edge left of the view
                    Case { 100, 200, 100 }, // inside: no move
                    Case { 352, 900, 352 } }) // already at the right end
    {
        viewport.setViewPosition (c.viewX, 0);
        dragged.setTopLeftPosition (c.frameX, 0);
        // Calling the callback directly stands for one tick, without any mouse input.
        dragged.onDragging (&dragged);
        EXPECT_EQ (viewport.getViewPositionX(), c.expected) << c.viewX << " " << c.frameX;
    }
}
