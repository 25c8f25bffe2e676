/*
 * Checks the whole mixer panel: its geometry at several sizes, the title row that opens or closes
 * the sections together, and the random blob button's logic. The panel holds a preset bar above a
 * viewport with the control layout, and they work on one ValueTree owned by the fixture. Tests
 * call the panel or click it, then read areas, rendered pixels or tree properties. Rolled values
 * reach the tree at once, while sliders follow after the message loop has run.
 */
#include "support/GuiFixture.h"

#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blobeditor/BlobMixerPanel.h"
#include "ui/visualisers/blobeditor/BlobMixerSwitch.h"

#include <set>

namespace
{
class BlobMixerPanelTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& rumblixEditor() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // The control layout has to be bound to the tree as a separate step; constructing the panel
    // with the tree is not relied on for that. A second call replaces the first panel and
    // invalidates references to it.
    BlobMixerPanel& makePanel (int width = 330, int height = 808)
    {
        panel = std::make_unique<BlobMixerPanel> (rumblixEditor(), tree);
        panel->controlLayout.bindToTree (tree);
        panel->setSize (width, height);
        return *panel;
    }

    // Declared before the panel, so the panel is destroyed while the tree still exists.
    juce::ValueTree tree = makeDefaultBlobConfig();
    std::unique_ptr<BlobMixerPanel> panel;
};

TEST_F (BlobMixerPanelTest, LayoutAt330AndWhenNarrow)
{
    auto& p = makePanel();
    EXPECT_EQ (p.presetBar.getBounds(), juce::Rectangle<int> (16, 16, 298, 64));
    // The title row is filled from the left: title 32 to 242, random button 242 to 274, a gap of
    // 4, then the triangle's area 278 to 298. The 32-pixel button is centred in the 52-pixel row,
    // hence y = 96 + 10.
    EXPECT_EQ (p.titleArea, juce::Rectangle<int> (32, 96, 210, 52));
    EXPECT_EQ (p.toggleArea, juce::Rectangle<int> (278, 96, 20, 52));
    EXPECT_EQ (p.randomButton.getBounds(), juce::Rectangle<int> (242, 106, 32, 32));
    // The height left over is 808 less two margins of 16, the preset bar with its gap (64 + 16),
    // the title row of 52 and 8 more at the bottom, which makes 636.
    EXPECT_EQ (p.viewport.getBounds(), juce::Rectangle<int> (16, 148, 298, 808 - 32 - 80 - 52 - 8));
    // 716 pixels of content do not fit 636: the layout leaves room for the scroll bar;
    // in a taller panel they fit and the layout takes the full width.
    EXPECT_EQ (p.controlLayout.getWidth(), 298 - p.viewport.getScrollBarThickness());
    p.setSize (330, 1000);
    EXPECT_EQ (p.controlLayout.getWidth(), 298);
    // The view is now 828 high and the content still 716, so the layout is stretched to fill the
    // view instead of ending at its content.
    EXPECT_EQ (p.controlLayout.getHeight(), 1000 - 172);

    // Opening everything makes the layout taller than the view: it moves out of the scroll bar.
    p.toggleAllSections();
    EXPECT_GT (p.controlLayout.getContentHeight(), p.viewport.getHeight());
    EXPECT_EQ (p.controlLayout.getWidth(), 298 - p.viewport.getScrollBarThickness());
    EXPECT_EQ (p.controlLayout.getHeight(), p.controlLayout.getContentHeight());

    // Margins leave 50 - 32 = 18 pixels, less than the random button's 32. The title and triangle
    // areas have to shrink to nothing and not go negative, and the button is the one child allowed
    // to stick out.
    p.setSize (50, 300);
    EXPECT_EQ (p.toggleArea.getWidth(), 0);
    EXPECT_TRUE (p.titleArea.isEmpty());
    for (auto* child : p.getChildren())
        EXPECT_TRUE (p.getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty()
                     || child == &p.randomButton)
            << child->getName();
}

TEST_F (BlobMixerPanelTest, ClickingTheTitleOpensOrClosesEverySection)
{
    auto& p = makePanel();
    EXPECT_FALSE (p.areAllSectionsExpanded());
    // Taken before the click, because the triangle is compared between the two states further
    // down.
    auto collapsed = snapshot (p, "BlobMixerPanel_collapsed");

    click (p, p.titleArea.getCentre().toFloat());
    EXPECT_TRUE (p.areAllSectionsExpanded());
    // More than the initial 716 plus the 162 of one opened section, so further sections must have
    // opened too.
    EXPECT_GT (p.controlLayout.getHeight(), 716 + 162);
    auto expanded = snapshot (p, "BlobMixerPanel_expanded");

    // The triangle turns from right to down: drawn in both, not in the same pixels.
    const auto box = p.toggleArea.withSizeKeepingCentre (10, 10);
    const auto before = collapsed.getClippedImage (box), after = expanded.getClippedImage (box);
    EXPECT_GT (countPixelsUnlike (before, ThemePalette::popupBackground, 0.1f), 10);
    EXPECT_GT (countPixelsUnlike (after, ThemePalette::popupBackground, 0.1f), 10);
    int differing = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            differing += std::abs (before.getPixelAt (x, y).getBrightness() - after.getPixelAt (x, y).getBrightness()) > 0.1f;
    EXPECT_GT (differing, 5);

    // The triangle's area acts like the title. Closing also covers the section that is open in a
    // new layout, so the result is not simply the initial state.
    click (p, p.toggleArea.getCentre().toFloat());
    for (const auto& section : p.controlLayout.getSections())
        EXPECT_FALSE (section->header->expanded);
}

