/*
 * Looks up by name, through the binder, the parameters and buffers a four-channel slot effect
 * needs, and hands them back through its own fields and the caller's references.
 */
#include "CutAndMixControls.h"

#include "engine/graph/ModuleBinder.h"

namespace orv
{
void CutAndMixControls::bind (ModuleBinder& binder, const char* modulationInput, BoolParam*& on,
                              std::vector<AudioBuffer*>& inputs, std::vector<AudioBuffer*>& outputs)
{
    low = binder.floatParam ("low");
    high = binder.floatParam ("high");
    on = binder.boolParam ("on");
    drywetCh0 = binder.floatParam ("drywetCh0");
    drywetCh1 = binder.floatParam ("drywetCh1");
    // The effect's own modulation input sits fifth, between the audio inputs and the shared ones.
    inputs = binder.inputs ({ "in0", "in1", "in2", "in3", modulationInput, "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputs = binder.outputs ({ "out0", "out1", "out2", "out3" });
}
} // namespace orv
