#pragma once

#include <juce_core/juce_core.h>

class ModuleInfo;

namespace FXControls
{
/** The identifier of an effect parameter: the module's shared identifier, "-" and
    the parameter's suffix ("fx0-slot0-Reverb1-mix", say). Any thread. */
juce::String makeParamID (const ModuleInfo& module, const juce::String& suffix);
} // namespace FXControls
