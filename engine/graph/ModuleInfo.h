#pragma once

#include <juce_core/juce_core.h>

/** Descriptor of one module instance of the fixed catalogue (ids 0 to 58).

    Holds where the instance stands in the audio graph (level, group, position),
    its type and instance number, the names shown to the user and the host, and
    its identifier ("synth0-voice0-ADSR1"). A plain value: copied freely, safe to
    read from any thread.
*/
class ModuleInfo
{
public:
    static constexpr int numCatalogueEntries = 59;

    ModuleInfo() = default;
    /** Descriptor of a catalogue entry; an id outside 0..58 leaves every text empty. */
    explicit ModuleInfo (int catalogueId);
    virtual ~ModuleInfo() = default;

    ModuleInfo (const ModuleInfo&) = default;
    ModuleInfo& operator= (const ModuleInfo&) = default;

    /** Identifier of a parameter or port of this module. Per-voice modules always
        name voice group 0, since every voice shares one parameter set. */
    juce::String getParamID (const juce::String& name) const;

    /** The module identifier with the group index written as "0". */
    juce::String getSharedModuleID() const;

    /** True when the descriptor names a catalogue entry. */
    bool isValid() const noexcept { return moduleId.isNotEmpty(); }

    int levelIndex = -1;
    int groupIndex = -1;
    int indexInGroup = -1;
    int catalogueId = -1;
    int instanceNumber = 0;
    juce::String levelName;
    juce::String groupName;
    juce::String typeName;
    juce::String displayName;
    juce::String moduleId;
    bool perVoice = false;
    juce::String category;
};
