#pragma once

#include "ui/main/PanelID.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The main window's page state and dialog stack.

    The page is "openPanel" of the global settings tree: every change of it (whoever
    writes it) shows the new page, hides the previous one and calls onPanelChanged.
    Dialogs are shown on a stack, topmost last; a dialog is on the stack at most once
    (showing it again brings it to the top). The stack does not own its dialogs.

    Message thread only; page changes run synchronously inside the tree's notification.
*/
class PanelManager : private juce::ValueTree::Listener
{
public:
    explicit PanelManager (juce::ValueTree settingsTree);
    ~PanelManager() override;

    /** Brings the dialog to the front with focus, puts it on top of the stack (taking
        it from lower down when it is there already) and shows it; null does nothing. */
    void showDialog (juce::Component* dialog);
    /** Hides the topmost dialog and takes it off the stack; nothing when empty. */
    void popDialog();
    /** Hides the dialog and takes it off the stack; nothing when it is not there. */
    void removeDialog (juce::Component* dialog);
    /** Pops until the stack is empty, topmost first. */
    void hideAllDialogs();

    const std::vector<juce::Component*>& getDialogStack() const noexcept { return dialogStack; }
    bool isOnDialogStack (const juce::Component* dialog) const noexcept;

    guidefs::PanelID getOpenPanel() const { return openPanel.get(); }
    guidefs::PanelID getPreviousPanel() const noexcept { return previousPanel; }

    virtual void showComponent (juce::Component* component) = 0;
    virtual void hideComponent (juce::Component* component) = 0;
    virtual juce::Component* getComponentForPanel (guidefs::PanelID panel) = 0;

    /** (new page, previous page), after the pages were shown and hidden. */
    std::function<void (guidefs::PanelID, guidefs::PanelID)> onPanelChanged;

protected:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    std::vector<juce::Component*> dialogStack;
    juce::ValueTree settingsTree;
    juce::CachedValue<guidefs::PanelID> openPanel;
    guidefs::PanelID previousPanel = guidefs::synthPanel;

private:
    JUCE_DECLARE_NON_COPYABLE (PanelManager)
};
