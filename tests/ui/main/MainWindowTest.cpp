/*
 * Drives one real main window through its action strings, page changes, clicks and timer ticks,
 * then compares bounds, visibility and the dialog stack with exact numbers for the 1176 x 808 base
 * size. The helpers reduce the window state to a short text for the dialog stack and a single
 * pointer for the visible page, so most tests are tables of inputs and expected end states. Slides
 * advance by explicit ticks, while fades and queued messages need settling or pumping before their
 * result can be read. Table tests reuse the same window, so they put dialogs and page back at the
 * end of a case.
 */
#include "MainWindowFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/PackImportDialog.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/browser/SettingsPanel.h"
#include "ui/browser/AboutPanel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/SideNavBar.h"
#include "ui/main/TopBar.h"
#include "ui/main/TopBarMacroPage.h"
#include "ui/main/macros/MacroEditDialog.h"
#include "ui/samples/EditSampleDialog.h"
#include "ui/synth/SynthPanel.h"

#include <map>

namespace
{
struct MainWindowTest : public MainWindowFixture
{
    /** The dialog stack as names: s save, p preset browser, m macro edit, e edit sample, i pack import. */
    juce::String stackText()
    {
        // The map is rebuilt on each call because a dialog slot can be filled or emptied during a
        // test. Empty slots merely share the null key. A stacked component that is none of these
        // five makes at() throw, which fails the test instead of giving a misleading text.
        auto& w = window();
        const std::map<juce::Component*, char> names { { w.saveAsDialog.get(), 's' },
                                                       { w.presetBrowser.get(), 'p' },
                                                       { w.macroEditDialog.get(), 'm' },
                                                       { w.editSampleDialog.get(), 'e' },
                                                       { w.packImportDialog.get(), 'i' } };
        juce::String text;
        for (auto* c : w.getDialogStack())
            text << juce::String::charToString ((juce::juce_wchar) names.at (c));
        return text;
    }

    // Returns null when no page is visible. When several are, it records a failure and returns the
    // last one found, so the caller's own comparison still runs.
    juce::Component* visiblePage()
    {
        auto& w = window();
        juce::Component* shown = nullptr;
        for (juce::Component* page : { (juce::Component*) w.synthPanel.get(), (juce::Component*) w.macroPanel.get(),
                                       (juce::Component*) w.settingsPanel.get(), (juce::Component*) w.aboutPanel.get() })
            if (page->isVisible())
            {
                // This has to be an EXPECT: the ASSERT macros return without a value, which does
                // not compile in a function that returns a pointer.
                EXPECT_EQ (shown, nullptr) << "two pages shown";
                shown = page;
            }
        return shown;
    }

    // The index is cast unchecked, so callers pass the page they expect to see, not the possibly
    // invalid number they asked for.
    juce::Component* page (int index) { return window().getComponentForPanel ((guidefs::PanelID) index); }
};
} // namespace

TEST_F (MainWindowTest, LaysOutEveryChildAtTheBaseSize)
{
    auto& w = window();
    const juce::Rectangle<int> full { 0, 0, 1176, 808 };
    // The side bar takes 56 px on the left and the top bar 56 px at the top, which leaves 1120 x
    // 752 for a page. Two children are parked just outside: the macro bar at y = -104, its own
    // height above the window, and the macro edit dialog at x = 1176, the right edge.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> cases {
        { w.sideNavBar.get(), { 0, 0, 56, 808 } },         { w.topBar.get(), { 56, 0, 1120, 56 } },
        { w.topBarMacroPage.get(), { 0, -104, 1176, 104 } }, { w.synthPanel.get(), { 56, 56, 1120, 752 } },
        { w.settingsPanel.get(), { 56, 56, 1120, 752 } },  { w.aboutPanel.get(), { 56, 56, 1120, 752 } },
        { w.macroEditDialog.get(), { 1176, 56, 410, 752 } }, { w.helpComponent.get(), { 72, 759, 480, 42 } },
        { w.macroPanel.get(), full },                       { w.saveAsDialog.get(), full },
        { w.packImportDialog.get(), full },                 { w.presetBrowser.get(), full },
        { w.dialogBackground.get(), full },                 { &w.getDropTargetPainter(), full },
    };
    for (const auto& [child, bounds] : cases)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " " << typeid (*child).name();

    EXPECT_EQ (w.getBounds(), full);
    // Open, the dialog touches the right edge: 1176 - 410 = 766.
    EXPECT_EQ (w.getMacroEditShownBounds(), juce::Rectangle<int> (766, 56, 410, 752));
    // The 18 px square sits in the bottom right corner: 1176 - 18 = 1158 and 808 - 18 = 790.
    EXPECT_EQ (w.getResizerArea(), juce::Rectangle<int> (1158, 790, 18, 18));

    // The editor shows the window scaled by its zoom.
    RumblixAudioProcessorEditor& e = ed();
    EXPECT_EQ (w.getParentComponent(), &e);
    EXPECT_TRUE (w.isVisible());
}

