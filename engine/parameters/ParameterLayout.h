#pragma once

#include "engine/graph/ModuleInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The complete, ordered set of host parameters of the instrument.

    createParameterLayout walks the module catalogue (ids 0 to 58) and appends each
    module's parameters in a fixed order: 389 parameters, host index = position.
    The parameter manager then appends "macroA" and "macroB". Identifiers come from
    ModuleInfo::getParamID ("synth0-voice0-ADSR1-attack"), host names from
    makeParameterName ("synth: ADSR-1 | Attack").

    Called once on the thread that constructs the processor; keeps no state.
*/
using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

ParameterLayout createParameterLayout();

/** "level: Display-instance | parameterName", e.g. "master: Limiter-1 | Thres". */
juce::String makeParameterName (const ModuleInfo& info, const juce::String& parameterName);

// One adder per module type; each appends one instance's parameters in table order.
void addKeyFollowParameters (ParameterLayout& layout, const ModuleInfo& info);
void addADSRParameters (ParameterLayout& layout, const ModuleInfo& info);
void addLFOParameters (ParameterLayout& layout, const ModuleInfo& info);
void addSineOscParameters (ParameterLayout& layout, const ModuleInfo& info);
void addTectraOscillatorParameters (ParameterLayout& layout, const ModuleInfo& info);
void addAnalogOscillatorParameters (ParameterLayout& layout, const ModuleInfo& info);
void addSamplerParameters (ParameterLayout& layout, const ModuleInfo& info);
void addLimiterParameters (ParameterLayout& layout, const ModuleInfo& info);
void addEqParameters (ParameterLayout& layout, const ModuleInfo& info);
void addMixerParameters (ParameterLayout& layout, const ModuleInfo& info);
void addAnalogFilterParameters (ParameterLayout& layout, const ModuleInfo& info);
void addVCAParameters (ParameterLayout& layout, const ModuleInfo& info);
void addTubeDistortionParameters (ParameterLayout& layout, const ModuleInfo& info);
void addTapeDriveParameters (ParameterLayout& layout, const ModuleInfo& info);
void addCrusherParameters (ParameterLayout& layout, const ModuleInfo& info);
void addCompressorParameters (ParameterLayout& layout, const ModuleInfo& info);
void addWaveshaperParameters (ParameterLayout& layout, const ModuleInfo& info);
void addNoiseParameters (ParameterLayout& layout, const ModuleInfo& info);
void addPedalsParameters (ParameterLayout& layout, const ModuleInfo& info);
void addBypassParameters (ParameterLayout& layout, const ModuleInfo& info);
void addMasterEQParameters (ParameterLayout& layout, const ModuleInfo& info);
void addOutputParameters (ParameterLayout& layout, const ModuleInfo& info);
void addSettingsParameters (ParameterLayout& layout, const ModuleInfo& info);
