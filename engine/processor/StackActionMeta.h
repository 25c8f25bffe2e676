#pragma once

#include <juce_core/juce_core.h>

/** What kind of edit a proposed effect chain is: 0 add, 1 remove, 2 reorder,
    3 replace, 4 initial fill (a restored state), with the modules concerned. */
struct StackActionMeta
{
    enum Action
    {
        add = 0,
        remove = 1,
        reorder = 2,
        replace = 3,
        initialFill = 4
    };

    int action = add;
    juce::String targetId;
    juce::String replacementId;
};
