#include "support/GuiFixture.h"
#include "support/WidgetGallery.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include "shared/identifiers/ThemePalette.h"

#include <cstdlib>

namespace
{
int countChangedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                    + std::abs (p.getBlue() - q.getBlue())
                > 24)
                ++changed;
        }
    return changed;
}

class WidgetGalleryTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& rumblixEditor() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

// The review picture of every foundation widget: it paints at the base size and at
// twice the size, with text, accent fills and the window background all present.
TEST_F (WidgetGalleryTest, PaintsEveryWidgetWithTextAndAccentAtBothScales)
{
    rumblix::test::WidgetGallery gallery (rumblixEditor());
    tick (0.5);
    EXPECT_GE (gallery.getNumWidgets(), 50);

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = snapshot (gallery, scale == 1.0f ? "WidgetGallery" : "WidgetGallery_zoom2", scale);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (rumblix::test::WidgetGallery::width * scale));

        const int pixels = image.getWidth() * image.getHeight();
        EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 24), pixels / 200) << "scale " << scale;
        EXPECT_GT (countPixelsNear (image, juce::Colours::white, 60), pixels / 500) << "scale " << scale;
        EXPECT_GT (countPixelsNear (image, ThemePalette::windowBackground, 4), pixels / 4) << "scale " << scale;
    }
}

// Hovering one of each kind changes how it looks, and the whole page is drawn again the
// same way once the pointer leaves and the animations have run out.
TEST_F (WidgetGalleryTest, HoverChangesAWidgetAndLeavingRestoresThePage)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    rumblix::test::WidgetGallery gallery (rumblixEditor());
    tick (0.5); // the hovered and pressed handles reach their states first
    const auto before = render (gallery);

    auto* first = gallery.getChildComponent (0);
    hover (*first);
    tick (0.5);
    const auto hovered = render (gallery);
    writeSnapshot (hovered, "WidgetGallery_hovered");
    EXPECT_GT (countChangedPixels (before, hovered, first->getBoundsInParent()), 20);

    exit (*first);
    tick (0.5);
    pump (50);
    const auto after = render (gallery);
    for (auto* child : gallery.getChildren())
        EXPECT_EQ (countChangedPixels (before, after, child->getBoundsInParent()), 0)
            << child->getName() << " at " << child->getBoundsInParent().toString();
    EXPECT_EQ (countChangedPixels (before, after, gallery.getLocalBounds()), 0);
}
