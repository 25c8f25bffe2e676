#pragma once

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/parameters/ParamLookup.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Owns the processor's parameter tree "PARAMS": the 389 parameters of the layout
    followed by the macro parameters "macroA" and "macroB" (host indices 389, 390).

    Built in the processor's constructor on the message thread and lives as long as
    the processor. getParameter is a lookup by exact identifier for binding at
    construction time, not for the audio path; the parameters it returns are read
    from any thread.
*/
class ParamManager : public ParamLookup
{
public:
    explicit ParamManager (juce::AudioProcessor& processor);
    ~ParamManager() override;

    /** The parameter with exactly this identifier, or null. */
    juce::RangedAudioParameter* getParameter (const juce::String& identifier) const override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }

    MacroAudioParameter& getMacroA() noexcept { return *macroA; }
    MacroAudioParameter& getMacroB() noexcept { return *macroB; }

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createLayoutWithMacros();

    MacroAudioParameter* macroA = nullptr;
    MacroAudioParameter* macroB = nullptr;
    juce::AudioProcessorValueTreeState parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamManager)
};
