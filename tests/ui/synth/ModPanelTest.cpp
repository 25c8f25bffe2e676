/*
 * Drives a ModPanel through its switcher and checks which tab is visible, the title colour, the
 * layout and which envelope graph polls. The chosen tab is kept outside the panel, in the settings
 * manager's modTabIndex, so a panel built later opens on it; the fixture zeroes that index before
 * and after each test. make() has to run before the helpers that read the panel.
 */
#include "support/GuiFixture.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/IconTextButton.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ADSRParamControl.h"
#include "ui/synth/ADSRTab.h"
#include "ui/synth/ModPanel.h"
#include "ui/synth/PanelSwitcher.h"

namespace
{
using R = juce::Rectangle<int>;

struct ModPanelTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Returns a reference, so a test can plant an index before building a panel as well as read
    // back what the panel stored.
    int& storedTab() { return processor().getSettingsManager().modTabIndex; }

    void SetUp() override { storedTab() = 0; }

    // Fades run in the Desktop's animator, which outlives the panel, so they are cancelled first.
    // The panel was built on the fixture's editor and is therefore destroyed before the base class
    // tears down.
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        panel.reset();
        storedTab() = 0;
        GuiFixture::TearDown();
    }

    ModPanel& make()
    {
        // Destroys the old panel before the new one is constructed; assigning alone would build
        // the second while the first still exists.
        panel.reset();
        panel = std::make_unique<ModPanel> (ed());
        panel->setSize (512, 224);
        return *panel;
    }

    /** Which tabs are visible, as "10000"; also checks a shown tab is opaque. */
    juce::String shown()
    {
        juce::String s;
        // A tab that is visible but still fading in gives "f", so a string of only 0 and 1 also
        // proves that no shown tab is part-way through a fade.
        for (int i = 0; i < ModPanel::tabCount; ++i)
            s << (panel->getTab (i).isVisible() ? (panel->getTab (i).getAlpha() == 1.0f ? "1" : "f") : "0");
        return s;
    }

    int titlePixels (juce::Colour colour)
    {
        // The crop covers x 32 to 132. On a 512 px panel the switcher starts at x 265, so its
        // buttons cannot add to the count.
        const auto image = render (*panel);
        return countPixelsNear (image.getClippedImage (R (32, 28, 100, 24)), colour, 30);
    }

    std::unique_ptr<ModPanel> panel;
};
} // namespace

TEST_F (ModPanelTest, OpensOnVolWithoutAFadeAndDrawsTheTitleInItsColour)
{
    auto& p = make();
    EXPECT_EQ (shown(), "10000");
    EXPECT_EQ (p.getSwitcher().getCurrentTab(), 0);
    EXPECT_EQ (p.getTitleColour(), juce::Colour (0xff3a71ff));
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&p.getTab (0)));
    EXPECT_GT (titlePixels (juce::Colour (0xff3a71ff)), 20);
    snapshot (p, "ModPanel_vol");

    // The switcher order is Vol, Pitch (ADSR3), Filter (ADSR2), LFO, Glide.
    const char* captions[] = { "Vol", "Pitch", "Filter", "LFO", "Glide" };
    for (int i = 0; i < ModPanel::tabCount; ++i)
        EXPECT_EQ (p.getSwitcher().getButton (i)->getButtonText(), captions[i]);
    // The tab order differs from the envelope numbering: tab 1 edits ADSR3 and tab 2 edits ADSR2.
    // The parameter IDs pin this crossing down.
    EXPECT_EQ (p.getEnvelopeTab (0).getGraph().getParameter (1)->paramID, "synth0-voice0-ADSR1-attack");
    EXPECT_EQ (p.getEnvelopeTab (1).getGraph().getParameter (1)->paramID, "synth0-voice0-ADSR3-attack");
    EXPECT_EQ (p.getEnvelopeTab (2).getGraph().getParameter (1)->paramID, "synth0-voice0-ADSR2-attack");
    EXPECT_EQ (&p.getTab (1), &p.getEnvelopeTab (1));
}

