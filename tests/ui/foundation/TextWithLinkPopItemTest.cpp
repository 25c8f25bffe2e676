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
    EXPECT_EQ (row.image->getDrawableBounds().getWidth(), 8.0f);
    EXPECT_EQ (row.image->getDrawableBounds().getHeight(), 8.0f);

    row.linkText = "manual";
    CustomPopItem& base = row;
    EXPECT_EQ (base.getExtraText(), "manual");
    base.setItemID (13);
    EXPECT_EQ (row.itemID, 13);
}

TEST (TextWithLinkPopItem, MenuKeepsAPlainCopyOfTheRowWithItsImage)
{
    juce::PopupMenu menu;
    menu.addItem (TextWithLinkPopItem (3, "Video Tutorials"));
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 3);
    EXPECT_EQ (it.getItem().text, "Video Tutorials");
    EXPECT_NE (it.getItem().image, nullptr);
    EXPECT_FALSE (it.next());
}
