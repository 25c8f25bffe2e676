/*
 * Tests the round slider handle: its geometry, its shadow, its hover and press animations and its
 * fade colours. Mouse events start two ramps, and tick() advances them by a given number of
 * seconds, so the expected values are exact fractions of a 0.16 second run. Most drawing checks
 * render the handle over the panel colour and read single pixels. One test counts memory
 * allocations while the handle animates, and the last one draws the states side by side into a
 * snapshot.
 */
#include "support/AllocationCounter.h"
#include "support/GuiFixture.h"
#include "BinaryData.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/ControlHandle.h"

namespace
{
struct ControlHandleTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& shell() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // The shadow settings go in before setSize(), because the size change triggers resized(),
    // which works out the layout from them.
    std::unique_ptr<ControlHandle> makeHandle (int size, bool shadow = false)
    {
        auto handle = std::make_unique<ControlHandle> (shell());
        handle->drawShadow = shadow;
        if (shadow)
            handle->shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
        handle->setSize (size, size);
        return handle;
    }

    // The handle drawn on the panel colour it sits on.
    static juce::Image onPanel (ControlHandle& handle, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) handle.getWidth() * scale),
                           juce::roundToInt ((float) handle.getHeight() * scale), true);
        juce::Graphics g (image);
        g.fillAll (ThemePalette::innerPanelBackground);
        g.addTransform (juce::AffineTransform::scale (scale));
        handle.paintEntireComponent (g, true);
        return image;
    }
};

TEST_F (ControlHandleTest, TheBodyIs16PixelsCentredInTheHandleOrInItsShadowArea)
{
    struct Case
    {
        int size;
        bool shadow;
        juce::Rectangle<float> area, circle;
    };
    // The body is centred in the area: 40 wide gives (40 - 16) / 2 = 12. At 34 with a shadow the
    // area is inset by 5 on each side to 24, so the body starts at 5 + (24 - 16) / 2 = 9.
    const Case cases[] = {
        { 40, false, { 0, 0, 40, 40 }, { 12, 12, 16, 16 } },
        { 24, true, { 0, 0, 24, 24 }, { 4, 4, 16, 16 } },
        { 34, true, { 5, 5, 24, 24 }, { 9, 9, 16, 16 } },
        { 24, false, { 0, 0, 24, 24 }, { 4, 4, 16, 16 } },
    };
    for (const auto& c : cases)
    {
        const auto handle = makeHandle (c.size, c.shadow);
        EXPECT_EQ (handle->getArea(), c.area) << c.size << (c.shadow ? " with shadow" : "");
        EXPECT_EQ (handle->getCircle(), c.circle) << c.size << (c.shadow ? " with shadow" : "");
        EXPECT_EQ (handle->getHandlePath().getBounds(), c.circle);
    }
}

TEST_F (ControlHandleTest, TheShadowPictureCoversASquareOneAndThreeQuarterBodiesWideAndThreePixelsLower)
{
    const auto handle = makeHandle (40, true);
    juce::Image red (juce::Image::ARGB, 56, 56, true);
    juce::Graphics (red).fillAll (juce::Colours::red);
    handle->shadowImage = red;
    // The picture was swapped after the handle got its size, so the layout is run again by hand.
    handle->resized();
    const auto image = GuiFixture::render (*handle);

    // The square is (6, 9, 28, 28): centred on (20, 20), moved down by 3.
    const auto isRed = [&image] (int x, int y) { return image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 60; };
    // The square spans x 6 to 33 and y 9 to 36. These two probes sit one pixel inside opposite
    // corners, clear of the body drawn in the middle, and the four after them lie just outside
    // each side.
    EXPECT_TRUE (isRed (7, 10));
    EXPECT_TRUE (isRed (32, 35));
    EXPECT_FALSE (isRed (4, 20));
    EXPECT_FALSE (isRed (20, 7));
    EXPECT_FALSE (isRed (20, 38));
    EXPECT_FALSE (isRed (35, 20));
}

