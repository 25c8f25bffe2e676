/*
 * Checks the synth page: the grid of its six cards, its place in the main window, the effect chain
 * message it posts, what hiding it does to its children, its painted colours and its OpenGL views.
 * Most tests build a second SynthPanel beside the one the editor's main window holds, so tests
 * that count messages or views must first let the editor's own page settle or remove it. Messages
 * arrive through the message loop, which runs only while a test pumps it. The OpenGL test has its
 * own fixture, which also drops the editor and turns OpenGL off again.
 */
#include "ui/synth/SynthPanel.h"

#include "engine/processor/FXManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXPanel.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/FilterPanel.h"
#include "ui/synth/MixerPanel.h"
#include "ui/synth/ModPanel.h"
#include "ui/synth/PanelSwitcher.h"
#include "ui/synth/SoundPanel.h"
#include "ui/synth/TonePanel.h"
#include "ui/visualisers/VisualiserPrograms.h"
#include "ui/visualisers/opengl/ContextManager.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

class SynthPanelTest : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        // A sound panel opens on the remembered tab, so a tab chosen in one test would otherwise
        // show up in the next page built.
        processor().getSettingsManager().soundTabIndex = 0;
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};

/** Records the chain messages the effect manager posts. */
struct ChainLog : public orv::MessageListener
{
    // Listens from construction to destruction. The manager is held by reference and must outlive
    // the log, because the destructor removes the listener from it.
    explicit ChainLog (FXManager& m) : manager (m) { manager.addListener (this, true); }
    ~ChainLog() override { manager.removeListener (this); }
    void handleMessage (const orv::Message& message) override
    {
        // Other message types are ignored. The action and the four slot names are copied, so the
        // log does not depend on the message after this call.
        if (auto* chain = dynamic_cast<const FXMessage*> (&message); chain != nullptr)
            messages.push_back ({ chain->action, { chain->slotNames[0], chain->slotNames[1], chain->slotNames[2],
                                                   chain->slotNames[3] } });
    }
    FXManager& manager;
    std::vector<std::pair<int, juce::StringArray>> messages;
};
} // namespace

TEST_F (SynthPanelTest, CardsFormTheGridAndNeverGetNegativeSizes)
{
    SynthPanel page (ed());
    struct Case
    {
        int w, h;
        R sound, tone, mod, filter, mixer, fx;
    };
    // Neighbouring cards overlap by 16 px. The first row is 312 high, so Mod starts at 296; it
    // ends at 520, so Filter starts at 504 and ends at 712. Across, Tone starts at 512 - 16 = 496
    // and takes the remaining 1120 - 496 = 624.
    const Case cases[] = {
        // The main window's page area.
        { 1120, 752, { 0, 0, 512, 312 }, { 496, 0, 624, 312 }, { 0, 296, 512, 224 }, { 0, 504, 280, 208 },
          { 264, 504, 248, 208 }, { 496, 296, 624, 456 } },
        // Taller than 712: a strip without card below Filter and Mixer; the effects row reaches the bottom.
        { 1120, 800, { 0, 0, 512, 312 }, { 496, 0, 624, 312 }, { 0, 296, 512, 224 }, { 0, 504, 280, 208 },
          { 264, 504, 248, 208 }, { 496, 296, 624, 504 } },
        // Lower than 312: everything below the top row is 16 px high at h - 16.
        { 1120, 200, { 0, 0, 512, 200 }, { 496, 0, 624, 200 }, { 0, 184, 512, 16 }, { 0, 184, 280, 16 },
          { 264, 184, 248, 16 }, { 496, 184, 624, 16 } },
        // Narrower than 512, then than 280.
        { 400, 752, { 0, 0, 400, 312 }, { 384, 0, 16, 312 }, { 0, 296, 400, 224 }, { 0, 504, 280, 208 },
          { 264, 504, 136, 208 }, { 384, 296, 16, 456 } },
        { 200, 752, { 0, 0, 200, 312 }, { 184, 0, 16, 312 }, { 0, 296, 200, 224 }, { 0, 504, 200, 208 },
          { 184, 504, 16, 208 }, { 184, 296, 16, 456 } },
    };
    // One page is resized from case to case, so the layout may depend only on the current size. At
    // width 400 Sound takes all 400, Tone starts at 384 and keeps the smallest width of 16, and
    // Mixer gets 400 - 264 = 136.
    for (const auto& c : cases)
    {
        page.setSize (c.w, c.h);
        const auto at = testing::Message() << c.w << " x " << c.h;
        EXPECT_EQ (page.getSoundPanel().getBounds(), c.sound) << at;
        EXPECT_EQ (page.getTonePanel().getBounds(), c.tone) << at;
        EXPECT_EQ (page.getModPanel().getBounds(), c.mod) << at;
        EXPECT_EQ (page.getFilterPanel().getBounds(), c.filter) << at;
        EXPECT_EQ (page.getMixerPanel().getBounds(), c.mixer) << at;
        EXPECT_EQ (page.getFXPanel().getBounds(), c.fx) << at;
    }
}

