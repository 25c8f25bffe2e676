#include "Compressor.h"

#include "engine/graph/ModuleBinder.h"

namespace orv
{
Compressor::Compressor (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    sidechainonParam = bind.boolParam ("sidechainon");
    thresholdParam = bind.floatParam ("threshold");
    kneeParam = bind.floatParam ("knee");
    attackParam = bind.floatParam ("attack");
    releaseParam = bind.floatParam ("release");
    ratioParam = bind.floatParam ("ratio");
    outGainParam = bind.floatParam ("outGain");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "sideChainIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Compressor::~Compressor() = default;

} // namespace orv
