/*
 * Tests PanelSwitcher on a small panel with three plain components as tabs. The tests cover button
 * sizes, the starving of buttons in a narrow switcher, clamped indices, fades and repeated clicks.
 * The panel logs the index from each onTabChanged call in changes, which tests clear before the
 * step they examine. Fades need the message loop, so a test pumps until one ends before checking
 * the final state.
 */
#include "ui/synth/PanelSwitcher.h"

#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/browser/IconTextButton.h"
#include "ui/foundation/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const tradeMarked = "Tectra\xe2\x84\xa2";

/** A panel with three tab components and a switcher over them, laid out as the Sound
    panel does. */
struct TabbedPanel : public juce::Component
{
    // Without icons the colour, icon and inset lists stay empty, which exercises the switcher's
    // plain look; with icons each list has one entry per tab.
    TabbedPanel (bool withIcons)
    {
        icon = juce::Drawable::createFromSVG (*juce::parseXML (
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect x=\"2\" y=\"2\" width=\"12\" "
            "height=\"12\" fill=\"#000000\"/></svg>"));
        for (auto& t : tabs)
        {
            // addChildComponent leaves a tab hidden, so nothing shows until the first
            // setCurrentTab call.
            addChildComponent (t);
            t.setBounds (0, 40, 300, 100);
        }
        std::vector<juce::Colour> colours;
        std::vector<juce::Drawable*> icons;
        std::vector<int> insets;
        if (withIcons)
        {
            colours = { ThemePalette::synthChannel, ThemePalette::samplerChannel, ThemePalette::tectra };
            icons = { icon.get(), icon.get(), icon.get() };
            insets = { 1, 2, 2 };
        }
        switcher = std::make_unique<PanelSwitcher> (std::vector<juce::Component*> { &tabs[0], &tabs[1], &tabs[2] },
                                                    std::vector<std::string> { "Synth", "Sample", tradeMarked }, 1239,
                                                    colours, icons, insets);
        switcher->onTabChanged = [this] (int i) { changes.push_back (i); };
        addAndMakeVisible (*switcher);
        setSize (300, 140);
        switcher->setBounds (50, 0, 230, 25);
    }

    // The switcher is given raw pointers to this icon and to the tabs. Members are destroyed in
    // reverse order, so keep both declared before the switcher: it then goes first and its
    // pointers stay valid throughout its life.
    std::unique_ptr<juce::Drawable> icon;
    juce::Component tabs[3];
    std::unique_ptr<PanelSwitcher> switcher;
    std::vector<int> changes;
};

class PanelSwitcherTest : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        // The animator belongs to the Desktop and is shared, so a fade left running would carry
        // over into the next test.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        GuiFixture::TearDown();
    }

    static bool fading (juce::Component& c) { return juce::Desktop::getInstance().getAnimator().isAnimating (&c); }

    static std::vector<bool> visibility (TabbedPanel& p)
    {
        return { p.tabs[0].isVisible(), p.tabs[1].isVisible(), p.tabs[2].isVisible() };
    }
};
} // namespace

TEST_F (PanelSwitcherTest, ButtonsAreMeasuredFromTheBodyFontAndPackedToTheRightEdge)
{
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    // The expected widths below are built from this font, so a different height stops the test
    // here instead of failing on each button.
    ASSERT_FLOAT_EQ (font.getHeight(), 15.0f);

    for (bool withIcons : { false, true })
    {
        TabbedPanel panel (withIcons);
        // An icon adds 15 + 1 + 4 = 20 px to the measured text.
        const auto iconExtra = withIcons ? font.getHeight() + 1.0f + 4.0f : 0.0f;
        int right = 230;
        // Walks from the last button to the first because the row is packed to the right: each
        // button ends where the one after it begins.
        for (int i = 2; i >= 0; --i)
        {
            auto* button = panel.switcher->getButton (i);
            const auto text = font.getStringWidthFloat (button->getButtonText());
            // The content is rounded, raised to at least 22 and then padded by 16. Text measuring
            // 30.4 px without an icon gives 30 + 16 = 46, and 10 px gives 22 + 16 = 38.
            const int width = juce::jmax ((int) std::round (text + iconExtra), 22) + 16;
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (right - width, 0, width, withIcons ? 24 : 20))
                << "icons " << withIcons << ", button " << i;
            right -= width;
        }
        EXPECT_GT (right, 0) << "three tabs fit in 230 px";
        EXPECT_EQ (panel.switcher->getButton (2)->getButtonText(), juce::String::fromUTF8 (tradeMarked));
        EXPECT_EQ (panel.switcher->getButton (0)->highlightTextColour,
                   withIcons ? ThemePalette::synthChannel : juce::Colour (0xffffffff));
    }
}