TEST_F (MainWindowTest, ResizeBeforeTheChildrenExistOnlyMovesTheResizerSquare)
{
    // A window built directly has its size but no children yet, so its resize code runs while the
    // child pointers are still empty and must cope with that.
    MainWindow bare (ed());
    EXPECT_EQ (bare.getNumChildComponents(), 0);
    EXPECT_EQ (bare.getResizerArea(), juce::Rectangle<int> (1158, 790, 18, 18));
    bare.setSize (500, 300);
    EXPECT_EQ (bare.getNumChildComponents(), 0);
    EXPECT_EQ (bare.getResizerArea(), juce::Rectangle<int> (482, 282, 18, 18));
}

TEST_F (MainWindowTest, NarrowOrLowWindowsKeepTheClosedDialogAndTheSlidBarOutside)
{
    auto& w = window();
    w.setSize (400, 40);
    // The 410 px dialog is cut to the 400 - 56 = 344 px beside the side bar. Its top, normally 56,
    // is held at the window's height of 40, leaving a height of 0 rather than a negative one.
    EXPECT_EQ (w.getMacroEditShownBounds(), juce::Rectangle<int> (56, 40, 344, 0));
    // The hidden position is 56 + 410 = 466, beyond the right edge at 400. Placing it by the
    // window width alone is not what is expected here.
    EXPECT_EQ (w.getMacroEditHiddenBounds().getX(), 466);
    EXPECT_EQ (w.topBar->getBounds(), juce::Rectangle<int> (56, 0, 344, 40));
    EXPECT_EQ (w.synthPanel->getHeight(), 0);

    // The bar is only 40 px high now but still travels the full 56 px, so it ends at -56. The tick
    // of 0.7 outlasts the slide, which takes 0.6.
    openPage (1);
    tick (0.7);
    EXPECT_EQ (w.topBar->getBounds(), juce::Rectangle<int> (56, -56, 344, 40));
    w.setSize (1176, 808);
}

TEST_F (MainWindowTest, OverlayStaysTopmostAfterDialogsOpenAndChildrenAreAdded)
{
    auto& w = window();
    // JUCE paints children in index order, so the last one lies in front.
    const auto topmost = [&w] { return w.getChildComponent (w.getNumChildComponents() - 1); };
    EXPECT_EQ (topmost(), &w.getDropTargetPainter());
    // Both flags start as true so that the check below passes only if the getter really reports
    // false for the overlay and for its children.
    bool self = true, children = true;
    w.getDropTargetPainter().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    for (const auto* message : { "show preset dialog", "show saveas dialog", "show macro edit dialog" })
    {
        w.actionListenerCallback (message);
        EXPECT_EQ (topmost(), &w.getDropTargetPainter()) << message;
    }
    juce::Component extra;
    // Adding a child normally puts it in front of the others, so this holds only if the window
    // moves the overlay back to the end.
    w.addAndMakeVisible (extra);
    EXPECT_EQ (topmost(), &w.getDropTargetPainter());
    w.removeChildComponent (&extra);
    settle();
    EXPECT_EQ (topmost(), &w.getDropTargetPainter());
}

