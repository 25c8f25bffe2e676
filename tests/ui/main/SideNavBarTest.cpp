/*
 * Tests the side bar and its logo button on a bar built over its own settings tree, placed in a
 * real main window so that its hover flag has somewhere to appear. A click writes the page to the
 * tree, the bar hears that change, and toggles, tint and slide follow from it; colours arrive the
 * same way from a second tree. Ticks step the slide and the glide, whereas the flag's hide delay
 * runs in real time and has to be pumped. The listeners and the link opener must be released
 * before the objects they point to are gone.
 */
#include "support/GuiFixture.h"

#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SideNavBar.h"
#include "ui/main/WebLinks.h"

namespace
{
const juce::Identifier openPanel { "openPanel" };

/** Counts the writes of "openPanel". */
struct WriteCounter : public juce::ValueTree::Listener
{
    // ValueTree notifies when a set adds the property or changes its value, so a count stands for
    // a real change of the stored page.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property == openPanel)
            ++writes;
    }
    int writes = 0;
};

struct SideNavBarTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    /** A bar over a fresh settings tree, in the main window at (0, 0, 56, 808). */
    SideNavBar& make (juce::var storedPage = {})
    {
        if (! storedPage.isVoid())
            settings.setProperty (openPanel, storedPage, nullptr);
        bar = std::make_unique<SideNavBar> (settings, ed());
        ed().getMainWindow().addAndMakeVisible (*bar);
        bar->setBounds (0, 0, 56, 808);
        settings.addListener (&counter);
        blob.addChild (environment, -1, nullptr);
        // The tree keeps a plain pointer to the bar, so TearDown has to unregister it before the
        // bar is destroyed.
        blob.addListener (bar.get());
        return *bar;
    }

    // The colours sit on a child of the blob tree; ValueTree passes changes in a child up to
    // listeners on its parent, which is how the bar hears of them.
    void setBlobColours (const juce::String& foreground, const juce::String& background = "ff7600f0")
    {
        environment.setProperty (BlobIDs::backgroundColor, background, nullptr);
        environment.setProperty (BlobIDs::foregroundColor, foreground, nullptr);
    }

    std::array<bool, 3> toggles() const
    {
        return { bar->synthButton->getToggleState(), bar->macroButton->getToggleState(),
                 bar->settingsButton->getToggleState() };
    }

    // A test that never called make() has no bar, hence the null check. The opener is cleared
    // because it may refer to variables of a finished test, and the base class comes last because
    // the bar was built on its editor.
    void TearDown() override
    {
        if (bar != nullptr)
            blob.removeListener (bar.get());
        bar.reset();
        WebLinks::setOpener (nullptr);
        GuiFixture::TearDown();
    }

    juce::ValueTree settings { "GlobalSettings" };
    juce::ValueTree blob { "BLOB_CONFIG" };
    juce::ValueTree environment { BlobIDs::ENVIRONMENT };
    WriteCounter counter;
    std::unique_ptr<SideNavBar> bar;
};

using SideNavBarGui = SideNavBarTest;
} // namespace