TEST_F (PanelSwitcherTest, ANarrowSwitcherStarvesTheLeftmostButtons)
{
    TabbedPanel panel (false);
    // These natural widths are read while the switcher is still 230 px wide and every button fits;
    // the narrow cases are built from them.
    const int last = panel.switcher->getButton (2)->getWidth();
    const int middle = panel.switcher->getButton (1)->getWidth();

    // Space is handed out from the right. With last + middle + 5 the first button keeps 5 px; with
    // last + 10 the middle one gets 10 and the first none; at 0 all collapse.
    for (auto [width, firstWidth, middleWidth] : { std::tuple { last + middle + 5, 5, middle },
                                                   std::tuple { last + 10, 0, 10 }, std::tuple { 0, 0, 0 } })
    {
        panel.switcher->setSize (width, 25);
        EXPECT_EQ (panel.switcher->getButton (0)->getBounds(), juce::Rectangle<int> (0, 0, firstWidth, 20)) << width;
        EXPECT_EQ (panel.switcher->getButton (1)->getWidth(), middleWidth) << width;
        EXPECT_EQ (panel.switcher->getButton (2)->getRight(), width) << width;
    }
}

TEST_F (PanelSwitcherTest, SetCurrentTabShowsOneTabTogglesItsButtonAndReports)
{
    TabbedPanel panel (true);
    EXPECT_TRUE (panel.switcher->getButton (0)->getToggleState()) << "first button on from the start";
    EXPECT_EQ (visibility (panel), (std::vector<bool> { false, false, false })) << "the owner's first call shows one";

    // In range, then indices from outside (a remembered setting) clamped.
    for (auto [asked, shown] : { std::pair { 2, 2 }, std::pair { 1, 1 }, std::pair { 7, 2 }, std::pair { -3, 0 } })
    {
        panel.changes.clear();
        panel.switcher->setCurrentTab (asked, false);
        EXPECT_EQ (panel.switcher->getCurrentTab(), shown);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (panel.tabs[i].isVisible(), i == shown) << "asked " << asked << ", tab " << i;
            EXPECT_EQ (panel.switcher->getButton (i)->getToggleState(), i == shown) << "asked " << asked;
        }
        // The callback fires once per call and carries the clamped index: asking for 7 reports 2.
        EXPECT_EQ (panel.changes, std::vector<int> { shown });
        EXPECT_FALSE (fading (panel.tabs[shown]));
    }
}

TEST_F (PanelSwitcherTest, AnimatedSwitchFadesTheNewTabInAndHidesTheOthersAtOnce)
{
    TabbedPanel panel (false);
    panel.setVisible (true);
    panel.switcher->setCurrentTab (0, false);

    panel.switcher->setCurrentTab (1, true);
    // Read straight after the call, with no messages pumped, so this is the state before the fade
    // has advanced: the new tab counts as visible while its alpha is still 0.
    EXPECT_EQ (visibility (panel), (std::vector<bool> { false, true, false }));
    EXPECT_TRUE (fading (panel.tabs[1]));
    EXPECT_EQ (panel.tabs[1].getAlpha(), 0.0f) << "starts transparent";
    EXPECT_FALSE (fading (panel.tabs[0])) << "the old tab is hidden; only a proxy fades";

    pumpUntil ([&] { return ! fading (panel.tabs[1]); }, 2000);
    EXPECT_EQ (panel.tabs[1].getAlpha(), 1.0f);

    // Same tab again, already visible and opaque: no fade, the others stay hidden.
    panel.switcher->setCurrentTab (1, false);
    // The call before this one switches without animation, so any fade found afterwards could only
    // come from this call.
    panel.switcher->setCurrentTab (1, true);
    EXPECT_FALSE (fading (panel.tabs[1]));
    EXPECT_EQ (visibility (panel), (std::vector<bool> { false, true, false }));
}

TEST_F (PanelSwitcherTest, ClickingAButtonSwitchesAndReclickingOnlyReportsAgain)
{
    TabbedPanel panel (true);
    panel.switcher->setCurrentTab (0, false);
    // The opening setCurrentTab has already reported 0; clearing leaves only what the clicks
    // report.
    panel.changes.clear();

    click (*panel.switcher->getButton (2));
    EXPECT_EQ (panel.switcher->getCurrentTab(), 2);
    EXPECT_EQ (visibility (panel), (std::vector<bool> { false, false, true }));
    EXPECT_TRUE (fading (panel.tabs[2])) << "clicks animate";
    EXPECT_FALSE (panel.switcher->getButton (0)->getToggleState()) << "radio group";
    // The fade has to finish first, or the check after the second click would find the first
    // click's fade still running.
    pumpUntil ([&] { return ! fading (panel.tabs[2]); }, 2000);

    click (*panel.switcher->getButton (2));
    EXPECT_TRUE (panel.switcher->getButton (2)->getToggleState()) << "stays on";
    EXPECT_FALSE (fading (panel.tabs[2]));
    EXPECT_EQ (panel.changes, (std::vector<int> { 2, 2 }));

    // With this off a click takes the same path as setCurrentTab with false: the tab changes at
    // once and no fade starts.
    panel.switcher->animateOnClick = false;
    click (*panel.switcher->getButton (1));
    EXPECT_FALSE (fading (panel.tabs[1]));
    EXPECT_EQ (visibility (panel), (std::vector<bool> { false, true, false }));

    snapshot (panel, "panel-switcher");
}
