#pragma once

#include "ui/foundation/ORVPopupHelpLNF.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The help strip near the bottom-left of the main window (480 x 42 pixels): a help
    button with a menu of web links and the switch for the hover tips, and the text
    field that shows the help text of the control under the mouse. The tips follow
    "helpTipsEnabled" of the global settings tree (on when the property is missing);
    switching them off hides a tip on show.

    Message thread only.
*/
class HelpComponent : public juce::Component,
                      private juce::ValueTree::Listener
{
public:
    /** Menu item ids; 5 switches the tips. */
    enum MenuItem
    {
        walkthroughItem = 1,
        tutorialItem = 2,
        forumItem = 3,
        bugItem = 4,
        tipsItem = 5,
        quickTipsItem = 6
    };

    explicit HelpComponent (RumblixAudioProcessorEditor& editor);
    ~HelpComponent() override;

    void resized() override;

    /** Fills helpMenu and opens it above the strip. */
    void showHelpMenu();
    /** Acts on a menu result (0: dismissed, nothing happens). */
    void helpMenuItemChosen (int result);

    /** Shows the text in the tip field, fading it in when hidden; nothing while tips
        are off. */
    void showTip (const juce::String& text);
    /** Shows the text as showTip does, also while tips are off: why a gesture was
        refused is never a tip the user turned off. */
    void showNote (const juce::String& text);
    /** Fades the tip of the strip out; nothing for a null strip, or while tips are off
        and no note is shown. */
    static void hideHelpTip (HelpComponent* strip);

    RumblixAudioProcessorEditor& editor;
    orv::RoundedButton helpButton;
    juce::TextEditor tipText;
    ORVPopupHelpLNF popupLookAndFeel;
    juce::PopupMenu helpMenu;
    juce::CachedValue<bool> helpTipsEnabled;
    bool noteShown = false;

private:
    void show (const juce::String& text, bool asNote);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree settingsTree;
    /** Whether the tips were on when the menu was last built (item 5 flips that). */
    bool tipsOnWhenMenuBuilt = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpComponent)
};
