/*
 * Runs a table of host names through getParamDisplayName: the text between the first bar and the
 * next is trimmed and returned, a name without a bar gives an empty string, and an empty name
 * gives N/A.
 */
#include "ui/foundation/ParamDisplayName.h"

#include <gtest/gtest.h>

TEST (ParamDisplayName, ShortNameIsTheTrimmedSecondPartOfTheHostName)
{
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {
        { "Synth: AnalogFilter-1 | Cutoff", "Cutoff" },
        { "Group|  Fine Tune  ", "Fine Tune" },
        { "A | Rate | extra", "Rate" },
        { "No separator", "" },
        { "", "N/A" },
    };

    for (auto& c : cases)
        EXPECT_EQ (guihelpers::getParamDisplayName (c.name), juce::String (c.shown)) << c.name;
}
