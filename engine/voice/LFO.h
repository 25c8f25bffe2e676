#pragma once

#include "engine/graph/ModuleBase.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class NodeManager;
class ParamLookup;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;

/** Module: the voice's low-frequency oscillator.

    Reads one of five wave tables ("Sine", "Triangle", "Saw", "Square", "Noise",
    256 entries per cycle, parsed once from the embedded text resources), free
    running at "speed" Hz or locked to the host tempo in note divisions. A note-on
    (trigger 3.0 on "trigIn") restarts the phase and fades the wave in over
    "fadeIn" seconds. "out1" and "out2" carry the wave scaled by "level1" and
    "level2" (bipolar -1..1 or unipolar 0..1); "Noise" holds one random level per
    cycle. The live value "phase" is the read position, 0..256.

    Constructed and prepared on the message thread (the tables are built in init,
    before audio runs, and only read afterwards); process on the audio thread;
    getValue and getTable from any thread.
*/
class LFO : public ModuleBase, public ParamProvider
{
public:
    LFO (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info);
    ~LFO() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    float getValue (const juce::String& name) override;
    const std::vector<float>* getTable (const juce::String& name) override;

    /** Parses a table resource: comma-separated decimal numbers; a piece without a
        number reads 0. */
    static std::vector<float> parseTable (const char* data, int size);

    /** Table positions per cycle. */
    static constexpr int tableLength = 256;

private:
    void addTable (const char* name, const char* resourceName);

    orv::FloatParam* speedParam = nullptr;
    orv::FloatParam* level1Param = nullptr;
    orv::FloatParam* level2Param = nullptr;
    orv::ChoiceParam* speedBpmParam = nullptr;
    orv::FloatParam* levelParam = nullptr;
    orv::ChoiceParam* shapeParam = nullptr;
    orv::BoolParam* hostsyncParam = nullptr;
    orv::BoolParam* retriggParam = nullptr;
    orv::FloatParam* delayParam = nullptr;
    orv::FloatParam* fadeInParam = nullptr;
    orv::FloatParam* phaseParam = nullptr;
    orv::BoolParam* onParam = nullptr;
    orv::BoolParam* bipolarParam = nullptr;

    std::vector<orv::AudioBuffer*> inputBuffers;
    std::vector<orv::AudioBuffer*> outputBuffers;

    juce::int64 syncReference = 0;
    float phase = 0.0f; // table units, 0..256
    float fadeGain = 0.0f;
    bool wide = false; // the table reads eight samples at a time (AVX2), chosen in prepare
    juce::int64 sampleCounter = 0;
    std::atomic<float> livePosition { 0.0f };
    std::map<juce::String, std::unique_ptr<std::vector<float>>> tables;
    float heldNoise = 0.0f;
    juce::uint32 noiseSeed = 10000000;

    /** The table of each "shape" choice, resolved once in init; null for a choice
        without a table. */
    std::vector<const std::vector<float>*> tableForShape;
    int noiseShapeIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};
} // namespace orv
