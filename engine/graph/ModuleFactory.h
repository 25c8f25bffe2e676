#pragma once

#include "ModuleBase.h"

#include <memory>

class NodeManager;
class ParamLookup;

/** Makes the module of a catalogue entry: the graph framework builds the graph's
    levels and groups and asks this for each module, so that it knows no concrete
    module class (the processor supplies the catalogue of them).

    Called on the message thread while the graph is built.
*/
class ModuleFactory
{
public:
    virtual ~ModuleFactory() = default;

    /** The module for the entry, bound to its parameters and nodes; nullptr when no
        module class has the entry's type. */
    virtual std::unique_ptr<ModuleBase> create (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info) const = 0;
};
