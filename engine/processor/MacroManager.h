#pragma once

#include "MessageBroadcaster.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/parameters/XMLProvider.h"

#include <array>
#include <utility>
#include <vector>

class MacroAudioParameter;
class ParamManager;

/** The one place through which macro assignments are made, removed and inspected.

    The mappings live in the two macro parameters ("macroA", "macroB"); the manager
    mirrors them in its "MACROS" tree (one "MACRO_MAPPINGS" child per macro, macroA
    first), which travels with presets, and rebuilds them when that tree is replaced.
    Posts message 30 when mappings change and 31 when a label changes.

    Message thread only.
*/
class MacroManager : public XMLProvider, public XMLProvider::Listener, public orv::MessageBroadcaster
{
public:
    explicit MacroManager (ParamManager& params);
    ~MacroManager() override;

    bool isMappedToMacro (const juce::String& paramID, const juce::String& macroID);
    /** "macroA" or "macroB" when one of them drives the parameter, else empty. */
    juce::String getMacroForParameter (const juce::String& paramID);

    /** Maps the parameter to the macro (moving it from the other macro); the new or
        existing mapping, or null when the macro has sixteen mappings or either
        identifier names nothing. */
    MacroMapping* assignParameterToMacro (const juce::String& paramID, const juce::String& macroID);
    void removeParameterFromMacro (const juce::String& paramID, const juce::String& macroID);
    /** Both macros' mappings as they are now (macro A first), for moveMappings. */
    std::array<std::vector<MacroMapping>, 2> copyMappings() const;
    /** Moves the mappings of parameters to other parameters (first -> second), each
        keeping its macro, its place in that macro's list, its range, inversion and
        takeover state as `before` holds them; a mapping of a parameter that only
        receives one goes. */
    void moveMappings (const std::vector<std::pair<juce::String, juce::String>>& moves,
                       const std::array<std::vector<MacroMapping>, 2>& before);
    void setMacroLabel (const juce::String& macroID, const juce::String& label);
    void setMappingInverse (MacroMapping& mapping, bool inverse);
    int getNumMappings (const juce::String& macroID);
    /** Macro A and macro B, in that order (null where the parameter is missing). */
    std::array<MacroAudioParameter*, 2> getMacros() const noexcept { return { macroA, macroB }; }

    void stateChanged (const juce::ValueTree& newState) override;

private:
    MacroAudioParameter* findMacro (const juce::String& macroID) const;
    void updateState();
    void post (int messageId);

    ParamManager& params;
    MacroAudioParameter* macroA = nullptr;
    MacroAudioParameter* macroB = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroManager)
};
