/*
 * Checks a panel's geometry, its reset on being shown and its painting, each on a fresh dialog
 * built over the fixture's editor. Layout is tested through fixed selector bounds for given panel
 * sizes. Showing is tested through the selector's text, id and change callback, and painting by
 * counting near-matching pixels in crops of a snapshot.
 */
#include "ui/samples/LoadSampleDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/SampleComboBox.h"

#include <gtest/gtest.h>

namespace
{
class LoadSampleDialogTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (LoadSampleDialogTest, SelectorSitsAtTheFootOfTheCentredBlock)
{
    LoadSampleDialog dialog (ed());
    EXPECT_EQ (dialog.getSampleSelector().getName(), "Sample Selector");
    EXPECT_TRUE (dialog.getSampleSelector().isVisible());

    // (size, expected selector bounds): odd sizes round half away from zero; a panel
    // shorter than the block puts the selector partly above it, nothing shrinks.
    const struct
    {
        int w, h;
        juce::Rectangle<int> selector;
    } cases[] = {
        { 480, 280, { 120, 183, 240, 24 } },
        { 481, 300, { 121, 193, 240, 24 } },
        { 200, 100, { -20, 93, 240, 24 } },
    };
    // Width 481 leaves (481 - 240) / 2 = 120.5, hence x = 121; width 200 gives x = -20.
    for (const auto& c : cases)
    {
        dialog.setSize (c.w, c.h);
        EXPECT_EQ (dialog.getSampleSelector().getBounds(), c.selector) << c.w << " x " << c.h;
    }
}

TEST_F (LoadSampleDialogTest, ShowingItSetsTheSelectorTextWithoutAChoice)
{
    LoadSampleDialog dialog (ed());
    auto& selector = dialog.getSampleSelector();
    selector.addItem ("kick.wav", 1);
    selector.setSelectedId (1, juce::dontSendNotification);

    int changes = 0;
    selector.onChange = [&] { ++changes; };
    // Hiding first makes the later setVisible (true) a real change of state; JUCE's Component
    // ignores a repeated one.
    dialog.setVisible (false);
    EXPECT_EQ (selector.getSelectedId(), 1) << "hiding leaves the selector alone";
    dialog.setVisible (true);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (selector.getText(), "Choose a Sample");
    EXPECT_EQ (selector.getSelectedId(), 0);
    // A ComboBox may report a change later through the message loop, so the count means something
    // only after pumping.
    pump (20);
    EXPECT_EQ (changes, 0);
}

TEST_F (LoadSampleDialogTest, PaintsIconTitleAndHintOverATransparentBackground)
{
    LoadSampleDialog dialog (ed());
    dialog.setSize (480, 280);
    // The icon covers y 73.5 to 101.5 and so touches pixel rows 73 to 101, hence a crop 29 high.
    const auto image = snapshot (dialog, "load-sample-panel");
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "no background of its own";

    // top = 73.5: icon (226, 73.5, 28, 28), title from 116.5, hint from about 152.
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 226, 73, 28, 29 }), ThemePalette::samplerChannel, 40), 20);
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 116, 480, 26 }), ThemePalette::samplerChannel, 40), 100);
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 150, 480, 20 }), ThemePalette::textSecondary, 60), 100);

    // Shorter than its block: drawn partly outside, without trouble.
    dialog.setSize (300, 80);
    snapshot (dialog, "load-sample-panel-short");
}
