/*
 * Checks the tabbed sound card: its layout at normal and squeezed sizes, the title and colour that
 * go with each tab, and how the chosen tab is kept. Each test builds its own SoundPanel on the
 * fixture's editor, so the panels share nothing but that editor and the processor's settings,
 * where soundTabIndex carries the choice from one panel to the next. Teardown sets that index back
 * to 0 so that a later panel does not open on a tab chosen here.
 */
#include "ui/synth/SoundPanel.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/browser/IconTextButton.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/PanelSwitcher.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

class SoundPanelTest : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        // The false leaves animated components where they are instead of moving them to their end
        // positions.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        settings().soundTabIndex = 0;
        GuiFixture::TearDown();
    }
    // A cast to a reference throws std::bad_cast if the editor has another type, so callers need
    // no null check.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    SettingsManager& settings() { return processor().getSettingsManager(); }
};
} // namespace

TEST_F (SoundPanelTest, SwitcherIsRightAlignedAboveTabsFillingTheCard)
{
    SoundPanel panel (ed());
    // The tab is the panel less 16 px on each side: 512 - 32 = 480 and 312 - 32 = 280. The
    // switcher ends 16 px inside the tab's right edge: 250 + 230 = 480 against 496. At 60 x 20 the
    // height would be 20 - 32 = -12, so it must stop at 0.
    for (auto [w, h, switcher, tab] : { std::tuple { 512, 312, R (250, 28, 230, 25), R (16, 16, 480, 280) },
                                        std::tuple { 200, 60, R (32, 28, 136, 4), R (16, 16, 168, 28) },
                                        std::tuple { 60, 20, R (32, 28, 0, 0), R (16, 16, 28, 0) } })
    {
        panel.setSize (w, h);
        EXPECT_EQ (panel.getSwitcher().getBounds(), switcher) << w << " x " << h;
        for (juce::Component* t : { (juce::Component*) &panel.getSynthTab(), (juce::Component*) &panel.getSampleTab(),
                                    (juce::Component*) &panel.getTectraTab() })
            EXPECT_EQ (t->getBounds(), tab) << w << " x " << h;
    }

    panel.setSize (512, 312);
    auto& s = panel.getSwitcher();
    EXPECT_EQ (s.getButton (2)->getRight(), 230);
    EXPECT_EQ (s.getButton (0)->getHeight(), 24) << "icon buttons";
    EXPECT_EQ (s.getButton (2)->getButtonText(), juce::String::fromUTF8 ("Tectra\xe2\x84\xa2"));
}

TEST_F (SoundPanelTest, TabChoiceSetsTitleColourAndIsRememberedAcrossARebuiltPanel)
{
    struct Case
    {
        int tab;
        bool titleShown;
        juce::Colour colour;
    };
    // The order 1, 2, 0 makes each click a real change, since the first panel opens on tab 0.
    for (const auto& c : { Case { 1, false, ThemePalette::samplerChannel }, Case { 2, true, ThemePalette::tectra },
                           Case { 0, true, ThemePalette::synthChannel } })
    {
        {
            // The inner block destroys this panel before the second one is built, so the tab can
            // reach the second only through the settings.
            SoundPanel panel (ed());
            panel.setSize (512, 312);
            click (*panel.getSwitcher().getButton (c.tab));
            EXPECT_EQ (settings().soundTabIndex, c.tab);
            EXPECT_EQ (panel.isTitleShown(), c.titleShown) << c.tab;
            EXPECT_EQ (panel.getTitleColour(), c.colour) << c.tab;
        }
        // A new editor's panel opens on the remembered tab.
        SoundPanel rebuilt (ed());
        EXPECT_EQ (rebuilt.getSwitcher().getCurrentTab(), c.tab);
        EXPECT_TRUE (rebuilt.getSwitcher().getButton (c.tab)->getToggleState());
        EXPECT_EQ (rebuilt.getSynthTab().isVisible(), c.tab == 0);
        EXPECT_EQ (rebuilt.getSampleTab().isVisible(), c.tab == 1);
        EXPECT_EQ (rebuilt.getTectraTab().isVisible(), c.tab == 2);
        EXPECT_EQ (rebuilt.isTitleShown(), c.titleShown);
    }

    // A remembered index out of range falls back to the nearest tab.
    settings().soundTabIndex = 5;
    // Building the panel is enough to clamp 5 to 2 and write the 2 back; nothing is clicked here.
    SoundPanel panel (ed());
    EXPECT_EQ (panel.getSwitcher().getCurrentTab(), 2);
    EXPECT_EQ (settings().soundTabIndex, 2);
}

TEST_F (SoundPanelTest, TitleIsDrawnInTheTabColourExceptOnTheSampleTab)
{
    SoundPanel panel (ed());
    panel.setSize (512, 312);
    // Ends at x = 132, well left of the switcher at 250, so coloured tab buttons cannot add to the
    // counts.
    const R titleArea (32, 28, 100, 24);

    const auto synth = snapshot (panel, "sound-panel-synth").getClippedImage (titleArea);
    EXPECT_GT (countPixelsNear (synth, ThemePalette::synthChannel, 30), 20);

    panel.getSwitcher().setCurrentTab (1, false);
    const auto sample = snapshot (panel, "sound-panel-sample").getClippedImage (titleArea);
    // The tolerance is 60 here instead of 30, so even blended edge pixels of a title would count
    // against the expected 0.
    EXPECT_EQ (countPixelsNear (sample, ThemePalette::synthChannel, 60), 0);

    panel.getSwitcher().setCurrentTab (2, false);
    const auto tectra = snapshot (panel, "sound-panel-tectra").getClippedImage (titleArea);
    EXPECT_GT (countPixelsNear (tectra, ThemePalette::tectra, 30), 20);
}
