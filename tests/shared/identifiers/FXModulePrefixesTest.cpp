/*
 * Pins the effect type prefixes and the pedal tables, whose order matters because entries are
 * matched by index. For the pedal models and impulse responses it also looks up the resource in
 * BinaryData, so a name without embedded data fails.
 */
#include "shared/identifiers/FXModulePrefixes.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

TEST (FXModulePrefixes, ListsTheSevenEffectTypesInOrderWithoutTheBypass)
{
    // StringArray equality compares order as well as content, so swapping two entries fails too.
    const juce::StringArray expected{"fx1-fx0-TubeDistortion", "fx1-fx0-TapeDrive",  "fx1-fx0-Waveshaper",
                                     "fx1-fx0-Crusher",        "fx1-fx0-Compressor", "fx1-fx0-Noise",
                                     "fx1-fx0-Pedals"};
    EXPECT_EQ (FXModulePrefixes, expected);
    EXPECT_FALSE (FXModulePrefixes.contains ("fx1-fx0-Bypass"));
}

TEST (FXModulePrefixes, PedalModelTablesPairNamesWithEmbeddedModels)
{
    // The resource name comes first, then the shown name; row i must match index i of both tables.
    const std::pair<const char*, const char*> models[] = {
        {"Crunch_Lo_json", "Crunch Lo"}, {"Crunch_Hi_json", "Crunch Hi"},     {"Grit_json", "Grit"},
        {"Modern_json", "Modern"},       {"Stack_Clean_json", "Stack Clean"}, {"Stack_OD_json", "Stack OD"},
        {"Nasty_json", "Nasty"},         {"Bass_Grind_json", "Bass Grind"},   {"Tape_Sat_json", "Tape Sat"},
        {"Combo_json", "Combo"},
    };

    // Asserted before the loop, which reads exactly ten entries of each table.
    ASSERT_EQ (PedalModelResources.size(), 10);
    ASSERT_EQ (PedalModelNames.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (PedalModelResources[i], models[i].first);
        EXPECT_EQ (PedalModelNames[i], models[i].second);

        // getNamedResource returns null for an unknown name and otherwise writes the byte count
        // here.
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (PedalModelResources[i].toRawUTF8(), size), nullptr);
        EXPECT_GT (size, 0);
    }
}

TEST (FXModulePrefixes, ImpulseResponseNamesFormTheirResourceNames)
{
    const std::pair<const char*, const char*> impulses[] = {
        {"Warm Drive", "Warm_Drive_wav"},
        {"Bass Cab", "Bass_Cab_wav"},
        {"Jazz Clean", "Jazz_Clean_wav"},
    };

    ASSERT_EQ (PedalIRNames.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (PedalIRNames[i], impulses[i].first);

        // Blanks become underscores and the suffix is added: "Warm Drive" gives "Warm_Drive_wav".
        const auto resourceName = PedalIRNames[i].replace (" ", "_") + "_wav";
        EXPECT_EQ (resourceName, impulses[i].second);

        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (resourceName.toRawUTF8(), size), nullptr);
        EXPECT_GT (size, 0);
    }
}
