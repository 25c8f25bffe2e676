#include "Noise.h"

#include "engine/graph/ModuleBinder.h"

namespace orv
{
Noise::Noise (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    noiseTypeParam = bind.choiceParam ("noise_type");
    amountParam = bind.floatParam ("amount");
    balanceParam = bind.floatParam ("balance");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "noiseADSRIn", "amountModIn", "balanceModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Noise::~Noise() = default;

} // namespace orv