TEST_F (MainWindowTest, ActionStringsOpenAndCloseTheirOwnDialogs)
{
    struct Case
    {
        std::vector<const char*> messages;
        const char* stack;
        bool macroValueAfter;
    };
    // The expected stack reads from bottom to top. Hiding a dialog that is not open leaves the
    // others alone, and so do unknown strings: the capital H in "Hide all dialogs" and the empty
    // message both leave "s" standing, so matching is case sensitive.
    const Case cases[] = {
        { { "show preset dialog", "show saveas dialog", "hide preset browser" }, "s", false },
        { { "show preset dialog", "show saveas dialog", "hide saveas dialog" }, "p", false },
        { { "show preset dialog", "show saveas dialog", "hide all dialogs" }, "", false },
        // A dialog shown again moves to the top instead of standing twice on the stack.
        { { "show preset dialog", "show saveas dialog", "show preset dialog" }, "sp", false },
        // Closing the macro edit dialog under another one closes it, not the one on top.
        { { "show macro edit dialog", "show preset dialog", "hide macro edit dialog" }, "p", false },
        { { "show macro edit dialog" }, "m", true },
        { { "show edit sample", "hide edit sample", "show saveas dialog", "hide edit sample" }, "s", false },
        { { "show saveas dialog", "Hide all dialogs", "hide preset browser", "" }, "s", false },
        { { "hide preset browser", "hide all dialogs" }, "", false },
    };

    for (const auto& c : cases)
    {
        auto& w = window();
        for (const auto* m : c.messages)
        {
            // The editor's value is set by hand before the message. That makes the false expected
            // after "hide macro edit dialog" meaningful: closing the dialog must have cleared it.
            if (juce::String (m) == "show macro edit dialog")
                ed().macroEditDialogOpen = true;
            w.actionListenerCallback (m);
        }
        EXPECT_EQ (stackText(), c.stack) << c.messages.back();
        EXPECT_EQ ((bool) ed().macroEditDialogOpen.getValue(), c.macroValueAfter) << c.messages.back();
        // The macro edit dialog is exempt because it slides in; its visibility is checked after
        // settling in a test of its own.
        for (auto* d : w.getDialogStack())
            EXPECT_TRUE (d->isVisible() || d == w.macroEditDialog.get());
        // The cases share one editor, so a dialog or a set value left over would show up in the
        // next case's stack.
        w.actionListenerCallback ("hide all dialogs");
        ed().macroEditDialogOpen = false;
        settle();
    }
}

TEST_F (MainWindowTest, ActionStringsArriveFromTheBarsAndDialogs)
{
    auto& w = window();
    // sendActionMessage posts to the message queue instead of calling the listener directly, so
    // nothing has changed until the loop is pumped. The first message posted ends up at the bottom
    // of the stack, hence "ps".
    w.topBar->sendActionMessage ("show preset dialog");
    w.topBarMacroPage->sendActionMessage ("show saveas dialog");
    pumpUntil ([this] { return stackText() == "ps"; }, 2000);
    // Checked again after the wait so that a timeout is reported with the stack as it really was.
    EXPECT_EQ (stackText(), "ps");
    w.saveAsDialog->sendActionMessage ("hide saveas dialog");
    w.presetBrowser->sendActionMessage ("hide preset browser");
    pumpUntil ([this] { return stackText().isEmpty(); }, 2000);
    EXPECT_EQ (stackText(), "");
}

TEST_F (MainWindowTest, EditSampleDialogInTheSlotIsShownAndRemovedBeforeItIsReplaced)
{
    auto& w = window();
    // The slot owns the dialog and the window merely has it as a hidden child, so the show message
    // has to make it visible as well as stack it.
    w.editSampleDialog = std::make_unique<EditSampleDialog> (ed());
    w.addChildComponent (*w.editSampleDialog);
    w.actionListenerCallback ("show edit sample");
    EXPECT_EQ (stackText(), "e");
    EXPECT_TRUE (w.editSampleDialog->isVisible());

    // The order matters: the stack holds plain pointers, so the dialog leaves the stack and the
    // child list before reset() destroys it. Reversed, stackText() would meet a dangling pointer.
    w.removeDialog (w.editSampleDialog.get());
    w.removeChildComponent (w.editSampleDialog.get());
    w.editSampleDialog.reset();
    EXPECT_EQ (stackText(), "");
    settle();
}

TEST_F (MainWindowTest, MacroEditDialogSlidesInOverTheDimAndAClickBesideItClosesIt)
{
    auto& w = window();
    ed().macroEditDialogOpen = true;
    w.actionListenerCallback ("show macro edit dialog");
    EXPECT_TRUE (w.dialogBackground->isVisible());
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (w.dialogBackground.get()));
    settle();
    EXPECT_EQ (w.macroEditDialog->getBounds(), w.getMacroEditShownBounds());
    EXPECT_TRUE (w.macroEditDialog->isVisible());
    EXPECT_EQ (w.dialogBackground->getAlpha(), 1.0f);

    // Showing what is already open and opaque starts no fade.
    w.showComponent (w.dialogBackground.get());
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (w.dialogBackground.get()));

    // The open dialog starts at x = 766, so a click at x = 300 lands on the dim beside it.
    click (*w.dialogBackground, juce::Point<float> (300.0f, 400.0f));
    EXPECT_EQ (stackText(), "");
    EXPECT_FALSE ((bool) ed().macroEditDialogOpen.getValue());
    // The dim is gone right after the click, while the dialog still has to slide out; its bounds
    // are therefore checked after settling.
    EXPECT_FALSE (w.dialogBackground->isVisible());
    settle();
    EXPECT_EQ (w.macroEditDialog->getBounds(), w.getMacroEditHiddenBounds());
    // Laid out again, the closed dialog stays closed.
    w.resized();
    EXPECT_EQ (w.macroEditDialog->getBounds(), w.getMacroEditHiddenBounds());
}

