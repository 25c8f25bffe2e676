/*
 * Drives the settings page's two tabs and checks their layout, animation and painted result. Tests
 * build a bare panel through make(), except the last, which opens the page inside the whole editor
 * by way of the settings tree. Tab changes start animations on JUCE's shared desktop animator, so
 * a test reads either the values right after the change or, once settled() has returned true, the
 * final ones.
 */
#include "SettingsFixture.h"

#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/SettingsPanel.h"
#include "ui/main/MainWindow.h"

namespace
{
struct SettingsTabsTest : public SettingsFixture
{
    // The panel was built on the fixture's editor, so it has to go before the base class restores
    // the settings and runs the GUI fixture's own teardown.
    void TearDown() override
    {
        panel.reset();
        SettingsFixture::TearDown();
    }

    // Builds the panel on an editor at zoom 1. Passing false leaves the panel without a size,
    // which is the state a tab change before the first layout meets.
    SettingsPanel& make (bool laidOut = true)
    {
        panel = std::make_unique<SettingsPanel> (ed());
        if (laidOut)
            panel->setSize (1176, 752);
        return *panel;
    }

    // Pumps messages until the indicator and both pages have stopped animating, within the given
    // limit. Callers assert the result, so a test stops there instead of comparing bounds or alpha
    // from the middle of a slide.
    bool settled (SettingsTabs& tabs)
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        return pumpUntil (
            [&]
            {
                return !animator.isAnimating (tabs.indicator.get()) && !animator.isAnimating (tabs.about.get()) &&
                       !animator.isAnimating (tabs.generalSettings.get());
            },
            3000);
    }

    std::unique_ptr<SettingsPanel> panel;
};
} // namespace

TEST_F (SettingsTabsTest, StartsOnSettingsWithTheIndicatorUnderIt)
{
    auto& tabs = make().getTabs();
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (40, 56, 1040, 620));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.getTabBarDepth(), 40);
    // The indicator starts at y 40, directly below the tab bar of depth 40, and is as wide as one
    // tab.
    EXPECT_EQ (tabs.indicator->getBounds(), juce::Rectangle<int> (0, 40, 100, 3));
    EXPECT_TRUE (tabs.generalSettings->isVisible());
    EXPECT_FALSE (tabs.about->isVisible());
    // The special look belongs to the button bar alone; the tab component, and so the pages in it,
    // must not pick it up.
    EXPECT_EQ (&tabs.getTabbedButtonBar().getLookAndFeel(), tabs.tabLookAndFeel.get());
    EXPECT_NE (&tabs.getLookAndFeel(), tabs.tabLookAndFeel.get());

    // Every tab 100 px wide whatever its text, with the pointing hand.
    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        auto* button = tabs.getTabbedButtonBar().getTabButton (i);
        EXPECT_EQ (button->getWidth(), 100);
        EXPECT_EQ (button->getHeight(), 40);
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
    EXPECT_EQ (tabs.tabLookAndFeel->getTabButtonBestWidth (*tabs.getTabbedButtonBar().getTabButton (0), 40), 100);
}

TEST_F (SettingsTabsTest, ChangingTabsFadesThePageInAndSlidesTheIndicator)
{
    auto& tabs = make().getTabs();
    auto& animator = juce::Desktop::getInstance().getAnimator();

    tabs.setCurrentTabIndex (1);
    EXPECT_TRUE (tabs.about->isVisible());
    // No messages have been pumped since the change, so the fade has hardly begun, while the slide
    // already knows its goal: tab 1 times 100 px gives x 100.
    EXPECT_LT (tabs.about->getAlpha(), 0.5f);
    EXPECT_TRUE (animator.isAnimating (tabs.indicator.get()));
    EXPECT_EQ (animator.getComponentDestination (tabs.indicator.get()), juce::Rectangle<int> (100, 40, 100, 3));
    ASSERT_TRUE (settled (tabs));
    EXPECT_EQ (tabs.indicator->getBounds(), juce::Rectangle<int> (100, 40, 100, 3));
    EXPECT_FLOAT_EQ (tabs.about->getAlpha(), 1.0f);

    tabs.setCurrentTabIndex (0);
    ASSERT_TRUE (settled (tabs));
    EXPECT_EQ (tabs.indicator->getX(), 0);
    EXPECT_FLOAT_EQ (tabs.generalSettings->getAlpha(), 1.0f);
}

