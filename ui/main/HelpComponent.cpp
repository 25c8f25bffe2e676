/*
 * Runs a strip with a help button and a text field. The button builds a menu and opens it
 * asynchronously; its result either opens a web page or flips the tips setting in the shared
 * settings tree. Tips and notes both reach the field through show, which records in noteShown
 * which of the two was last set, so that hideHelpTip can also remove a note while tips are off.
 * The strip listens to the settings tree, so a change made elsewhere takes effect here as well.
 */
#include "HelpComponent.h"

#include "BinaryData.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TextWithLinkPopItem.h"
#include "ui/main/WebLinks.h"

namespace
{
constexpr int fadeMs = 160;
constexpr int buttonWidth = 40;
constexpr int buttonHeight = 24;
constexpr int gap = 6;

// A missing property means the tips are on, as in the embedded default settings.
constexpr bool tipsDefault = true;
} // namespace

HelpComponent::HelpComponent (RumblixAudioProcessorEditor& owner)
    : editor (owner),
      helpButton (owner, juce::String()),
      tipText (juce::String(), 0),
      settingsTree (owner.getProcessor().getSettingsManager().state)
{
    // helpTipsEnabled and the listener watch the same tree: the cached value answers whether tips
    // are on, the listener hides the field when they go off. The null undo manager keeps the
    // switch out of any undo history.
    helpTipsEnabled.referTo (settingsTree, SettingsIDs::helpTipsEnabled, nullptr, tipsDefault);
    settingsTree.addListener (this);

    tipText.setJustification (juce::Justification::centredLeft);
    tipText.setMultiLine (true, true);
    tipText.setReadOnly (true);
    tipText.setInterceptsMouseClicks (false, false);
    // A TextEditor applies its text colour and font to text as it is added, so both are set before
    // the first tip.
    tipText.setColour (juce::TextEditor::textColourId, ThemePalette::textSecondary);
    tipText.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    tipText.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    tipText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    tipText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    tipText.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    // Added hidden: show makes the field visible when there is something to say.
    addChildComponent (tipText);

    helpButton.style = 2;
    helpButton.pill = true;
    helpButton.mainColour = ThemePalette::accent;
    helpButton.backgroundColour = ThemePalette::textSecondary;
    helpButton.setShowDropdownArrow (true);
    helpButton.contentInsetX = 4.0f;
    helpButton.contentInsetY = 4.0f;
    if (auto icon = juce::Drawable::createFromImageData (BinaryData::help_icon_svg, BinaryData::help_icon_svgSize))
        helpButton.setIcon (icon.get(), 0);
    addAndMakeVisible (helpButton);

    helpMenu.setLookAndFeel (&popupLookAndFeel);
    helpButton.onClick = [this] { showHelpMenu(); };
}

HelpComponent::~HelpComponent()
{
    settingsTree.removeListener (this);
    // The desktop's animator is shared and outlives the strip, so a fade still running on the
    // field is stopped here.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&tipText, false);
    // The menu only refers to the look-and-feel, which is a member too, so the link is cut before
    // the members go.
    helpMenu.setLookAndFeel (nullptr);
}

void HelpComponent::resized()
{
    // At 480 x 42 the button sits at x = 0, y = 9 and the text starts at 46, 434 px wide. In a
    // strip narrower than the button the column shrinks: at 30 px the button moves to x = -5,
    // losing 5 px on each side, and the text gets no width.
    const int column = juce::jmin (getWidth(), buttonWidth);
    helpButton.setBounds (-((buttonWidth - column) / 2), (getHeight() - buttonHeight) / 2, buttonWidth, buttonHeight);
    const int left = column + juce::jmin (getWidth() - column, gap);
    tipText.setBounds (left, -2, getWidth() - left, getHeight());
}

