#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vtutil
{
/** A tree listener for classes that only react to property changes: every other
    callback is empty. Called on the thread that changes the tree (the message thread). */
class ValueTreePropertyChangeListener : public juce::ValueTree::Listener
{
public:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override = 0;

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}
};
} // namespace vtutil
