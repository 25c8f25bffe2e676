/*
 * Tests the help strip of the main window: its layout, its menu of links and the tips it shows
 * while the pointer is over a control. The fixture replaces the link opener with one that records
 * addresses, so choosing a menu row opens no browser. The tests reach tips in two ways, by calling
 * the window directly and by hovering real controls that carry a help text. The helpTipsEnabled
 * setting joins the two halves: the menu flips it, and showing a tip depends on it.
 */
#include "MainWindowFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ADSRParamControl.h"
#include "ui/foundation/ControlHandle.h"
#include "ui/foundation/FilterResponse.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/foundation/ParamSlider.h"
#include "ui/foundation/TwoParamSlider.h"
#include "ui/foundation/XYParamControl.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/WebLinks.h"
#include "ui/synth/SynthPanel.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
struct HelpComponentTest : public MainWindowFixture
{
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The opener captures this fixture and writes to its list, so it must not stay installed
        // after the test; TearDown removes it before anything else.
        WebLinks::setOpener ([this] (const juce::URL& url) { opened.add (url.toString (false)); });
    }

    void TearDown() override
    {
        WebLinks::setOpener (nullptr);
        MainWindowFixture::TearDown();
    }

    HelpComponent& strip() { return *window().getHelpComponent(); }

    /** (id, text) of every row of the help menu as last built; headers have id 0. */
    std::vector<std::pair<int, juce::String>> menuRows()
    {
        std::vector<std::pair<int, juce::String>> rows;
        for (juce::PopupMenu::MenuItemIterator it (strip().helpMenu); it.next();)
            rows.push_back ({ it.getItem().itemID, it.getItem().text });
        return rows;
    }

    juce::StringArray opened;
};
} // namespace

TEST_F (HelpComponentTest, PlacesTheButtonInItsColumnAndTheTipBesideIt)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> button, tip;
    };
    // The button keeps its size of 40 x 24 and is centred in a column 40 wide, or as wide as the
    // strip if that is less: at width 30 its x is (30 - 40) / 2 = -5, and at height 20 its y is
    // (20 - 24) / 2 = -2. The tip starts at 46 and takes the rest, 480 - 46 = 434. When the strip
    // is narrower than 46, the tip starts at the strip's right edge with width 0 instead of a
    // negative one.
    const Case cases[] = {
        { 480, 42, { 0, 9, 40, 24 }, { 46, -2, 434, 42 } },
        { 30, 42, { -5, 9, 40, 24 }, { 30, -2, 0, 42 } },
        { 44, 20, { 0, -2, 40, 24 }, { 44, -2, 0, 20 } },
    };
    auto& s = strip();
    for (const auto& c : cases)
    {
        s.setSize (c.w, c.h);
        EXPECT_EQ (s.helpButton.getBounds(), c.button) << c.w << " x " << c.h;
        EXPECT_EQ (s.tipText.getBounds(), c.tip) << c.w << " x " << c.h;
    }
    // Puts the strip back to a usable size after the last, narrow case.
    s.setBounds (72, 759, 480, 42);
}

TEST_F (HelpComponentTest, MenuListsTheLinksAndTheTipSwitchForTheCurrentSetting)
{
    struct Case
    {
        juce::var setting;
        const char* switchText;
    };
    // The text names what a click would do, not the present state. An empty setting reads like
    // true, so tips count as on until they are switched off.
    const Case cases[] = { { true, "Don't show me the help tips when I hover" },
                           { false, "Show me the help tips when I hover" },
                           { {}, "Don't show me the help tips when I hover" } };
    for (const auto& c : cases)
    {
        restore (settings(), SettingsIDs::helpTipsEnabled, c.setting);
        strip().showHelpMenu();
        const auto rows = menuRows();
        juce::PopupMenu::dismissAllActiveMenus();

        // One header, five links and the switch. The test stops here on a different count, because
        // the lines below index the rows directly.
        ASSERT_EQ (rows.size(), 7u);
        EXPECT_EQ (rows[0].second, "Need help with Rumblix?");
        // The IDs are not positions: 6 stands third among the links. Code that handles a choice
        // has to go by ID, and the + 1 below skips the header.
        const int linkIds[] = { 1, 2, 6, 3, 4 };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (rows[(size_t) i + 1].first, linkIds[i]);
        EXPECT_EQ (rows[1].second, "Watch Rumblix walk-through videos");
        EXPECT_EQ (rows[3].second, "See Rumblix quick tips");
        EXPECT_EQ (rows[4].second, "Visit help forum, the ORV team is there daily");
        EXPECT_EQ (rows[5].second, "Found a bug? Let us know and we'll fix it");
        EXPECT_EQ (rows[6], std::make_pair (5, juce::String (c.switchText))) << c.setting.toString();
    }
}