TEST_F (SynthPanelTest, TheMainWindowShowsItAsPageZeroBesideTheBars)
{
    processor().getSettingsManager().state.setProperty (SettingsIDs::openPanel, 0, nullptr);
    // Drops any existing editor after the setting is written, so that the next ed() builds one
    // that opens on this page.
    deleteEditor();
    auto& window = ed().getMainWindow();
    ASSERT_NE (window.synthPanel, nullptr);
    auto& page = *window.synthPanel;
    EXPECT_EQ (page.getBounds(), R (56, 56, 1120, 752));
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isOpaque());
    EXPECT_EQ (page.getNumChildComponents(), 6);
    // Child order is also paint order in JUCE: where two cards overlap, the later one is drawn on
    // top.
    EXPECT_EQ (page.getChildComponent (0), &page.getSoundPanel()) << "children in building order";
    EXPECT_EQ (page.getChildComponent (5), &page.getFXPanel());
}

TEST_F (SynthPanelTest, PostsTheCurrentChainOnceForTheEffectsRowAfterConstruction)
{
    auto& fx = processor().getFXManager();
    // Called only for its effect: it makes sure the editor and its own page exist. That page posts
    // the same kind of message, so it has to be delivered before the log starts listening.
    ed();
    pump (30); // the editor's own page has posted its message
    ChainLog log (fx);

    auto page = std::make_unique<SynthPanel> (ed());
    // The message loop has not run since the page was built, so a posted message is still waiting.
    // An entry here would mean it was sent directly from the constructor.
    EXPECT_TRUE (log.messages.empty()) << "nothing is delivered while the page is built";

    ASSERT_TRUE (pumpUntil ([&] { return ! log.messages.empty(); }, 2000));
    // Keeps the loop running a little longer so that a second message would be caught by the count
    // of one.
    pump (30);
    ASSERT_EQ (log.messages.size(), 1u);
    EXPECT_EQ (log.messages[0].first, SynthPanel::initialFillAction);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (log.messages[0].second[i], fx.getSlotName (i)) << "slot " << i;
}

TEST_F (SynthPanelTest, HidingThePageHidesTheSoundPanelAndTheShownSynthTab)
{
    SynthPanel page (ed());
    page.setSize (1120, 752);
    auto& sound = page.getSoundPanel();

    // Tab 1 is the telling case: when the page comes back, the Synth tab must stay hidden because
    // it is not the chosen one.
    for (int tab : { 0, 1 })
    {
        sound.getSwitcher().setCurrentTab (tab, false);
        page.setVisible (false);
        EXPECT_FALSE (sound.isVisible()) << "tab " << tab;
        EXPECT_FALSE (page.getTonePanel().isVisible());
        // isVisible() reads a component's own flag and ignores its parents, so this holds only if
        // the page passes the hiding on to its children.
        EXPECT_FALSE (sound.getSynthTab().isVisible()) << "tab " << tab;
        page.setVisible (true);
        EXPECT_TRUE (sound.isVisible() && page.getTonePanel().isVisible());
        EXPECT_EQ (sound.getSynthTab().isVisible(), tab == 0);
    }
}