TEST_F (MainWindowTest, PagesFollowOpenPanelWithTheBarsAndHelpStripOfEachPage)
{
    struct Case
    {
        std::vector<int> pages;
        int shown;
        bool help;
        int topBarY, macroTopY;
    };
    // Page 3 keeps the bars of the page it was reached from: after page 1 the macro bar stays at 0
    // and the help strip hidden, but opened from page 0 it has the top bar and the help strip. An
    // unknown page such as 7 ends on page 0, and passing through -1 does not stop page 1 from
    // opening afterwards.
    const Case cases[] = {
        { { 1 }, 1, false, -56, 0 },   { { 1, 0 }, 0, true, 0, -104 },  { { 0, 2 }, 2, true, 0, -104 },
        { { 1, 3 }, 3, false, -56, 0 }, { { 1, 3, 0 }, 0, true, 0, -104 }, { { 3 }, 3, true, 0, -104 },
        { { 1, 2 }, 2, true, 0, -104 }, { { 1, 7 }, 0, true, 0, -104 },  { { 1, -1, 1 }, 1, false, -56, 0 },
    };
    for (const auto& c : cases)
    {
        auto& w = window();
        juce::String name;
        for (auto p : c.pages)
        {
            name << p << " ";
            openPage (p);
            // Two steps of 0.35 pass the slide's length of 0.6, so the timer must have stopped
            // itself by the checks below.
            tick (0.35);
            tick (0.35);
        }
        EXPECT_EQ (visiblePage(), page (c.shown)) << name;
        EXPECT_EQ (w.helpComponent->isVisible(), c.help) << name;
        EXPECT_EQ (w.topBar->getY(), c.topBarY) << name;
        EXPECT_EQ (w.topBarMacroPage->getY(), c.macroTopY) << name;
        EXPECT_FALSE (w.isTimerRunning()) << name;
        openPage (0);
        tick (0.7);
        settle();
    }
}

TEST_F (MainWindowTest, TopBarsSlideInWholePixelsAndAreBothOutOfViewHalfWay)
{
    auto& w = window();
    struct Step
    {
        int topBarY, macroTopY;
    };
    // Progress is eased with a smoothstep, and each bar uses one half of it. At 0.15 of 0.6 the
    // easing gives 0.15625, doubled to 0.3125, so the top bar has moved 56 * 0.3125 = 17.5 px, cut
    // to -17. At half time it is fully out and the macro bar has not started. At three quarters
    // the macro bar still lacks 104 * 0.3125 = 32.5 px, giving -32.
    const Step toMacroPage[] = { { -17, -104 }, { -56, -104 }, { -56, -32 }, { -56, 0 } };
    const Step back[] = { { -56, -32 }, { -56, -104 }, { -17, -104 }, { 0, -104 } };

    openPage (1);
    for (const auto& s : toMacroPage)
    {
        tick (0.15);
        EXPECT_EQ (w.topBar->getY(), s.topBarY);
        EXPECT_EQ (w.topBarMacroPage->getY(), s.macroTopY);
    }
    EXPECT_FALSE (w.isTimerRunning());
    // In place, the macro bar spans the whole width from x = 0, covering the side bar's column
    // too, unlike the normal top bar.
    EXPECT_EQ (w.topBarMacroPage->getBounds(), juce::Rectangle<int> (0, 0, 1176, 104));

    openPage (0);
    for (const auto& s : back)
    {
        tick (0.15);
        EXPECT_EQ (w.topBar->getY(), s.topBarY);
        EXPECT_EQ (w.topBarMacroPage->getY(), s.macroTopY);
    }
    EXPECT_FALSE (w.isTimerRunning());
}

