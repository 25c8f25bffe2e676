#pragma once

#include <juce_core/juce_core.h>

/** Identifiers shared by several trees: "uuid", the unique-id property of presets
    and of the sampler's sample record.

    Namespace-scope constants built during static initialisation and never changed;
    readable from any thread.
*/
namespace CommonIDs
{
const juce::Identifier uuid{"uuid"};
}
