/*
 * Tracks the stored page and the order of open dialogs, leaving the actual showing and hiding to
 * the subclass. A change of the page property arrives in valueTreePropertyChanged, which uses
 * previousPanel to know what to hide. Dialogs go through the stack methods and leave the page
 * alone.
 */
#include "PanelManager.h"

#include "shared/identifiers/SettingsIDs.h"

#include <algorithm>

PanelManager::PanelManager (juce::ValueTree tree) : settingsTree (tree)
{
    openPanel.referTo (settingsTree, SettingsIDs::openPanel, nullptr, guidefs::synthPanel);
    settingsTree.addListener (this);
    previousPanel = openPanel.get();
}

PanelManager::~PanelManager()
{
    settingsTree.removeListener (this);
}

bool PanelManager::isOnDialogStack (const juce::Component* dialog) const noexcept
{
    return std::find (dialogStack.begin(), dialogStack.end(), dialog) != dialogStack.end();
}

void PanelManager::showDialog (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;

    dialogStack.erase (std::remove (dialogStack.begin(), dialogStack.end(), dialog), dialogStack.end());
    dialog->toFront (true);
    dialogStack.push_back (dialog);
    showComponent (dialog);
}

void PanelManager::popDialog()
{
    if (dialogStack.empty())
        return;

    auto* top = dialogStack.back();
    // Taken off before hiding, so hideComponent already sees the shorter stack.
    dialogStack.pop_back();
    hideComponent (top);
}

void PanelManager::removeDialog (juce::Component* dialog)
{
    if (dialog == nullptr || !isOnDialogStack (dialog))
        return;

    dialogStack.erase (std::remove (dialogStack.begin(), dialogStack.end(), dialog), dialogStack.end());
    hideComponent (dialog);
}

void PanelManager::hideAllDialogs()
{
    while (!dialogStack.empty())
        popDialog();
}

void PanelManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != settingsTree || property != SettingsIDs::openPanel)
        return;

    // The cached value is itself a listener on the tree and may not have been notified yet, so it
    // is refreshed before it is read.
    openPanel.forceUpdateOfCachedValue();
    const auto current = openPanel.get();

    showComponent (getComponentForPanel (current));
    if (current != previousPanel)
        hideComponent (getComponentForPanel (previousPanel));

    if (onPanelChanged)
        onPanelChanged (current, previousPanel);
    // Updated last, because the hiding and the callback above still need the old page.
    previousPanel = current;
}