TEST_F (HelpComponentTest, LinkRowsOpenTheirPagesAndTheSwitchFlipsTheSetting)
{
    const std::pair<int, WebLinks::Page> links[] = { { 1, WebLinks::walkthroughVideos }, { 2, WebLinks::tutorialVideo },
                                                     { 6, WebLinks::quickTips },         { 3, WebLinks::forum },
                                                     { 4, WebLinks::support } };
    auto& s = strip();
    juce::StringArray expected;
    for (const auto& [id, page] : links)
    {
        s.helpMenuItemChosen (id);
        // The argument false leaves the query part out of the address, as the recording opener
        // does, so the two lists compare like with like.
        expected.add (WebLinks::getAddress (page).toString (false));
    }
    EXPECT_EQ (opened, expected);
    EXPECT_EQ (juce::StringArray (expected).size(), 5);
    // Five links must lead to five different addresses; a page entered twice would shorten the
    // list here.
    expected.removeDuplicates (false);
    EXPECT_EQ (expected.size(), 5);

    // Dismissing the menu changes nothing; item 5 flips what the menu was built with.
    s.showHelpMenu();
    juce::PopupMenu::dismissAllActiveMenus();
    s.helpMenuItemChosen (0);
    EXPECT_TRUE ((bool) settings().getProperty (SettingsIDs::helpTipsEnabled));
    s.helpMenuItemChosen (5);
    EXPECT_FALSE ((bool) settings().getProperty (SettingsIDs::helpTipsEnabled));
    // The menu is shown again so that it is built from the setting that is now false; item 5 then
    // turns tips back on.
    s.showHelpMenu();
    juce::PopupMenu::dismissAllActiveMenus();
    s.helpMenuItemChosen (5);
    EXPECT_TRUE ((bool) settings().getProperty (SettingsIDs::helpTipsEnabled));
    EXPECT_EQ (opened.size(), 5);
}

TEST_F (HelpComponentTest, TipsShowReplaceAndFadeOut)
{
    auto& w = window();
    auto& tip = strip().tipText;
    EXPECT_FALSE (tip.isVisible());

    w.showHelpTip ("Sets the cutoff.");
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.getText(), "Sets the cutoff.");
    // The first tip fades in, so it is visible at once but reaches full opacity only after the
    // animation.
    settle();
    EXPECT_EQ (tip.getAlpha(), 1.0f);

    // Straight from one control to another: only the text changes.
    w.showHelpTip ("Sets the resonance.");
    EXPECT_EQ (tip.getText(), "Sets the resonance.");
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&tip));
    // An empty text is ignored: it neither clears the tip nor hides it.
    w.showHelpTip ("");
    EXPECT_EQ (tip.getText(), "Sets the resonance.");

    HelpComponent::hideHelpTip (&strip());
    // The tip counts as hidden straight away, before the fade has been given time to run.
    EXPECT_FALSE (tip.isVisible());
    // Hiding with no component at all must be harmless.
    HelpComponent::hideHelpTip (nullptr);
    settle();
}

TEST_F (HelpComponentTest, SwitchingTipsOffHidesTheTipOnShowAndKeepsNewOnesAway)
{
    auto& w = window();
    auto& tip = strip().tipText;
    w.showHelpTip ("Sets the cutoff.");
    ASSERT_TRUE (tip.isVisible());

    // Nothing is pumped between this write and the check, so the strip has to react to the setting
    // within the call itself.
    settings().setProperty (SettingsIDs::helpTipsEnabled, false, nullptr);
    EXPECT_FALSE (tip.isVisible());
    w.showHelpTip ("Sets the resonance.");
    EXPECT_FALSE (tip.isVisible());

    // A settings file without the property shows tips, as the menu says.
    settings().removeProperty (SettingsIDs::helpTipsEnabled, nullptr);
    w.showHelpTip ("Sets the drive.");
    EXPECT_TRUE (tip.isVisible());
    settle();
}