TEST_F (SynthPanelTest, PageSnapshot)
{
    SynthPanel page (ed());
    page.setSize (1120, 752);
    pump (30);
    const auto image = snapshot (page, "synth-page");

    // x = 504 lies in the strip from 496 to 512 where the Sound and Tone cards overlap; the window
    // colour must show there because neither card paints over it.
    EXPECT_EQ (image.getPixelAt (504, 100), ThemePalette::windowBackground) << "16 px between the cards";
    EXPECT_EQ (image.getPixelAt (300, 50), ThemePalette::panelBackground) << "the Synth tab's header band";
    // Plain card: the Filter card below its darker area, the Mixer and the Mod card
    // between its slider row's sliders.
    for (auto p : { juce::Point<int> (230, 680), juce::Point<int> (400, 600), juce::Point<int> (340, 495) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), ThemePalette::innerPanelBackground) << p.toString();
    EXPECT_GT (countPixelsNear (image, ThemePalette::synthChannel, 30), 40) << "title and tab in the Synth colour";
}

namespace
{
// Real OpenGL on the shared X screen: runs alone.
class SynthPanelOpenGLGui : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        // The editor that ran with OpenGL goes before the setting is turned back, so the next
        // editor is built with OpenGL disabled.
        deleteEditor();
        processor().getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        processor().getSettingsManager().soundTabIndex = 0;
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (SynthPanelOpenGLGui, TheOscilloscopeFollowsThePageAndLeavesTheRenderListWithIt)
{
    // Without an X display no window can be opened, so the test is skipped before it changes any
    // setting.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    auto& settings = processor().getSettingsManager().state;
    settings.setProperty (SettingsIDs::disableOpenGL, false, nullptr);
    settings.setProperty (SettingsIDs::openPanel, 0, nullptr);
    // Both settings are in place by now, so the editor built next starts with OpenGL and on the
    // synth page.
    deleteEditor();
    auto& ed = dynamic_cast<RumblixAudioProcessorEditor&> (editor());
    ASSERT_TRUE (ed.isOpenGLEnabled());
    // Gives the editor a native window of its own; without one, the isShowing() checks below could
    // not be true.
    ed.addToDesktop (0);
    ed.setVisible (true);
    auto* manager = ed.getContextManager();
    ASSERT_NE (manager, nullptr);

    auto& window = ed.getMainWindow();
    const int viewsBefore = manager->getNumViews();
    // Removes the editor's own page, so that the page built below is the only synth page adding
    // views.
    window.synthPanel.reset();
    EXPECT_EQ (manager->getNumViews(), viewsBefore - 2) << "the editor's page had two views (scope and spectrum)";

    // The baseline is taken with no synth page alive; the count must return to it once the test's
    // page is gone.
    const int start = manager->getNumViews();
    auto page = std::make_unique<SynthPanel> (ed);
    window.addAndMakeVisible (*page);
    page->setBounds (56, 56, 1120, 752);
    EXPECT_EQ (manager->getNumViews(), start + 2);

    auto* scope = page->getSoundPanel().getSynthTab().getOscilloscope();
    ASSERT_NE (scope, nullptr);
    // The bounds are relative to the Synth tab, whose width of 480 the scope fills: the Sound
    // card's 512 less 16 on each side.
    EXPECT_EQ (scope->getBounds(), R (0, 36, 480, 156));
    EXPECT_EQ (VisualiserPrograms::of (processor()).getOscilloscope().getBackgroundColour(), ThemePalette::panelBackground);
    EXPECT_TRUE (scope->isShowing());

    page->setVisible (false);
    EXPECT_FALSE (scope->isVisible());
    page->setVisible (true);
    EXPECT_TRUE (scope->isShowing());

    // Another tab shown: the scope went with its tab, and hiding and showing the page
    // leaves it alone until the Synth tab is back.
    page->getSoundPanel().getSwitcher().setCurrentTab (2, false);
    EXPECT_FALSE (scope->isVisible());
    page->setVisible (false);
    page->setVisible (true);
    EXPECT_FALSE (scope->isVisible());
    page->getSoundPanel().getSwitcher().setCurrentTab (0, false);
    EXPECT_TRUE (scope->isShowing());

    // Lets the page run for a while with its views registered before it is destroyed.
    pump (100);
    page.reset();
    // Checked with no pump in between, so the views must leave the list during the page's
    // destruction, not at some later message.
    EXPECT_EQ (manager->getNumViews(), start);
    // Runs the loop again with the page gone, so that anything still using its views would come to
    // light within this test.
    pump (100);
}