TEST_F (ControlHandleTest, HoverGrowsAHaloAndPressShrinksTheCentreDotAway)
{
    const auto handle = makeHandle (40);
    const auto centre = juce::Point<int> (20, 20);
    // Ten pixels right of the centre is outside the body, whose radius is 8, but inside the fully
    // grown halo.
    const auto ringPixel = [&] (const juce::Image& image) { return image.getPixelAt (centre.x + 10, centre.y); };

    const auto rest = onPanel (*handle);
    EXPECT_EQ (rest.getPixelAt (centre.x, centre.y), ThemePalette::controlBackground); // the dot
    EXPECT_EQ (ringPixel (rest), ThemePalette::innerPanelBackground);                  // no halo

    handle->mouseEnter (eventFor (*handle));
    // Half of the 0.16 second run, so the ramp stands at 0.08 / 0.16 = 0.5.
    tick (0.08);
    EXPECT_NEAR (handle->getHoverRamp().value, 0.5f, 1e-5f); // halo 20 pixels across
    // Brings the total to 0.18 seconds, past the end of the run; the ramp stops at exactly 1.
    tick (0.1);
    EXPECT_EQ (handle->getHoverRamp().value, 1.0f);
    EXPECT_FALSE (handle->isTimerRunning()); // both ramps at their ends
    const auto hovered = onPanel (*handle);
    // Alpha 0x33 is 51 / 255, so the halo is the text colour at 20 % over the panel.
    const auto halo = ThemePalette::innerPanelBackground.overlaidWith (ThemePalette::textPrimary.withAlpha ((juce::uint8) 0x33));
    EXPECT_EQ (countPixelsNear (hovered.getClippedImage ({ centre.x + 10, centre.y, 1, 1 }), halo, 4), 1);

    handle->mouseDown (eventFor (*handle));
    tick (0.2);
    const auto pressed = onPanel (*handle);
    EXPECT_EQ (pressed.getPixelAt (centre.x, centre.y), ThemePalette::textPrimary); // a solid disc

    handle->mouseUp (eventFor (*handle));
    handle->mouseExit (eventFor (*handle));
    tick (0.2);
    EXPECT_EQ (onPanel (*handle).getPixelAt (centre.x, centre.y), ThemePalette::controlBackground);
    EXPECT_EQ (ringPixel (onPanel (*handle)), ThemePalette::innerPanelBackground);
}

TEST_F (ControlHandleTest, ARealPointerAnimatesItAndItsOwnerHearsThePressAsAMouseListener)
{
    // Real pointer events need a window system, so the test is skipped where there is none.
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    struct Owner : public juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override { pressedOn = e.eventComponent; }
        juce::Component* pressedOn = nullptr;
    } owner;
    owner.setSize (100, 60);
    // Declared after the owner and so destroyed first, while its parent and mouse listener still
    // exist.
    const auto handle = makeHandle (24);
    handle->helpText = "Drag to set the cutoff";
    handle->setTopLeftPosition (38, 18);
    owner.addAndMakeVisible (*handle);
    handle->addMouseListener (&owner, false);

    hover (*handle);
    press (*handle);
    // Exactly one full run, which takes both ramps to their ends together.
    tick (0.16);
    EXPECT_EQ (handle->getHoverRamp().value, 1.0f);
    EXPECT_EQ (handle->getPressRamp().value, 1.0f);
    EXPECT_EQ (owner.pressedOn, handle.get());

    release (*handle);
    exit (*handle);
    tick (0.16);
    EXPECT_EQ (handle->getHoverRamp().value, 0.0f);
    EXPECT_EQ (handle->getPressRamp().value, 0.0f);
    EXPECT_FALSE (handle->isTimerRunning());
}

TEST_F (ControlHandleTest, AnExitSoonAfterEnteringJumpsTheHaloBackToFullSizeAndShrinksFromThere)
{
    const auto handle = makeHandle (24);
    handle->mouseEnter (eventFor (*handle));
    tick (0.05);
    // 0.05 / 0.16 = 0.3125, so the halo has not finished growing when the pointer leaves.
    EXPECT_NEAR (handle->getHoverRamp().value, 0.3125f, 1e-5f);

    handle->mouseExit (eventFor (*handle));
    EXPECT_EQ (handle->getHoverRamp().value, 1.0f);
    EXPECT_FALSE (handle->getHoverRamp().forward);
    tick (0.04);
    // Shrinking starts from 1 and not from 0.3125: 1 - 0.04 / 0.16 = 0.75.
    EXPECT_NEAR (handle->getHoverRamp().value, 0.75f, 1e-5f);
    EXPECT_TRUE (handle->isTimerRunning());
}