TEST_F (HelpComponentTest, LeavingAButtonWithAHelpTextHidesTheTip)
{
    orv::RoundedButton button (ed(), "Record");
    button.helpText = "Records the next note.";
    window().addAndMakeVisible (button);
    button.setBounds (600, 300, 80, 30);

    hover (button);
    EXPECT_TRUE (strip().tipText.isVisible());
    EXPECT_EQ (strip().tipText.getText(), "Records the next note.");
    // Entering another component is what takes the pointer off the button here, and that alone
    // must hide the tip.
    hover (*window().synthPanel, juce::Point<float> (100.0f, 100.0f));
    EXPECT_FALSE (strip().tipText.isVisible());
    window().removeChildComponent (&button);
    settle();
}

TEST_F (HelpComponentTest, EveryBoundControlShowsItsTipOnEntryAndHidesItOnExit)
{
    const juce::String filter { "synth0-voice0-AnalogFilter1-" }, envelope { "synth0-voice0-ADSR1-" };
    constexpr std::string_view text { "Shapes the sound." };

    // Each row makes one control with that help text.
    struct Row
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component> (RumblixAudioProcessorEditor&)> make;
    };
    // Each function sets the help text while it still has the concrete type, since juce::Component
    // has no such member; the pointer is converted to the base type on return. The controls are
    // built one at a time in the loop below, not here.
    const std::vector<Row> rows {
        { "knob", [&] (auto& e) { auto c = std::make_unique<ParamKnob> (e, filter + "cutoff"); c->helpText = text; return c; } },
        { "number slider", [&] (auto& e) { auto c = std::make_unique<NumberParamSlider> (&e, filter + "cutoff", ThemePalette::accent, 0); c->helpText = text; return c; } },
        { "slider", [&] (auto& e) { auto c = std::make_unique<ParamSlider> (e, filter + "cutoff"); c->helpText = text; return c; } },
        { "range slider", [&] (auto& e) { auto c = std::make_unique<TwoParamSlider> (e, filter + "cutoff", filter + "res"); c->helpText = text; return c; } },
        { "XY pad", [&] (auto& e) { auto c = std::make_unique<XYParamControl> (e, filter + "cutoff", filter + "res", "Tone"); c->helpText = text; return c; } },
        { "filter display", [&] (auto& e) { auto c = std::make_unique<FilterResponse> (e); c->helpText = text; return c; } },
        { "envelope", [&] (auto& e) {
              auto c = std::make_unique<ADSRParamControl> (
                  e, std::array<juce::String, 4> { envelope + "attack", envelope + "decay", envelope + "sustain", envelope + "release" },
                  envelope + "stageOut", envelope + "levelOut", ThemePalette::accent);
              c->helpText = text;
              return c; } },
        { "handle", [&] (auto& e) { auto c = std::make_unique<ControlHandle> (e); c->helpText = text; return c; } },
    };

    auto& tip = strip().tipText;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto control = row.make (ed());
        window().addAndMakeVisible (*control);
        control->setBounds (500, 300, 220, 120);

        // A point near the left edge at half the height, 60 of 120, so the tip has to appear for
        // the control's area and not just for its centre.
        hover (*control, juce::Point<float> (4.0f, 60.0f));
        EXPECT_TRUE (tip.isVisible());
        // Reading the view through data() relies on the terminating zero of the literal behind it.
        EXPECT_EQ (tip.getText(), juce::String (text.data()));

        hover (*window().synthPanel, juce::Point<float> (100.0f, 100.0f));
        EXPECT_FALSE (tip.isVisible());

        window().removeChildComponent (control.get());
        // The control is destroyed and the animations run out before the next row, so a fade left
        // over from one control cannot affect the next check.
        control.reset();
        settle();
    }
}
