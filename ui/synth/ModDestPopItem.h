#pragma once

#include "ui/foundation/CustomPopItem.h"

/** One parameter a modulation output can feed, as the destination menu offers it:
    the entry text, the parameter's identifier, its module's display name, and the
    connection identifier when the output feeds it now (empty otherwise). */
struct ModulationDestination
{
    juce::String text;
    juce::String currentTarget;
    juce::String parameterId;
    juce::String moduleDisplayName;
};

/** A destination menu row that carries its destination; drawn as a plain row (no
    secondary text). The menu builder sets its id, tick and action. Message thread. */
class ModDestPopItem : public CustomPopItem
{
public:
    explicit ModDestPopItem (const ModulationDestination& d) : CustomPopItem (d.text), destination (d) {}

    juce::String getExtraText() const override { return {}; }

    ModulationDestination destination;
};