TEST_F (BlobMixerPanelTest, RandomBlobsStayInRangeAndTheControlsFollow)
{
    auto& p = makePanel();
    // Deep copies taken before rolling. A plain ValueTree assignment would share the node and the
    // comparison at the end would be with itself.
    const auto environment = tree.getChildWithName (BlobIDs::ENVIRONMENT).createCopy();
    const auto lighting = tree.getChildWithName (BlobIDs::LIGHTING).createCopy();
    // Gradient ids a roll may pick; the gradient box offers others too, such as those between 10
    // and 15.
    const std::set<int> allowedGradients {5, 6, 7, 8, 9, 10, 15, 17, 18};

    struct Range { juce::Identifier child, property; double low, high; };
    const Range ranges[] = {
        {BlobIDs::MATERIAL, BlobIDs::roughness, 0.05, 0.4},        {BlobIDs::MATERIAL, BlobIDs::metallic, 0.1, 0.6},
        {BlobIDs::MACRO_NOISE, BlobIDs::distort, 0.2, 0.8},        {BlobIDs::MACRO_NOISE, BlobIDs::frequency, 0.8, 2.0},
        {BlobIDs::MACRO_NOISE, BlobIDs::speed, 0.3, 1.0},          {BlobIDs::MACRO_NOISE, BlobIDs::poleAmount, 0.5, 1.0},
        {BlobIDs::SURFACE_NOISE, BlobIDs::distort, 0.2, 2.5},      {BlobIDs::SURFACE_NOISE, BlobIDs::frequency, 0.6, 2.0},
        {BlobIDs::SURFACE_NOISE, BlobIDs::numberOfWaves, 3.0, 16.0}, {BlobIDs::SURFACE_NOISE, BlobIDs::speed, 0.3, 1.0},
        {BlobIDs::SURFACE_NOISE, BlobIDs::poleAmount, 0.5, 1.0},
    };

    juce::String previous;
    for (juce::int64 seed = 1; seed <= 200; ++seed)
    {
        // Replaces the panel's source of randomness with a fixed seed, so a failure can be
        // repeated from the seed in its message.
        p.makeRandom = [seed] { return juce::Random (seed); };
        p.rollRandomBlob();
        const auto material = tree.getChildWithName (BlobIDs::MATERIAL);
        EXPECT_EQ (allowedGradients.count ((int) material[BlobIDs::surfaceGradient]), 1u) << seed;
        // Eight hex digits: alpha, red, green and blue.
        EXPECT_EQ (material[BlobIDs::surfaceColor].toString().length(), 8);
        for (const auto& r : ranges)
        {
            const double v = tree.getChildWithName (r.child)[r.property];
            EXPECT_TRUE (v >= r.low && v <= r.high) << r.property.toString() << " " << v;
        }
        const auto now = tree.toXmlString();
        // Compares with the roll before it, so two successive seeds must not give the same blob.
        // The first pass compares with an empty string.
        EXPECT_NE (now, previous);
        previous = now;
    }

    EXPECT_TRUE (tree.getChildWithName (BlobIDs::ENVIRONMENT).isEquivalentTo (environment));
    EXPECT_TRUE (tree.getChildWithName (BlobIDs::LIGHTING).isEquivalentTo (lighting));
    // After a roll the bar must not go on naming a file or pack as the source, since the tree no
    // longer matches it.
    EXPECT_EQ (p.presetBar.getShownName(), "Random Blob");
    EXPECT_EQ (p.presetBar.getSourceKind(), BlobPresetBar::none);

    // Slider values follow the tree through asynchronous notifications, so the loop has to run
    // before they are read.
    pump (50);
    const auto material = tree.getChildWithName (BlobIDs::MATERIAL);
    EXPECT_EQ (p.controlLayout.getGradientBox()->getSelectedId(), (int) material[BlobIDs::surfaceGradient]);
    for (const auto& section : p.controlLayout.getSections())
        for (const auto& row : section->rows)
            if (row.slider != nullptr && row.childType == BlobIDs::MATERIAL && row.property == BlobIDs::roughness)
            {
                EXPECT_DOUBLE_EQ (row.slider->getValue(), (double) material[BlobIDs::roughness]);
            }
}
} // namespace
