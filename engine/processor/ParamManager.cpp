/*
 * Builds the parameter tree with the two macros added last, and looks parameters up in it.
 */
#include "ParamManager.h"

#include "engine/parameters/ParameterLayout.h"

// createLayoutWithMacros sets macroA and macroB during this initialiser, so they must stay
// declared before parameters; declared after it, they would be reset to null.
ParamManager::ParamManager (juce::AudioProcessor& processor)
    : parameters (processor, nullptr, "PARAMS", createLayoutWithMacros())
{
}

ParamManager::~ParamManager() = default;

juce::AudioProcessorValueTreeState::ParameterLayout ParamManager::createLayoutWithMacros()
{
    auto layout = createParameterLayout();

    auto a = std::make_unique<MacroAudioParameter> ("macroA", "macroA");
    auto b = std::make_unique<MacroAudioParameter> ("macroB", "macroB");
    // Taken before the moves below, which empty both pointers.
    macroA = a.get();
    macroB = b.get();
    layout.add (std::move (a), std::move (b));
    return layout;
}

juce::RangedAudioParameter* ParamManager::getParameter (const juce::String& identifier) const
{
    return parameters.getParameter (identifier);
}
