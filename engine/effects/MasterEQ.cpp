#include "MasterEQ.h"

#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

namespace orv
{
MasterEQ::MasterEQ (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    subLevelParam = bind.floatParam ("subLevel");
    bassLevelParam = bind.floatParam ("bassLevel");
    harmonicsLevelParam = bind.floatParam ("harmonicsLevel");
    freq1Param = bind.floatParam ("freq_1");
    q1Param = bind.floatParam ("q_1");
    gain1Param = bind.floatParam ("gain_1");
    type1Param = bind.choiceParam ("type_1");
    on1Param = bind.boolParam ("on_1");
    freq2Param = bind.floatParam ("freq_2");
    q2Param = bind.floatParam ("q_2");
    gain2Param = bind.floatParam ("gain_2");
    type2Param = bind.choiceParam ("type_2");
    on2Param = bind.boolParam ("on_2");
    freq3Param = bind.floatParam ("freq_3");
    q3Param = bind.floatParam ("q_3");
    gain3Param = bind.floatParam ("gain_3");
    type3Param = bind.choiceParam ("type_3");
    on3Param = bind.boolParam ("on_3");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "in4", "freq_1ModIn", "gain_1ModIn", "freq_2ModIn", "q_2ModIn", "freq_3ModIn", "q_3ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    outputBuffers.push_back (bind.output ("out4"));
    init();
}

MasterEQ::~MasterEQ() = default;

void MasterEQ::init()
{
    reset();
}

void MasterEQ::reset()
{
    for (auto* out : outputBuffers)
        out->clear();
}

void MasterEQ::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
}

void MasterEQ::process (int numSamples)
{
    sumAllInputs (numSamples);

    for (size_t k = 0; k < outputBuffers.size(); ++k)
        orvdsp::copy (outputBuffers[k]->getWritePointer (0), inputBuffers[k]->getReadPointer (0), numSamples);
}

} // namespace orv
