#pragma once

#include "engine/graph/NodeManager.h"

#include <map>

/** One modulation output of the voice (an envelope, the LFO or the keyboard) and
    the routings made from it, keyed by the target's modulation input in its
    voice-wildcard form ("synth0-voice*-AnalogFilter1-cutoffModIn"). */
struct ModulationSource
{
    juce::String displayName;
    juce::String moduleId;
    juce::String portName;
    std::multimap<juce::String, NodeManager::ConnectionRecord> connections;
};