TEST_F (ControlHandleTest, AFadeRecoloursTheBodyAndHaloTowardsTheMutedGrey)
{
    const auto handle = makeHandle (40);
    handle->ringColour = ThemePalette::accent; // a fade replaces the owner's ring colour
    handle->setFadeAmount (1.0f);
    EXPECT_EQ (handle->ringColour, ThemePalette::mutedB);
    // The body starts at x = 12, so x = 14 falls on its ring, between the outer edge and the
    // centre dot.
    EXPECT_EQ (onPanel (*handle).getPixelAt (14, 20), ThemePalette::mutedB);

    handle->setFadeAmount (0.0f);
    // Fading back to 0 gives the default text colour, not the accent set above: the owner's colour
    // is not remembered.
    EXPECT_EQ (handle->ringColour, ThemePalette::textPrimary);
    handle->setFadeAmount (0.5f);
    EXPECT_EQ (handle->ringColour, ThemePalette::textPrimary.interpolatedWith (ThemePalette::mutedB, 0.5f));
}

TEST_F (ControlHandleTest, TwoHundredTicksOfAMovingHandleAllocateNothing)
{
    const auto handle = makeHandle (24, true);
    juce::Component panel;
    panel.setSize (100, 100);
    panel.addAndMakeVisible (*handle);
    handle->mouseEnter (eventFor (*handle));
    handle->mouseDown (eventFor (*handle));
    // This tick stays outside the counted block, so one-time set-up is not mistaken for a cost of
    // each tick.
    tick (0.0005); // the first repaint of a parent may set things up

    std::size_t allocations = 0;
    {
        AllocationCounter::ScopedArm arm;
        for (int i = 0; i < 200; ++i)
            tick (0.0005);
        // Read while the counter is still armed, since it disarms at the end of this scope.
        allocations = arm.count();
    }
    EXPECT_EQ (allocations, 0u);
    // With the warm-up tick, 201 steps of 0.0005 make 0.1005 seconds, or about 0.63 of the run.
    // Both bounds together show that the counted ticks really moved the handle.
    EXPECT_LT (handle->getHoverRamp().value, 1.0f); // still moving at the end
    EXPECT_GT (handle->getHoverRamp().value, 0.5f);
}

TEST_F (ControlHandleTest, EveryStateIsDrawnIntoTheGallery)
{
    // Every state side by side, at twice the size: rest, hovered, pressed, faded, with shadow.
    juce::Image gallery (juce::Image::ARGB, 5 * 80, 80, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::innerPanelBackground);

    const auto drawState = [&] (int index, ControlHandle& handle)
    {
        // Each cell is 80 pixels wide: a 68 pixel picture with a margin of 6 on both sides.
        g.drawImageAt (onPanel (handle, 2.0f), index * 80 + 6, 6);
    };
    auto handle = makeHandle (34);
    drawState (0, *handle);
    handle->mouseEnter (eventFor (*handle));
    tick (0.2);
    drawState (1, *handle);
    handle->mouseDown (eventFor (*handle));
    tick (0.2);
    drawState (2, *handle);
    // A new handle starts at rest, so the faded picture carries no hover or press from the one
    // before.
    handle = makeHandle (34);
    handle->setFadeAmount (1.0f);
    drawState (3, *handle);
    handle = makeHandle (34, true);
    drawState (4, *handle);

    writeSnapshot (gallery, "ControlHandle_states");
    // The shadowed handle darkens the panel below its body.
    EXPECT_LT (gallery.getPixelAt (4 * 80 + 6 + 34, 6 + 56).getBrightness(), ThemePalette::innerPanelBackground.getBrightness() - 0.02f);
}
} // namespace
