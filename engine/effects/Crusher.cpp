#include "Crusher.h"

#include "engine/graph/ModuleBinder.h"

namespace orv
{
Crusher::Crusher (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    decimationParam = bind.floatParam ("decimation");
    bitmodeParam = bind.intParam ("bitmode");
    typeParam = bind.choiceParam ("type");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "decimationModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Crusher::~Crusher() = default;

} // namespace orv
