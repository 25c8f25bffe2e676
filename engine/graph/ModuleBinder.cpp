#include "ModuleBinder.h"

#include "Node.h"
#include "NodeManager.h"
#include "engine/processor/ParamManager.h"

ModuleBinder::ModuleBinder (ModuleBase& m, ParamManager* p, NodeManager& n) : module (m), params (p), nodes (n)
{
}

template <typename ParamType>
ParamType* ModuleBinder::bind (const char* name)
{
    const auto identifier = module.getInfo().getParamID (name);
    auto* param = params != nullptr ? dynamic_cast<ParamType*> (params->getParameter (identifier)) : nullptr;
    if (param == nullptr)
        throw std::logic_error ("module " + module.getID().toStdString() + ": no parameter \""
                                + identifier.toStdString() + "\" of the expected class");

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
        const auto identifier = module.getID() + "-" + port;
        auto* node = nodes.findNode (identifier);
        if (node == nullptr)
            throw std::logic_error ("module " + module.getID().toStdString() + ": no input node \""
                                    + identifier.toStdString() + "\"");
        found.push_back (node);
    }

    std::vector<orv::AudioBuffer*> buffers;
    for (auto* node : found)
    {
        module.addInput (node);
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
