/*
 * Expands a catalogue id into a full descriptor by splitting the range 0 to 58 into three runs:
 * voice modules, effect modules, then master and settings. Each run reads a constant table or
 * computes the slot from the id, and the identifier is assembled last from the fields filled in
 * before. Parameter and port names are then built on that identifier. The order of table rows
 * therefore decides which id, and so which identifier, a module gets.
 */
#include "ModuleInfo.h"

namespace
{
struct SlotType
{
    const char* typeName;
    const char* displayName;
};

// The nine module types of every effect slot, in their catalogue order.
constexpr SlotType slotTypes[] = {
    { "TubeDistortion", "Distortion" },
    { "TapeDrive", "Tape" },
    { "Crusher", "Crusher" },
    { "Compressor", "Compressor" },
    { "Waveshaper", "Waveshaper" },
    { "Noise", "Noise" },
    { "Pedals", "Pedals" },
    { "Bypass", "Bypass" },
    { "SlotNode", "Slot Node" },
};

// One row per voice module. The row's position is both its catalogue id and its indexInGroup, so
// inserting or moving a row renumbers those after it and shifts the bounds tested in the
// constructor.
struct VoiceEntry
{
    const char* typeName;
    int instance;
    const char* displayName;
    bool modSource;
};

constexpr VoiceEntry voiceEntries[] = {
    { "KeyFollow", 1, "Keys", true },
    { "ADSR", 1, "ADSR", true },
    { "ADSR", 2, "ADSR", true },
    { "ADSR", 3, "ADSR", true },
    { "ADSR", 4, "ADSR", true },
    { "ARRamp", 1, "ARRamp", false },
    { "LFO", 1, "LFO", true },
    { "SineOsc", 1, "Sine", false },
    { "TectraOscillator", 1, "Tectra", false },
    { "AnalogOscillator", 1, "Synth", false },
    { "Sampler", 1, "Sampler", false },
    { "Limiter", 2, "Limiter", false },
    { "Eq", 1, "EQ", false },
    { "Mixer", 1, "Mixer", false },
    { "AnalogFilter", 1, "Filter", false },
    { "VCA", 1, "VCA", false },
};

struct FixedEntry
{
    const char* levelName;
    int levelIndex;
    const char* groupName;
    int groupIndex;
    int indexInGroup;
    const char* typeName;
    const char* displayName;
};

// Ids 54 to 58.
constexpr FixedEntry masterAndSettingsEntries[] = {
    { "master", 2, "master", 0, 0, "MasterEQ", "EQ" },
    { "master", 2, "master", 0, 1, "Limiter", "Limiter" },
    { "master", 2, "master", 0, 2, "Output", "Output" },
    { "master", 2, "livevalues", 1, 0, "LiveValues", " " },
    { "settings", 3, "settings", 0, 0, "Synth", "Settings" },
};
} // namespace

ModuleInfo::ModuleInfo (int id)
{
    // Leaving here keeps the default member values: moduleId stays empty, so isValid returns false
    // and the indices stay -1.
    if (id < 0 || id >= numCatalogueEntries)
        return;

    catalogueId = id;
    instanceNumber = 1;
    category = "generic";

    // The table has 16 rows for ids 0 to 15. Id 4 reads the row for the fourth envelope and
    // becomes "synth0-voice0-ADSR4".
    if (id <= 15)
    {
        const auto& e = voiceEntries[id];
        levelName = "synth";
        levelIndex = 0;
        groupName = "voice";
        groupIndex = 0;
        indexInGroup = id;
        typeName = e.typeName;
        instanceNumber = e.instance;
        displayName = e.displayName;
        perVoice = true;
        category = e.modSource ? "mod" : "generic";
    }
    else if (id <= 53)
    {
        levelName = "fx";
        levelIndex = 1;
        groupName = "fx";
        groupIndex = 0;
        indexInGroup = id - 16;

        if (id == 16)
        {
            typeName = "Upsample";
            displayName = "Upsample";
        }
        else if (id == 53)
        {
            typeName = "Downsample";
            displayName = "Downsample";
        }
        else
        {
            // Ids 17 to 52 are four slots of nine types each. Id 30 gives offset 13: the remainder
            // 4 selects Waveshaper and 13 / 9 + 1 makes it instance 2, so the identifier is
            // "fx1-fx0-Waveshaper2".
            const int offset = id - 17;
            const auto& t = slotTypes[offset % 9];
            typeName = t.typeName;
            displayName = t.displayName;
            instanceNumber = offset / 9 + 1;
        }
    }
    else
    {
        const auto& e = masterAndSettingsEntries[id - 54];
        levelName = e.levelName;
        levelIndex = e.levelIndex;
        groupName = e.groupName;
        groupIndex = e.groupIndex;
        indexInGroup = e.indexInGroup;
        typeName = e.typeName;
        displayName = e.displayName;
    }

    // Must come after all branches, since it reads the names, indices and instance number they
    // set. Id 57 gives "master2-livevalues1-LiveValues1".
    moduleId = levelName + juce::String (levelIndex) + "-" + groupName + juce::String (groupIndex) + "-"
             + typeName + juce::String (instanceNumber);
}

juce::String ModuleInfo::getParamID (const juce::String& name) const
{
    // Only per-voice modules drop their group index. A module outside the voices keeps it, as
    // group 1 of the live values shows.
    return (perVoice ? getSharedModuleID() : moduleId) + "-" + name;
}

juce::String ModuleInfo::getSharedModuleID() const
{
    // The literal "0" replaces groupIndex, so a descriptor whose groupIndex was set to 3 still
    // yields "synth0-voice0-ADSR1" here.
    return levelName + juce::String (levelIndex) + "-" + groupName + "0" + "-" + typeName + juce::String (instanceNumber);
}