TEST_F (SideNavBarTest, LaysOutLogoAndButtonsForTheBarSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> logo, synth, macros, settingsButton;
    };
    // The two middle buttons form a centred block of 36 + 12 + 36 = 84 px: (808 - 84) / 2 = 362
    // and 362 + 48 = 410. In a bar 50 high the same sum gives -17, so they overflow rather than
    // shrink. The logo keeps 8 px margins and does shrink: 50 - 16 = 34. The settings button keeps
    // 12 px below it, so at height 40 it is cut to 28.
    const Case cases[] = {
        { 56, 808, { 8, 8, 40, 40 }, { 10, 362, 36, 36 }, { 10, 410, 36, 36 }, { 10, 760, 36, 36 } },
        { 56, 50, { 8, 8, 40, 34 }, { 10, -17, 36, 36 }, { 10, 31, 36, 36 }, { 10, 2, 36, 36 } },
        { 56, 40, { 8, 8, 40, 24 }, { 10, -22, 36, 36 }, { 10, 26, 36, 36 }, { 10, 0, 36, 28 } },
        { 10, 808, { 8, 8, 0, 40 }, { -13, 362, 36, 36 }, { -13, 410, 36, 36 }, { -13, 760, 36, 36 } },
    };
    auto& b = make();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        b.setSize (c.w, c.h);
        EXPECT_EQ (b.logo->getBounds(), c.logo);
        EXPECT_EQ (b.synthButton->getBounds(), c.synth);
        EXPECT_EQ (b.macroButton->getBounds(), c.macros);
        EXPECT_EQ (b.settingsButton->getBounds(), c.settingsButton);
    }

    // Each icon is fitted, proportions kept, into its 24 px box less the inset.
    b.setSize (56, 808);
    for (auto* button : { b.synthButton.get(), b.macroButton.get(), b.settingsButton.get() })
    {
        SCOPED_TRACE (button->name);
        const auto box = NavBarButton::iconBox (36, 36, button->iconInset);
        const auto icon = button->icon.getBounds();
        // The slight expansion allows for float rounding. Filling the box in at least one
        // direction shows that the icon was scaled up to it and not merely placed inside.
        EXPECT_TRUE (box.expanded (0.01f).contains (icon));
        EXPECT_TRUE (juce::approximatelyEqual (icon.getWidth(), box.getWidth())
                     || juce::approximatelyEqual (icon.getHeight(), box.getHeight()));
    }
    // The 24 px box is centred in 36 px, so it starts at 6; an inset of 3 moves it to 9 and leaves
    // 18.
    EXPECT_EQ (NavBarButton::iconBox (36, 36, 3), juce::Rectangle<float> (9.0f, 9.0f, 18.0f, 18.0f));
}

TEST_F (SideNavBarTest, ButtonsWriteTheirPageOnlyWhenItChangesOrIsMissing)
{
    auto& b = make(); // no "openPanel" stored: page 0
    EXPECT_EQ (toggles(), (std::array<bool, 3> { true, false, false }));

    click (*b.synthButton);
    EXPECT_EQ (counter.writes, 1) << "a missing property is written";
    EXPECT_EQ ((int) settings[openPanel], 0);

    click (*b.synthButton);
    EXPECT_EQ (counter.writes, 1) << "the page already shown writes nothing";

    click (*b.settingsButton);
    EXPECT_EQ ((int) settings[openPanel], 2);
    EXPECT_EQ (toggles(), (std::array<bool, 3> { false, false, true }));
    EXPECT_EQ (b.previousPanel, 2);

    // Coming from page 2, the settings button stays lit, whereas a bar that starts on page 3
    // lights none.
    settings.setProperty (openPanel, 3, nullptr); // the about page has no button
    EXPECT_EQ (b.currentPanel, 3);
    EXPECT_EQ (toggles(), (std::array<bool, 3> { false, false, true }));
}

TEST_F (SideNavBarTest, StoredPageThreeTogglesNoButton)
{
    make (3);
    EXPECT_EQ (toggles(), (std::array<bool, 3> { false, false, false }));
}

