#pragma once

#include "ModuleBase.h"
#include "engine/parameters/BoolParam.h"
#include "engine/parameters/ChoiceParam.h"
#include "engine/parameters/FloatParam.h"
#include "engine/parameters/IntParam.h"

#include <initializer_list>
#include <vector>

class AudioGraph;
class NodeManager;
class ParamLookup;

/** Binds a module under construction to its parameters, input nodes and outputs,
    by identifier, in the order its constructor asks for them.

    A parameter that is missing (or of another class) or a port without a node is a
    mismatch between the module and the tables that built the engine. The module then
    still works: it gets a stand-in parameter at a neutral default (0, off, the first
    choice) that nothing else sees, or a node nothing connects to, which reads silence;
    the identifier is recorded and reportMissingBindings names it at start-up.
    Message thread, while the graph is built.
*/
class ModuleBinder
{
public:
    /** params may be null for modules without parameters. */
    ModuleBinder (ModuleBase& module, ParamLookup* params, NodeManager& nodes);

    orv::FloatParam* floatParam (const char* name);
    orv::ChoiceParam* choiceParam (const char* name);
    orv::BoolParam* boolParam (const char* name);
    orv::IntParam* intParam (const char* name);

    /** Finds every node first, then adds them to the module in order; returns their buffers. */
    std::vector<orv::AudioBuffer*> inputs (std::initializer_list<const char*> ports);

    /** Declares an output ("generic" or "modSource") and returns its buffer. */
    orv::AudioBuffer* output (const char* name, const char* type = "generic");

    /** Several "generic" outputs, in order. */
    std::vector<orv::AudioBuffer*> outputs (std::initializer_list<const char*> names);

    /** The start-up check: one line on standard error for every module of the graph
        that did not bind all its parameters and inputs. Returns how many modules. */
    static int reportMissingBindings (const AudioGraph& graph);

private:
    template <typename ParamType>
    ParamType* bind (const char* name);

    ModuleBase& module;
    ParamLookup* params;
    NodeManager& nodes;
};