TEST_F (ModPanelTest, ChoosingATabRecoloursTheTitleAndIsRememberedByARebuiltPanel)
{
    juce::Component window;
    window.setSize (512, 224);
    window.addAndMakeVisible (make());
    auto& p = *panel;

    click (*p.getSwitcher().getButton (2));
    EXPECT_EQ (storedTab(), 2);
    EXPECT_EQ (p.getTitleColour(), juce::Colour (0xff33cac1));
    EXPECT_TRUE (p.getTab (2).isVisible());
    EXPECT_EQ (&p.getTab (2), &p.getEnvelopeTab (2));
    // Passing true moves the fading tab to its end state, full alpha; without it shown() could
    // still report "f" for tab 2.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    EXPECT_EQ (shown(), "00100");
    EXPECT_GT (titlePixels (juce::Colour (0xff33cac1)), 20);
    snapshot (p, "ModPanel_filter");

    // Clicking the tab already shown runs the handler again and changes nothing.
    storedTab() = 7;
    // The 7 planted just before shows that the handler really ran: only a fresh write can bring
    // the stored index back to 2.
    click (*p.getSwitcher().getButton (2));
    EXPECT_EQ (storedTab(), 2);
    EXPECT_EQ (p.getTitleColour(), juce::Colour (0xff33cac1));
    EXPECT_EQ (shown(), "00100");

    // Every tab gives its colour.
    for (int i : { 3, 4, 1, 0 })
    {
        click (*p.getSwitcher().getButton (i));
        EXPECT_EQ (p.getTitleColour(), ModPanel::tabColours[(size_t) i]);
        EXPECT_EQ (storedTab(), i);
    }

    // A rebuilt panel (a reopened editor) shows the stored tab at once.
    click (*p.getSwitcher().getButton (2));
    // p still refers to the old panel here, but make() destroys that one, so the checks after it
    // go through the panel member instead.
    window.removeChildComponent (&p);
    make();
    EXPECT_EQ (shown(), "00100");
    EXPECT_EQ (panel->getTitleColour(), juce::Colour (0xff33cac1));
}

TEST_F (ModPanelTest, AStoredIndexOutOfRangeOpensTheNearestTab)
{
    // An index of 9 is clamped to the last tab, 4, and -3 to the first, 0. The clamped index is
    // also written back to the setting.
    for (auto [stored, expected] : { std::pair { 9, 4 }, std::pair { -3, 0 } })
    {
        storedTab() = stored;
        make();
        EXPECT_EQ (panel->getSwitcher().getCurrentTab(), expected);
        EXPECT_EQ (storedTab(), expected);
        EXPECT_EQ (panel->getTitleColour(), ModPanel::tabColours[(size_t) expected]);
    }
}

TEST_F (ModPanelTest, LayoutGivesTheSwitcherTheRightOfTheTitleRowAndTheTabsTheCard)
{
    struct Case
    {
        int w, h;
        R row, switcher, tab;
    };
    // The row is the width less 64, never below 0: 512 gives 448, 200 gives 136 and 50 gives 0.
    // The switcher takes 215 px at its right end (480 - 215 = 265), or the whole row when that is
    // narrower. Tabs are inset by 16 on each side, so 50 x 40 leaves 18 x 8.
    const Case cases[] = {
        { 512, 224, { 32, 28, 448, 25 }, { 265, 28, 215, 25 }, { 16, 16, 480, 192 } },
        { 200, 224, { 32, 28, 136, 25 }, { 32, 28, 136, 25 }, { 16, 16, 168, 192 } },
        { 50, 40, { 32, 28, 0, 0 }, { 32, 28, 0, 0 }, { 16, 16, 18, 8 } },
    };
    auto& p = make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        p.setSize (c.w, c.h);
        EXPECT_EQ (p.getTitleRow(), c.row);
        EXPECT_EQ (p.getSwitcher().getBounds(), c.switcher);
        for (int i = 0; i < ModPanel::tabCount; ++i)
            EXPECT_EQ (p.getTab (i).getBounds(), c.tab);
    }
    // The title still goes into its fixed box on a narrow panel.
    p.setSize (60, 224);
    // At 60 px wide the title row has no width, yet the title is drawn. The helper's crop is cut
    // to the image, leaving x 32 to 60 to count in.
    EXPECT_GT (titlePixels (ModPanel::tabColours[0]), 20);
}

TEST_F (ModPanelTest, OnlyTheShownEnvelopeTabPollsItsLiveValues)
{
    juce::Component window;
    window.setSize (512, 224);
    window.addAndMakeVisible (make());
    auto& p = *panel;
    hover (p); // puts the window on the desktop
    if (! p.isShowing())
        GTEST_SKIP() << "needs a display";

    // Reads the three envelope tabs only, so a result of "000" is what an open LFO or Glide tab
    // should give.
    const auto polling = [&] {
        juce::String s;
        for (int i = 0; i < 3; ++i)
            s << (p.getEnvelopeTab (i).getGraph().isPolling() ? "1" : "0");
        return s;
    };
    EXPECT_EQ (polling(), "100");

    p.getSwitcher().setCurrentTab (1, false);
    EXPECT_EQ (polling(), "010");

    // Hiding a parent leaves a child's own visible flag set, so polling has to depend on whether
    // the tab is really showing. Making the panel visible again resumes the same tab.
    p.setVisible (false);
    EXPECT_EQ (polling(), "000");
    p.setVisible (true);
    EXPECT_EQ (polling(), "010");

    p.getSwitcher().setCurrentTab (3, false);
    EXPECT_EQ (polling(), "000");
    exit (window);
}