TEST_F (SideNavBarTest, MacroPageSlidesTheBackgroundAndLogoOutAndTintsTheButtons)
{
    auto& b = make (0);
    setBlobColours ("ff4fc3c2");
    const juce::Colour tint (0xff4fc3c2);
    // The tint is remembered on page 0 although the buttons do not use it until the macro page
    // opens.
    EXPECT_EQ (b.tint, tint);
    EXPECT_EQ (b.synthButton->onColour, ThemePalette::accent) << "page 0 keeps the accent";

    click (*b.macroButton);
    EXPECT_EQ ((int) settings[openPanel], 1);
    EXPECT_TRUE (b.isTimerRunning());
    EXPECT_EQ (b.flag->textColour, tint);

    tick (0.15); // a quarter: smoothstep 0.156, k = 0.3125
    // 56 * 0.3125 = 17.5, so the logo is at -9.5, which the cast cuts to -9.
    EXPECT_EQ (b.logo->getX(), (int) (8.0f - 56.0f * 0.3125f));
    tick (0.16); // past half: the background and logo are out
    EXPECT_EQ (b.logo->getX(), 8 - 56);
    // The background uses up its travel in the first half of the slide, so no pixel near the panel
    // colour may be left by now.
    const auto half = snapshot (b, "SideNavBar_macroHalf");
    EXPECT_EQ (countPixelsNear (half, ThemePalette::panelBackground, 3), 0);

    tick (0.4);
    EXPECT_FALSE (b.isTimerRunning());
    EXPECT_EQ (b.macroButton->onColour, tint);
    EXPECT_EQ (b.macroButton->offColour, juce::Colour (0x66ffffff));

    click (*b.synthButton); // back: the same animation in reverse
    tick (0.7);
    EXPECT_EQ (b.logo->getX(), 8);
    EXPECT_EQ (b.synthButton->onColour, ThemePalette::accent);
    EXPECT_EQ (b.flag->textColour, ThemePalette::accent);
    EXPECT_EQ (b.flag->backgroundColour, ThemePalette::accentDim);
    snapshot (b, "SideNavBar_page0");
}

TEST_F (SideNavBarTest, StartUpOnTheMacroPageDrawsItsStateWithoutAnimation)
{
    auto& b = make (1);
    EXPECT_FALSE (b.isTimerRunning());
    EXPECT_EQ (b.logo->getX(), 8 - 56);
    EXPECT_EQ (toggles(), (std::array<bool, 3> { false, true, false }));

    // A colour change on the macro page recolours buttons and flag at once.
    setBlobColours ("ffff4080");
    const juce::Colour tint (0xffff4080);
    EXPECT_EQ (b.macroButton->onColour, tint);
    EXPECT_EQ (b.flag->textColour, tint);
    // The flag's background is a darker, greyer version of the tint, computed here with the same
    // factors the bar is expected to use.
    const auto expectedDark = tint.withMultipliedSaturation (0.57f).withMultipliedBrightness (0.36f);
    EXPECT_EQ (b.flag->backgroundColour.getARGB(), expectedDark.getARGB());
    EXPECT_FALSE (b.isTimerRunning());

    juce::Component backdrop;
    backdrop.setSize (56, 808);
    const auto image = snapshot (b, "SideNavBar_macroPage");
    EXPECT_GT (countPixelsNear (image, tint, 30), 20) << "the macro button in the tint";
}

TEST_F (SideNavBarTest, LogoSizesFollowItsStyleAndItsClickOpensTheHomePage)
{
    struct Case
    {
        int style;
        juce::Rectangle<float> big, small;
        juce::Colour background;
    };
    // 40 x 40 (side bar) and 62 x 62 (macro page).
    const Case cases[] = {
        { 0, { 18.25f, 11.75f, 10.0f, 10.0f }, { 29.5f, 5.25f, 5.25f, 5.25f }, ThemePalette::buttonDark },
        { 1, { 29.0f, 18.0f, 15.0f, 15.0f }, { 46.0f, 8.0f, 8.0f, 8.0f }, juce::Colour (0x33ffffff) },
    };
    LogoButton logo (ed());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        logo.setStyle (c.style);
        logo.setSize (c.style == 0 ? 40 : 62, c.style == 0 ? 40 : 62);
        EXPECT_EQ (logo.bigRect, c.big);
        EXPECT_EQ (logo.smallRect, c.small);
        EXPECT_EQ (logo.background, c.background);
    }
    EXPECT_TRUE (logo.arrowPath (0.0f).isEmpty());
    // The arrow grows with its argument: nothing at 0, and at 1 its right end is one pixel beyond
    // the small square.
    EXPECT_EQ (logo.arrowPath (1.0f).getBounds().getTopRight().x, logo.smallRect.getRight() + 1.0f);

    juce::StringArray opened;
    // The replacement opener records the address, so the click starts no browser. Comparing whole
    // arrays below also proves that it opened exactly once.
    WebLinks::setOpener ([&] (const juce::URL& url) { opened.add (url.toString (false)); });
    auto& b = make();
    click (*b.logo);
    EXPECT_EQ (opened, juce::StringArray (WebLinks::getAddress (WebLinks::homePage).toString (false)));
}