void HelpComponent::showHelpMenu()
{
    helpMenu.clear();
    // Remembered so that the item does what its wording says, even if the setting changes while
    // the menu is open.
    tipsOnWhenMenuBuilt = (bool) settingsTree.getProperty (SettingsIDs::helpTipsEnabled, tipsDefault);

    helpMenu.addSectionHeader ("Need help with Rumblix?");
    helpMenu.addItem (TextWithLinkPopItem (walkthroughItem, "Watch Rumblix walk-through videos"));
    helpMenu.addItem (TextWithLinkPopItem (tutorialItem, "Watch a bass sound recreated from scratch"));
    helpMenu.addItem (TextWithLinkPopItem (quickTipsItem, "See Rumblix quick tips"));
    helpMenu.addItem (TextWithLinkPopItem (forumItem, "Visit help forum, the ORV team is there daily"));
    helpMenu.addItem (TextWithLinkPopItem (bugItem, "Found a bug? Let us know and we'll fix it"));
    helpMenu.addItem (tipsItem,
                      tipsOnWhenMenuBuilt ? "Don't show me the help tips when I hover"
                                          : "Show me the help tips when I hover",
                      true, false);

    // The menu returns at once and its callback runs later, when the strip may already have been
    // deleted.
    juce::Component::SafePointer<HelpComponent> safeThis (this);
    helpMenu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetComponent (this)
                                .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards),
                            [safeThis] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->helpMenuItemChosen (result);
                            });
}

void HelpComponent::helpMenuItemChosen (int result)
{
    switch (result)
    {
        case walkthroughItem: WebLinks::open (WebLinks::walkthroughVideos); break;
        case tutorialItem:    WebLinks::open (WebLinks::tutorialVideo); break;
        case quickTipsItem:   WebLinks::open (WebLinks::quickTips); break;
        case forumItem:       WebLinks::open (WebLinks::forum); break;
        case bugItem:         WebLinks::open (WebLinks::support); break;
        // The write calls valueTreePropertyChanged, which takes down the text on show when tips go
        // off.
        case tipsItem:        settingsTree.setProperty (SettingsIDs::helpTipsEnabled, !tipsOnWhenMenuBuilt, nullptr); break;
        default:              break;
    }
}

void HelpComponent::showTip (const juce::String& text)
{
    // Empty text leaves the field as it was, so it doesn't clear an earlier tip.
    if (!helpTipsEnabled.get() || text.isEmpty())
        return;

    show (text, false);
}

void HelpComponent::showNote (const juce::String& text)
{
    if (text.isNotEmpty())
        show (text, true);
}

void HelpComponent::show (const juce::String& text, bool asNote)
{
    // A tip that replaces a note clears the flag, and from then on the field follows the tips
    // switch again.
    noteShown = asNote;
    tipText.setText (text, juce::dontSendNotification);
    // Text already visible is just swapped, without a new fade, so moving between controls doesn't
    // make the field blink.
    if (!tipText.isVisible())
    {
        tipText.setAlpha (0.0f);
        juce::Desktop::getInstance().getAnimator().fadeIn (&tipText, fadeMs);
    }
}

void HelpComponent::hideHelpTip (HelpComponent* strip)
{
    if (strip == nullptr || (!strip->helpTipsEnabled.get() && !strip->noteShown))
        return;

    strip->noteShown = false;

    // fadeOut hides the field itself at once and fades a picture of it, so a show during the fade
    // finds it hidden and fades it in again.
    juce::Desktop::getInstance().getAnimator().fadeOut (&strip->tipText, fadeMs);
}

void HelpComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears about other properties and about child trees, so both are checked.
    if (tree != settingsTree || property != SettingsIDs::helpTipsEnabled)
        return;

    // A tip on show goes with the tips; the cached value may not have caught up yet.
    if (!(bool) tree.getProperty (property, tipsDefault))
    {
        juce::Desktop::getInstance().getAnimator().cancelAnimation (&tipText, false);
        tipText.setVisible (false);
    }
}