TEST_F (MainWindowTest, StoredPageChoosesTheStartPage)
{
    struct Case
    {
        juce::var stored;
        int shown;
        int storedAfter;
        int macroTopY;
    };
    // Page 2 is not restored: the window starts on page 0 and stores 0. An unknown 9 also shows
    // page 0 but stays stored. With nothing stored, the -1 is the fallback of the read below,
    // which shows that starting up writes no page.
    const Case cases[] = {
        { 0, 0, 0, -104 }, { 1, 1, 1, 0 }, { 2, 0, 0, -104 }, { 3, 3, 3, -104 }, { 9, 0, 9, -104 }, { {}, 0, -1, -104 },
    };
    for (const auto& c : cases)
    {
        // The stored page is read when an editor is built, so the old one goes first; otherwise
        // the change would act on a live window as a page switch.
        deleteEditor();
        if (c.stored.isVoid())
            settings().removeProperty (SettingsIDs::openPanel, nullptr);
        else
            settings().setProperty (SettingsIDs::openPanel, c.stored, nullptr);

        auto& w = window();
        const auto name = c.stored.toString();
        EXPECT_EQ (visiblePage(), page (c.shown)) << name;
        EXPECT_EQ ((int) settings().getProperty (SettingsIDs::openPanel, -1), c.storedAfter) << name;
        // The macro page starts with its bar in place, without a slide.
        EXPECT_EQ (w.topBarMacroPage->getY(), c.macroTopY) << name;
        EXPECT_EQ (w.topBar->getY(), c.macroTopY == 0 ? -56 : 0) << name;
        EXPECT_EQ (w.helpComponent->isVisible(), c.shown != 1) << name;
    }
}

TEST_F (MainWindowTest, LeavingTheMacroPageClosesTheMacroEditDialog)
{
    auto& w = window();
    openPage (1);
    ed().macroEditDialogOpen = true;
    w.actionListenerCallback ("show macro edit dialog");
    w.actionListenerCallback ("show saveas dialog");
    // The stack is "ms" at this point. Leaving the page takes out the macro edit dialog from
    // underneath and keeps the save dialog.
    openPage (0);
    EXPECT_EQ (stackText(), "s");
    EXPECT_FALSE ((bool) ed().macroEditDialogOpen.getValue());
    w.actionListenerCallback ("hide all dialogs");
    settle();
}

TEST_F (MainWindowTest, PresetBrowserTakesTheLookOfThePage)
{
    auto& w = window();
    auto& browser = *w.presetBrowser;
    EXPECT_EQ (browser.style, 0);

    openPage (1);
    EXPECT_EQ (browser.style, 1);
    EXPECT_EQ (browser.presetButton->style, 1);
    const auto c = browser.bottomFade->fillColour;
    const auto blob = getBlobBackgroundColour (w.macroPanel->getBlobConfig());
    // The fade takes its hue from the macro page's blob background but has fixed saturation and
    // brightness. The tolerance of 0.01 absorbs the rounding to 8 bits per channel.
    EXPECT_NEAR (c.getBrightness(), 0.3f, 0.01f);
    EXPECT_NEAR (c.getSaturation(), 0.3f, 0.01f); // the palette blob is fully saturated
    EXPECT_NEAR (c.getHue(), blob.getHue(), 0.01f);

    // Opened from the macro page, page 3 keeps that page's look, as it does with the bars; page 2
    // then brings back the normal one.
    openPage (3);
    EXPECT_EQ (browser.style, 1);

    openPage (2);
    EXPECT_EQ (browser.style, 0);
    EXPECT_EQ (browser.presetButton->style, 0);
    EXPECT_EQ (browser.bottomFade->fillColour, ThemePalette::panelBackground);
    tick (0.7);
}

TEST_F (MainWindowTest, SnapshotsOfTheFirstThreePages)
{
    auto& w = window();
    for (int p = 0; p < 3; ++p)
    {
        openPage (p);
        tick (0.7);
        settle();
        const auto image = snapshot (w, "MainWindow_page" + juce::String (p));
        EXPECT_EQ (image.getWidth(), 1176);
        // A low bound that only tells a drawn page from an empty one.
        EXPECT_GT (countPixelsUnlike (image, ThemePalette::windowBackground), 500) << p;
        // The help strip's button sits at (72, 768) to (112, 792) on pages 0 and 2.
        const auto strip = image.getClippedImage ({ 72, 768, 40, 24 });
        EXPECT_EQ (countPixelsNear (strip, ThemePalette::textSecondary) > 10, p != 1) << p;
    }
}
