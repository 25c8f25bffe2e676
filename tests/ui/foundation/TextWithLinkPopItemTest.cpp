/*
 * Checks a popup-menu row that carries a link arrow, first as a standalone object and then after a
 * juce::PopupMenu has taken it in. The first test renders the row's image and measures its painted
 * pixels; the second reads the row back through the menu's iterator.
 */
#include "ui/foundation/TextWithLinkPopItem.h"

#include <gtest/gtest.h>

TEST (TextWithLinkPopItem, IsAnEnabledRowWithTheLinkArrowAndNoLinkText)
{
    TextWithLinkPopItem row (12, "Online Manual");
    EXPECT_EQ (row.itemID, 12);
    EXPECT_EQ (row.text, "Online Manual");
    EXPECT_TRUE (row.isEnabled);
    EXPECT_TRUE (row.getExtraText().isEmpty());
    ASSERT_NE (row.image, nullptr);
    // Drawn at its own size, the arrow stays within 8 x 8 pixels and is white (the help
    // look tints white).
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        row.image->drawWithin (g, image.getBounds().toFloat(),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    juce::Rectangle<int> ink;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
                // Antialiased edge pixels are partly transparent, so alpha is forced to full and
                // the colour alone is compared.
                EXPECT_EQ (image.getPixelAt (x, y).withAlpha (1.0f).getARGB(), 0xffffffffu);
            }
    EXPECT_GE (ink.getWidth(), 4);
    // One more than the nominal 8, since an edge that falls between two pixels tints both.
    EXPECT_LE (ink.getWidth(), 9);
    EXPECT_LE (ink.getHeight(), 9);

    row.linkText = "manual";
    CustomPopItem& base = row;
    EXPECT_EQ (base.getExtraText(), "manual");
    base.setItemID (13);
    EXPECT_EQ (row.itemID, 13);
}

TEST (TextWithLinkPopItem, MenuKeepsAPlainCopyOfTheRowWithItsImage)
{
    juce::PopupMenu menu;
    // The menu stores a juce::PopupMenu::Item, so the derived part is cut off here and just the
    // base fields, the image among them, can survive.
    menu.addItem (TextWithLinkPopItem (3, "Video Tutorials"));
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 3);
    EXPECT_EQ (it.getItem().text, "Video Tutorials");
    EXPECT_NE (it.getItem().image, nullptr);
    EXPECT_FALSE (it.next());
}
