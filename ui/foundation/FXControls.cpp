#include "FXControls.h"

#include "engine/graph/ModuleInfo.h"

namespace FXControls
{
juce::String makeParamID (const ModuleInfo& module, const juce::String& suffix)
{
    return module.getSharedModuleID() + "-" + suffix;
}
} // namespace FXControls
