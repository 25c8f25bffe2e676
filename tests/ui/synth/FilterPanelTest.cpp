/*
 * Checks the filter panel's layout, painting, type combo, key follow button and help texts, and
 * opens the type menu for real. The controls are tested in both directions: a user action must
 * reach the parameter, and a parameter change must come back to the control. The way back runs
 * through the message loop, so those checks wait with pumpUntil instead of reading the control at
 * once. Each test builds its own panel as a local, which is gone before TearDown runs.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/DryWetParamControls.h"
#include "ui/foundation/FilterResponse.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/FilterPanel.h"
#include "ui/synth/ParamComboBox.h"

namespace
{
using R = juce::Rectangle<int>;

struct FilterPanelTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& param (const char* suffix)
    {
        // The suffix has to name a parameter of the filter module, as the result is returned by
        // reference.
        return *processor().getParamManager().getParameter (juce::String (FilterPanel::moduleID) + "-" + suffix);
    }

    void TearDown() override
    {
        // Also covers a test that stops at a failed assertion while its menu is still open.
        juce::PopupMenu::dismissAllActiveMenus();
        GuiFixture::TearDown();
    }
};

struct LayoutCase
{
    int w, h;
    R combo, button, response, dryWet, dark;
};

// The page's size first, then a short and a tiny card, whose parts shrink without going negative.
const LayoutCase layoutCases[] = {
    { 280, 208, { 23, 24, 118, 33 }, { 222, 28, 26, 26 }, { 16, 57, 248, 95 }, { 24, 160, 168, 24 }, { 16, 16, 248, 135 } },
    { 400, 100, { 23, 24, 118, 33 }, { 342, 28, 26, 26 }, { 16, 57, 368, 0 }, { 24, 52, 168, 24 }, { 16, 16, 368, 52 } },
    { 60, 60, { 23, 24, 8, 12 }, { 19, 17, 26, 26 }, { 16, 36, 28, 0 }, { 24, 24, 12, 12 }, { 16, 16, 28, 21 } },
};
} // namespace

TEST_F (FilterPanelTest, LayoutPlacesComboButtonDisplayAndDryWetPair)
{
    FilterPanel panel (ed());
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.getTypeCombo().getBounds(), c.combo);
        EXPECT_EQ (panel.getKeyFollowButton().getBounds(), c.button);
        EXPECT_EQ (panel.getResponse().getBounds(), c.response);
        EXPECT_EQ (panel.getDryWet().getBounds(), c.dryWet);
        EXPECT_EQ (panel.getDarkArea(), c.dark);
    }
}

TEST_F (FilterPanelTest, PaintsTheDarkAreaOverTheCardAndNoTitle)
{
    FilterPanel panel (ed());
    panel.setSize (280, 208);
    const auto image = snapshot (panel, "FilterPanel");

    // Darker area in the upper part, the lighter card below it, nothing outside the card.
    EXPECT_EQ (image.getPixelAt (60, 20).withAlpha ((juce::uint8) 255), ThemePalette::panelBackground);
    // This point is below the dark area, which ends at y 151, and right of the dry/wet pair, which
    // ends at x 192.
    EXPECT_EQ (image.getPixelAt (230, 185).withAlpha ((juce::uint8) 255), ThemePalette::innerPanelBackground);
    EXPECT_EQ (image.getPixelAt (8, 100).getAlpha(), 0);
    // The combo shows the type in the title colour; the title itself is not drawn.
    EXPECT_GT (countPixelsNear (image.getClippedImage (panel.getTypeCombo().getBounds()), ThemePalette::teal, 40), 10);
    // The rectangle is the response display's place at this size, so it has to move along with the
    // first layout case.
    EXPECT_GT (countPixelsNear (image.getClippedImage (R (16, 57, 248, 95)), ThemePalette::teal, 60), 50);
}

TEST_F (FilterPanelTest, TypeComboCarriesTheIconsColoursAndFollowsTheParameter)
{
    FilterPanel panel (ed());
    panel.setSize (280, 208);
    auto& combo = panel.getTypeCombo().getComboBox();

    // Compares addresses: the combo must use the panel's own look-and-feel object, not another one
    // with equal colours.
    EXPECT_EQ (&combo.getLookAndFeel(), &panel.getTypeLookAndFeel());
    EXPECT_EQ (combo.findColour (juce::ComboBox::textColourId), ThemePalette::teal);
    EXPECT_EQ (combo.findColour (juce::ComboBox::arrowColourId), ThemePalette::teal);
    EXPECT_EQ (panel.getTypeLookAndFeel().findColour (juce::PopupMenu::highlightedTextColourId), ThemePalette::teal);
    EXPECT_EQ (panel.getTypeCombo().helpText, "Selects the filter type");

    juce::StringArray texts;
    int withImage = 0;
    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
    {
        // Trimmed, so padding around the names does not matter to the comparison below.
        texts.add (it.getItem().text.trim());
        withImage += it.getItem().image != nullptr ? 1 : 0;
    }
    EXPECT_EQ (texts.joinIntoString (","), "Lowpass,Bandpass,Highpass");
    EXPECT_EQ (withImage, 3);

    auto& type = param ("type");
    // Combo ids start at 1, since 0 means no selection in JUCE, while the parameter counts from 0:
    // id 3 is value 2, Highpass. The synchronous notification lets the parameter be read on the
    // next line.
    combo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (type.convertFrom0to1 (type.getValue()), 2.0f);
    // The display follows the type too.
    pumpUntil ([&] { return panel.getResponse().filterType == 2; }, 1000);
    EXPECT_EQ (panel.getResponse().filterType, 2);

    type.setValueNotifyingHost (type.convertTo0to1 (0.0f));
    pumpUntil ([&] { return combo.getSelectedId() == 1; }, 1000);
    EXPECT_EQ (combo.getSelectedId(), 1);
}

TEST_F (FilterPanelTest, KeyFollowButtonFollowsTheParameterAndShowsItsHelp)
{
    auto& keyFollow = param ("keyfollow");
    // Set before the panel exists, so the first check shows that the button takes its initial
    // state from the parameter.
    keyFollow.setValueNotifyingHost (0.0f);

    FilterPanel panel (ed());
    panel.setSize (280, 208);
    auto& button = panel.getKeyFollowButton();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.style, 3);
    EXPECT_TRUE (button.pill);

    // The log starts after the setup, so it holds the click alone: one gesture with a single value
    // change inside it. A host needs that bracket to record the change as one edit.
    rumblix::test::GestureLog log (&keyFollow);
    click (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_GE (keyFollow.getValue(), 0.5f);
    EXPECT_EQ (log.events(), "begin value end");

    keyFollow.setValueNotifyingHost (0.0f);
    pumpUntil ([&] { return ! button.getToggleState(); }, 1000);
    EXPECT_FALSE (button.getToggleState());

    exit (panel);
    auto& strip = *ed().getMainWindow().getHelpComponent();
    // The marker text makes sure that the tip found below was written by this hover and not left
    // from an earlier one.
    strip.tipText.setText ("untouched", false);
    hover (button);
    EXPECT_TRUE (strip.tipText.getText().startsWith ("Toggles filter keyboard tracking."));
    exit (panel);

    // The dry/wet pair explains both channels.
    EXPECT_EQ (panel.getDryWet().synthControl.helpText, "Controls the amount of oscillator signal that is filtered");
    EXPECT_EQ (panel.getDryWet().sampleControl.helpText, "Controls the amount of sampler signal that is filtered");
}

namespace
{
// Adds nothing to its base. GoogleTest names a suite after its fixture, so the test that opens a
// real menu can be filtered on its own.
struct FilterPanelGui : public FilterPanelTest
{
};
} // namespace

TEST_F (FilterPanelGui, ClickingTheTypeComboOpensTheMenuWithItsIcons)
{
    juce::Component window;
    window.setSize (300, 220);
    FilterPanel panel (ed());
    panel.setBounds (10, 10, 280, 208);
    window.addAndMakeVisible (panel);

    hover (panel); // puts the window on the desktop
    auto& desktop = juce::Desktop::getInstance();
    // Counted after the hover, because the test's window would otherwise be taken for the menu.
    const int windowsBefore = desktop.getNumComponents();
    click (panel.getTypeCombo().getComboBox());
    pumpUntil ([&] { return desktop.getNumComponents() > windowsBefore; }, 1000);
    // Has to stop the test on failure: without a new window, the lookup below would return some
    // other one.
    ASSERT_GT (desktop.getNumComponents(), windowsBefore) << "the menu is shown";

    // JUCE lists desktop components from back to front, so the newest window on top is the last.
    auto* menuWindow = desktop.getComponent (desktop.getNumComponents() - 1);
    pump (100);
    const auto image = snapshot (*menuWindow, "FilterPanel_type_menu");
    // Three rows of text and icons on the dark menu.
    EXPECT_GE (menuWindow->getHeight(), 3 * 24);
    // The background is sampled from the menu itself near its top edge, which keeps the check
    // independent of the theme's menu colour.
    EXPECT_GT (countPixelsUnlike (image, image.getPixelAt (image.getWidth() / 2, 2)), 100);
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the closing menu's messages run while the panel and its window still exist.
    pump (50);
}
