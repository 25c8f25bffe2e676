#pragma once

#include "engine/graph/ModuleFactory.h"

namespace orvdsp
{
class TubeTableStore;
}

/** The instrument's module classes by catalogue type ("ADSR", "Pedals", ...): the
    factory the processor hands the graph builder, which knows no concrete module.

    Modules that read files get their folders from here, below FileManager's data
    folder: the pedals the "Impulses" folder, the tube distortion the program's one
    store of tube tables. Message thread, while the graph is built.
*/
class ModuleCatalogue : public ModuleFactory
{
public:
    std::unique_ptr<ModuleBase> create (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info) const override;

    /** The tube tables of the whole program, kept below the data folder; missing pairs
        are generated. */
    static orvdsp::TubeTableStore& getTubeTables();
};
