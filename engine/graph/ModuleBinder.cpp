#include "ModuleBinder.h"

#include "AudioGraph.h"
#include "Node.h"
#include "NodeManager.h"
#include "engine/parameters/ParamLookup.h"

#include <iostream>

ModuleBinder::ModuleBinder (ModuleBase& m, ParamLookup* p, NodeManager& n) : module (m), params (p), nodes (n)
{
}

namespace
{
// Stand-ins for parameters the tables did not provide: a neutral default, no texts,
// never registered with the host or the modulation menus.
std::unique_ptr<orv::FloatParam> makeStandIn (orv::FloatParam*, const juce::String& id, const ModuleInfo& info)
{
    return std::make_unique<orv::FloatParam> (id, id, juce::NormalisableRange<float> (0.0f, 1.0f), 1, 0.0f, juce::String(),
                                              juce::AudioProcessorParameter::genericParameter, nullptr, nullptr, info,
                                              false, false, "NonModParam");
}

std::unique_ptr<orv::ChoiceParam> makeStandIn (orv::ChoiceParam*, const juce::String& id, const ModuleInfo&)
{
    // The list holds one choice, so index 0 is the only valid value and a module that switches on
    // it takes its first case.
    return std::make_unique<orv::ChoiceParam> (id, id, juce::StringArray { "-" }, 1, 0, juce::String());
}

std::unique_ptr<orv::BoolParam> makeStandIn (orv::BoolParam*, const juce::String& id, const ModuleInfo&)
{
    return std::make_unique<orv::BoolParam> (id, id, 1, false);
}

std::unique_ptr<orv::IntParam> makeStandIn (orv::IntParam*, const juce::String& id, const ModuleInfo& info)
{
    return std::make_unique<orv::IntParam> (id, id, 0, 1, 0, juce::String(), nullptr, nullptr, info, false, false,
                                            "NonModParam");
}
} // namespace

template <typename ParamType>
ParamType* ModuleBinder::bind (const char* name)
{
    const auto identifier = module.getInfo().getParamID (name);
    auto* param = params != nullptr ? dynamic_cast<ParamType*> (params->getParameter (identifier)) : nullptr;
    // The null pointer argument is a tag: its type selects the makeStandIn overload and its value
    // is not read. The cast back from the base pointer is valid because the object was made as a
    // ParamType in this same expression.
    if (param == nullptr)
        return static_cast<ParamType*> (
            module.keepStandInParam (makeStandIn (static_cast<ParamType*> (nullptr), identifier, module.getInfo())));

    module.addBoundParam (param);
    return param;
}

orv::FloatParam* ModuleBinder::floatParam (const char* name) { return bind<orv::FloatParam> (name); }
orv::ChoiceParam* ModuleBinder::choiceParam (const char* name) { return bind<orv::ChoiceParam> (name); }
orv::BoolParam* ModuleBinder::boolParam (const char* name) { return bind<orv::BoolParam> (name); }
orv::IntParam* ModuleBinder::intParam (const char* name) { return bind<orv::IntParam> (name); }

std::vector<orv::AudioBuffer*> ModuleBinder::inputs (std::initializer_list<const char*> ports)
{
    std::vector<Node*> found;
    for (const auto* port : ports)
    {
        // This uses the module's own identifier where bind uses getParamID: voices share
        // parameters, but every voice has its own input nodes.
        const auto identifier = module.getID() + "-" + port;
        auto* node = nodes.findNode (identifier);
        if (node == nullptr)
            node = module.keepStandInNode (std::make_unique<Node> (identifier));
        found.push_back (node);
    }

    std::vector<orv::AudioBuffer*> buffers;
    for (auto* node : found)
    {
        module.addInput (node);
        // The address stays valid as long as the node lives, and the position in the result equals
        // the position in ports, so callers can index by port order.
        buffers.push_back (&node->buffer);
    }
    return buffers;
}

orv::AudioBuffer* ModuleBinder::output (const char* name, const char* type)
{
    return module.addOutput (name, type);
}

std::vector<orv::AudioBuffer*> ModuleBinder::outputs (std::initializer_list<const char*> names)
{
    std::vector<orv::AudioBuffer*> buffers;
    for (const auto* name : names)
        buffers.push_back (output (name));
    return buffers;
}

int ModuleBinder::reportMissingBindings (const AudioGraph& graph)
{
    int modulesWithGaps = 0;
    for (auto* module : graph.getModuleList())
    {
        // Null entries in the module list are passed over, and a module that bound everything
        // prints nothing.
        if (module == nullptr || module->getMissingBindings().isEmpty())
            continue;

        ++modulesWithGaps;
        std::cerr << "Rumblix: module " << module->getID() << " runs without "
                  << module->getMissingBindings().joinIntoString (", ") << " (default value / silent input)" << std::endl;
    }
    return modulesWithGaps;
}
