#pragma once

#include <vector>

class ModuleBinder;

namespace orv
{
class AudioBuffer;
class BoolParam;
class FloatParam;

/** The cuts and per-pair dry/wet mix of a four-channel slot effect, and the binding
    the effects that share that frame make alike (the crusher, the pedals).

    bind runs after the effect's own parameters, at construction on the message thread;
    the pointers are read on the audio thread afterwards.
*/
struct CutAndMixControls
{
    /** Binds "low", "high", "on", "drywetCh0" and "drywetCh1"; the inputs "in0".."in3",
        modulationInput, "lowModIn", "highModIn", "drywetCh0ModIn" and "drywetCh1ModIn";
        the outputs "out0".."out3". In this order, the order the module lists them. */
    void bind (ModuleBinder& binder, const char* modulationInput, BoolParam*& on, std::vector<AudioBuffer*>& inputs,
               std::vector<AudioBuffer*>& outputs);

    FloatParam* low = nullptr;
    FloatParam* high = nullptr;
    FloatParam* drywetCh0 = nullptr;
    FloatParam* drywetCh1 = nullptr;
};
} // namespace orv
