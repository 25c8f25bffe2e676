/*
 * Pins down the module catalogue, in which an integer id selects a descriptor with names,
 * positions and category. Ids run from 0 to 58: 0 to 15 are per-voice modules, 16 to 53 the
 * effects chain, and the rest master, live values and settings. The module identifiers are joined
 * from the descriptor's fields, and parameter identifiers are derived from them, so changing an
 * entry changes the identifiers other code looks up.
 */
#include "engine/graph/ModuleInfo.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Expected values are written out by hand rather than computed, so a shifted catalogue entry
// cannot shift its expectation along with it.
struct CatalogueRow
{
    int id;
    const char* moduleId;
    const char* displayName;
    int indexInGroup;
    int groupIndex;
    const char* category;
};

// A sample of every block of the catalogue, its corners included.
const CatalogueRow catalogueRows[] = {
    { 0, "synth0-voice0-KeyFollow1", "Keys", 0, 0, "mod" },
    { 1, "synth0-voice0-ADSR1", "ADSR", 1, 0, "mod" },
    { 4, "synth0-voice0-ADSR4", "ADSR", 4, 0, "mod" },
    { 5, "synth0-voice0-ARRamp1", "ARRamp", 5, 0, "generic" },
    { 6, "synth0-voice0-LFO1", "LFO", 6, 0, "mod" },
    { 8, "synth0-voice0-TectraOscillator1", "Tectra", 8, 0, "generic" },
    { 9, "synth0-voice0-AnalogOscillator1", "Synth", 9, 0, "generic" },
    { 11, "synth0-voice0-Limiter2", "Limiter", 11, 0, "generic" },
    { 15, "synth0-voice0-VCA1", "VCA", 15, 0, "generic" },
    { 16, "fx1-fx0-Upsample1", "Upsample", 0, 0, "generic" },
    { 17, "fx1-fx0-TubeDistortion1", "Distortion", 1, 0, "generic" },
    { 25, "fx1-fx0-SlotNode1", "Slot Node", 9, 0, "generic" },
    { 34, "fx1-fx0-SlotNode2", "Slot Node", 18, 0, "generic" },
    { 41, "fx1-fx0-Pedals3", "Pedals", 25, 0, "generic" },
    { 51, "fx1-fx0-Bypass4", "Bypass", 35, 0, "generic" },
    { 52, "fx1-fx0-SlotNode4", "Slot Node", 36, 0, "generic" },
    { 53, "fx1-fx0-Downsample1", "Downsample", 37, 0, "generic" },
    { 54, "master2-master0-MasterEQ1", "EQ", 0, 0, "generic" },
    { 55, "master2-master0-Limiter1", "Limiter", 1, 0, "generic" },
    { 56, "master2-master0-Output1", "Output", 2, 0, "generic" },
    { 57, "master2-livevalues1-LiveValues1", " ", 0, 1, "generic" },
    { 58, "settings3-settings0-Synth1", "Settings", 0, 0, "generic" },
};
} // namespace

TEST (ModuleInfo, CatalogueEntriesMatchTheirRows)
{
    for (const auto& row : catalogueRows)
    {
        SCOPED_TRACE (row.id);
        const ModuleInfo info (row.id);
        EXPECT_EQ (info.catalogueId, row.id);
        EXPECT_EQ (info.moduleId, row.moduleId);
        EXPECT_EQ (info.displayName, row.displayName);
        EXPECT_EQ (info.indexInGroup, row.indexInGroup);
        EXPECT_EQ (info.groupIndex, row.groupIndex);
        EXPECT_EQ (info.category, row.category);
        // Ids up to 15 are the synth0-voice0 entries; only they are repeated per voice.
        EXPECT_EQ (info.perVoice, row.id <= 15);
    }
}

