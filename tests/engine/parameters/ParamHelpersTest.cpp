/*
 * Checks the helpers that cut and rebuild parameter IDs made of dash-separated segments: level,
 * group, module and parameter, in that order. They work on the text alone, so short, empty or
 * overlong IDs also have a defined result, and these cases are pinned here next to the normal
 * ones.
 */
#include "engine/parameters/ParamHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct WildcardCase
{
    const char* identifier;
    juce::StringArray parts;
    const char* expected;
};
} // namespace

TEST (ParamHelpers, MakeWildcardIDRewritesTheNamedSegments)
{
    // A named segment has its trailing digits replaced by an asterisk, so "12" becomes a bare
    // asterisk, and naming it twice adds no second one. A named segment the ID lacks is appended
    // as an asterisk. Names match case-sensitively, so "Group" changes nothing.
    const WildcardCase cases[] = {
        { "synth0-voice0-ADSR1-attack", { "group" }, "synth0-voice*-ADSR1-attack" },
        { "synth0-voice0-ADSR3-attack", { "level", "group", "module" }, "synth*-voice*-ADSR*-attack" },
        { "settings3-settings0-Synth1-voicing", { "level", "group", "module" }, "settings*-settings*-Synth*-voicing" },
        { "synth0-voice*-ADSR1-attack", { "group" }, "synth0-voice*-ADSR1-attack" },
        { "synth0-voice0-ADSR1-attack", { "group", "group" }, "synth0-voice*-ADSR1-attack" },
        { "synth0-12-ADSR1", { "group" }, "synth0-*-ADSR1" },
        { "synth0-voice0", { "module" }, "synth0-voice0-*" },
        { "synth0", { "group" }, "synth0-*" },
        { "synth0-voice0-ADSR1-attack", { "Group", "port" }, "synth0-voice0-ADSR1-attack" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParamHelpers::makeWildcardID (c.identifier, c.parts), c.expected) << c.identifier;
}

TEST (ParamHelpers, ModInputIDFillsTheVoiceAndAppendsModIn)
{
    EXPECT_EQ (ParamHelpers::getModInputID ("synth0-voice*-AnalogFilter1-cutoff", "0"),
               "synth0-voice0-AnalogFilter1-cutoffModIn");
    EXPECT_EQ (ParamHelpers::getModInputID ("synth0-voice0-Mixer1-volCh0", "0"), "synth0-voice0-Mixer1-volCh0ModIn");
    EXPECT_EQ (ParamHelpers::getModInputID ("a-b", "0"), "a-b-ModIn");
}

TEST (ParamHelpers, ModuleAndShortIDsCutTheRightSegments)
{
    EXPECT_EQ (ParamHelpers::getModuleID ("synth0-voice0-Mixer1-volCh0ModIn"), "synth0-voice0-Mixer1");
    // The result has two dashes even when segments are missing, hence "--" for an empty ID.
    EXPECT_EQ (ParamHelpers::getModuleID ("synth0"), "synth0--");
    EXPECT_EQ (ParamHelpers::getModuleID (""), "--");
    EXPECT_EQ (ParamHelpers::getShortParamID ("synth0-voice0-ADSR1-attack-extra"), "attack");
    EXPECT_EQ (ParamHelpers::getShortParamID ("synth0-voice0-ADSR1"), "");
    // The empty segment between the two dashes still counts, so the fourth one is the empty text
    // at the end, not "ADSR1".
    EXPECT_EQ (ParamHelpers::getShortParamID ("synth0--ADSR1-"), "");
}

TEST (ParamHelpers, ShortDisplayNamesAreCaseSensitive)
{
    EXPECT_EQ (ParamHelpers::getShortDisplayName ("pitch"), "Tune");
    // A name without an entry, here because of its capital letter, comes back unchanged.
    EXPECT_EQ (ParamHelpers::getShortDisplayName ("Pitch"), "Pitch");
    EXPECT_EQ (ParamHelpers::getShortDisplayName ("drywetCh1"), "Sampler Mix");
    EXPECT_EQ (ParamHelpers::getShortDisplayName ("noise"), "Hiss");
}