TEST_F (SideNavBarGui, FlagSlidesOutAtTheHoveredButtonAndGlidesToTheNext)
{
    auto& b = make();
    auto& window = ed().getMainWindow();

    hover (*b.macroButton);
    ASSERT_TRUE (b.flag->isPopupShowing());
    EXPECT_EQ (b.flag->getParentComponent(), &window);
    EXPECT_EQ (b.flag->text, "Macros");
    // The flag is as wide as its text plus 80 px, rounded up. It is 38 px high and centred on the
    // button: 410 + 18 - 19 = 409.
    const int width = (int) std::ceil (b.flag->getTextWidth() + 80.0f);
    const juce::Rectangle<int> atMacros (0, 410 + 18 - 19, width, 38);
    EXPECT_EQ (b.flag->getBounds(), atMacros);
    // The flag's icon lies exactly over the button's own.
    EXPECT_EQ (b.flag->icon.getBounds() + b.flag->getPosition().toFloat(),
               b.macroButton->icon.getBounds() + b.macroButton->getPosition().toFloat());

    hover (*b.settingsButton); // straight over: glides instead of hiding
    // The glide from 409 to 759 takes two ticks of 0.1, so after the first one the flag must lie
    // strictly between the two.
    tick (0.1);
    EXPECT_TRUE (b.flag->isPopupShowing());
    const auto halfway = b.flag->getY();
    EXPECT_GT (halfway, atMacros.getY());
    EXPECT_LT (halfway, 760 - 1);
    tick (0.1);
    EXPECT_EQ (b.flag->getY(), 760 + 18 - 19);
    EXPECT_EQ (b.flag->text, "Settings");
    EXPECT_EQ (b.logo->getX(), 8) << "the glide leaves the page state alone";
    // Longer than the 300 ms hide delay, so a hide left pending from the macro button would have
    // struck by now.
    pump (400);
    EXPECT_TRUE (b.flag->isPopupShowing());
    snapshot (window, "SideNavBar_flag", 0.5f);

    // A press on the flag is a press on its button.
    click (*b.flag);
    EXPECT_EQ ((int) settings[openPanel], 2);
}

TEST_F (SideNavBarGui, LeavingHidesTheFlagAfterItsDelayUnlessThePointerComesBack)
{
    auto& b = make();
    hover (*b.synthButton);
    ASSERT_TRUE (b.flag->isPopupShowing());

    // At y = 200 the pointer is below the logo, which ends at 48, and above the first button at
    // 362.
    hover (b, juce::Point<float> (28.0f, 200.0f)); // the bar, away from the buttons
    pump (100);
    hover (*b.synthButton); // back within 300 ms
    // Waiting past the full delay shows that coming back cancelled the hide and did not just
    // precede it.
    pump (400);
    EXPECT_TRUE (b.flag->isPopupShowing());
    EXPECT_EQ (b.hoveredButton, b.synthButton.get());

    hover (b, juce::Point<float> (28.0f, 200.0f));
    // Here nobody comes back, so the delay runs out. The flag is then taken out of the window
    // altogether, not just made invisible.
    EXPECT_TRUE (pumpUntil ([&] { return b.hoveredButton == nullptr; }, 2000));
    EXPECT_EQ (b.flag->getParentComponent(), nullptr);
}