TEST (ModuleInfo, EveryIdentifierIsUniqueAndBuiltFromItsFields)
{
    std::set<juce::String> seen;
    for (int id = 0; id < ModuleInfo::numCatalogueEntries; ++id)
    {
        const ModuleInfo info (id);
        SCOPED_TRACE (info.moduleId);
        EXPECT_TRUE (seen.insert (info.moduleId).second);
        // For id 34 the parts are fx, 1, fx, 0, SlotNode and 2, which join to fx1-fx0-SlotNode2.
        EXPECT_EQ (info.moduleId, info.levelName + juce::String (info.levelIndex) + "-" + info.groupName
                                      + juce::String (info.groupIndex) + "-" + info.typeName
                                      + juce::String (info.instanceNumber));
    }
    // The loop bound comes from the catalogue itself; the literal makes any added or removed entry
    // fail here.
    EXPECT_EQ (seen.size(), 59u);
}

TEST (ModuleInfo, EffectSlotsNumberTheirInstancesBySlot)
{
    const char* types[] = { "TubeDistortion", "TapeDrive", "Crusher", "Compressor", "Waveshaper",
                            "Noise", "Pedals", "Bypass", "SlotNode" };
    for (int slot = 1; slot <= 4; ++slot)
        for (int t = 0; t < 9; ++t)
        {
            // Each slot takes nine consecutive ids from 17 on, in the order of the types above.
            // Slot 3 with Pedals (t = 6) gives 17 + 18 + 6 = 41.
            const ModuleInfo info (17 + 9 * (slot - 1) + t);
            EXPECT_EQ (info.typeName, types[t]);
            EXPECT_EQ (info.instanceNumber, slot);
        }
}

TEST (ModuleInfo, ParameterIdentifiersOfPerVoiceModulesAlwaysNameVoiceZero)
{
    EXPECT_EQ (ModuleInfo (11).getParamID ("threshold"), "synth0-voice0-Limiter2-threshold");
    EXPECT_EQ (ModuleInfo (55).getParamID ("threshold"), "master2-master0-Limiter1-threshold");

    // Turned by hand into the descriptor of voice 1. Its parameter identifier still names voice 0,
    // so all voices share one set of parameters.
    ModuleInfo secondVoice (1);
    secondVoice.groupIndex = 1;
    secondVoice.moduleId = "synth0-voice1-ADSR1";
    EXPECT_EQ (secondVoice.getParamID ("attack"), "synth0-voice0-ADSR1-attack");
    EXPECT_EQ (secondVoice.getSharedModuleID(), "synth0-voice0-ADSR1");

    // An empty parameter name is accepted and leaves the trailing hyphen.
    EXPECT_EQ (ModuleInfo (56).getParamID (""), "master2-master0-Output1-");
}

TEST (ModuleInfo, TypeAndDisplayNamesAreDistinctNamespaces)
{
    // The same word is a type name in one entry and a display name in another, so a lookup must
    // not mix the two fields.
    EXPECT_EQ (ModuleInfo (58).typeName, "Synth");
    EXPECT_EQ (ModuleInfo (9).displayName, "Synth");
    EXPECT_NE (ModuleInfo (9).typeName, "Synth");
}

TEST (ModuleInfo, UnknownIdsGiveAnEmptyDescriptor)
{
    // Covers one below the first id, one past the last and one far outside.
    for (int id : { -1, 59, 1000 })
    {
        const ModuleInfo info (id);
        EXPECT_FALSE (info.isValid());
        EXPECT_TRUE (info.typeName.isEmpty());
        EXPECT_TRUE (info.displayName.isEmpty());
    }
}

TEST (ModuleInfo, CopiesOutliveTheirSource)
{
    ModuleInfo copy;
    {
        auto source = std::make_unique<ModuleInfo> (34);
        copy = *source;
    }
    // The source is already destroyed here, so the copy must not depend on it.
    EXPECT_EQ (copy.moduleId, "fx1-fx0-SlotNode2");
    EXPECT_EQ (copy.indexInGroup, 18);
}