TEST_F (SettingsTabsTest, ATabChangeBeforeLayoutMovesNothing)
{
    // With no size there is nothing to slide along. The page must still end up opaque, since a
    // fade that was prepared but never run would leave it invisible.
    auto& tabs = make (false).getTabs();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    tabs.setCurrentTabIndex (1);
    EXPECT_FALSE (animator.isAnimating (tabs.indicator.get()));
    EXPECT_FALSE (animator.isAnimating (tabs.about.get()));
    EXPECT_EQ (tabs.indicator->getX(), 0);
    EXPECT_FLOAT_EQ (tabs.about->getAlpha(), 1.0f);
}

TEST_F (SettingsTabsTest, ClickingAboutSelectsIt)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    auto& tabs = make().getTabs();
    click (*tabs.getTabbedButtonBar().getTabButton (1));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    ASSERT_TRUE (settled (tabs));
    EXPECT_EQ (tabs.indicator->getX(), 100);
}

TEST_F (SettingsTabsTest, SnapshotsOfTheSettingsAndAboutPages)
{
    auto& page = make();
    auto& tabs = page.getTabs();
    pump (30);
    tick (0.5); // switches set at build slide to their states
    const auto settingsImage = snapshot (page, "settings");
    // Tab texts, menu, captions and switches are drawn.
    EXPECT_GT (countPixelsNear (settingsImage, ThemePalette::accent, 30), 300);
    EXPECT_GT (countPixelsUnlike (settingsImage, ThemePalette::windowBackground), 1500);

    auto& menu = *tabs.generalSettings->menu;
    // Calls the menu handlers directly, with no mouse event. The last call, for button 0, returns
    // to the first page before the tab changes.
    menu.getButton (1).onClick();
    snapshot (page, "settings_notes");
    menu.getButton (2).onClick();
    snapshot (page, "settings_audio");
    menu.getButton (0).onClick();

    tabs.setCurrentTabIndex (1);
    ASSERT_TRUE (settled (tabs));
    const auto aboutImage = snapshot (page, "about");
    EXPECT_GT (countPixelsUnlike (aboutImage, ThemePalette::windowBackground), 30000); // the picture's waves
}

TEST_F (SettingsTabsTest, TheMainWindowShowsItAsPageTwoAtTheEditorsZoom)
{
    auto& editorShell = ed (0.9f);
    settings().setProperty (SettingsIDs::openPanel, 2, nullptr);
    pump (400);
    // Looks only at direct children of the main window, and skips hidden ones, so a panel that
    // exists but is not shown does not count.
    SettingsPanel* shown = nullptr;
    for (auto* child : editorShell.getMainWindow().getChildren())
        if (auto* page = dynamic_cast<SettingsPanel*> (child); page != nullptr && page->isVisible())
            shown = page;
    ASSERT_NE (shown, nullptr);
    // The page has its own unscaled size even at zoom 0.9, so it must hold the tabs at offset 40,
    // 56 with their full 1040 by 620.
    EXPECT_GE (shown->getWidth(), 40 + 1040);
    EXPECT_GE (shown->getHeight(), 56 + 620);
    tick (0.5);
    const auto image = snapshot (editorShell, "settings_in_editor");
    // 1176 * 0.9 is 1058.4, rounded to 1058.
    EXPECT_EQ (image.getWidth(), 1058);
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 200);
    settings().setProperty (SettingsIDs::openPanel, 0, nullptr);
}
