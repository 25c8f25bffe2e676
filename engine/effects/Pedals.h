#pragma once

#include "ButterworthFilter.h"
#include "SlotEffectModule.h"
#include "neural/Model.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class NodeManager;
class ParamManager;

namespace orv
{
class BoolParam;
class ChoiceParam;
class FloatParam;

/** Module: the pedal effect. Colours the synth pair (in0/in1) and the sampler pair
    (in2/in3) with a built-in or user impulse response (drive, convolution, level
    correction) or with one of ten neural models (drive and blend), then a low cut
    and high cut (Hz) and a dry/wet mix per pair.

    Types: 0-2 built-in impulse responses, 3-12 models, 32-41 the user's files in the
    "Impulses" folder. Reserved types (13-31), out-of-range types, and entries whose
    source is missing (no resource, model that failed to build, fewer user files)
    pass the signal through uncoloured. A type change fades the wet signal in over 15 ms.

    Threads: construction, init and scanUserImpulses on the message thread; prepare
    where the processor prepares (builds the models); process and processBypassed on
    the audio thread, which never allocates or waits: it only try-locks impulseLock
    and, when the lock is busy, retries the type change on the next block. The
    convolutions read and resample impulse responses on their own loader thread.
*/
class Pedals : public SlotEffectModule
{
public:
    Pedals (ParamManager& params, NodeManager& nodes, const ModuleInfo& info);
    ~Pedals() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** The user impulse-response folder ("Impulses" under the data folder), created
        when missing. */
    static juce::File getImpulsesFolder();
    /** Rebuilds the user list from the folder (at most ten, sorted by name without
        regard to case) under impulseLock; a selected user entry is set up again from
        the new list on the next block. Message thread. */
    void scanUserImpulses();

    /** Finds an embedded resource by name, as BinaryData::getNamedResource (the default).
        Tests replace it to stand for missing or broken resources; null restores the
        default. Read where the sources are built (construction and prepare). */
    using ResourceLookup = const char* (*) (const char* resourceName, int& dataSizeInBytes);
    static void setResourceLookup (ResourceLookup lookup) noexcept;

    /** The level correction for a rate, dB: 20 log10 sqrt(96000 / rate), at least -100. */
    static float impulseCorrectionDb (double rate) noexcept;

    /** What the current type runs; for tests. */
    enum class Source
    {
        dry,
        impulse,
        model
    };
    Source getActiveSource() const noexcept { return activeSource; }
    int getLoadedType() const noexcept { return loadedType; }
    /** True when the pair's (0 or 1) last block skipped the convolution: its input and
        everything the convolution still held were silent. */
    bool isConvolutionResting (int pair) const noexcept { return convolutionResting[(size_t) pair]; }
    juce::Array<juce::File> getUserImpulses();
    /** Model instance of a channel (0-3) and model number, or nullptr. */
    orvnn::Model* getModel (int channel, int modelNumber) const noexcept;

    /** Shared by the audio thread (try-lock only) and the message thread. */
    std::recursive_mutex impulseLock;

private:
    void initImpulseSources();
    bool loadBuiltInImpulse (int index);
    bool loadUserImpulse (const juce::File& file);
    void loadModels();
    /** Sets up the source of type t; false when impulseLock was busy (retry later). */
    bool setUpType (int t, bool mayWait);
    /** A pair's wet signal into its outputs, before the cuts. */
    void processChannelPair (int pair, float amount, int n) noexcept;

    orv::FloatParam* amountParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    orv::FloatParam* lowParam = nullptr;
    orv::FloatParam* highParam = nullptr;
    orv::FloatParam* drywetCh0Param = nullptr;
    orv::FloatParam* drywetCh1Param = nullptr;

    juce::dsp::ConvolutionMessageQueue loaderQueue;
    std::array<std::unique_ptr<juce::dsp::Convolution>, 2> convolutions;
    std::array<juce::dsp::Gain<float>, 2> impulseGains;
    std::array<juce::AudioBuffer<float>, 2> workBuffers;
    std::array<ButterworthFilter, 4> lowCutFilters { ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass),
                                                     ButterworthFilter (ButterworthFilter::highPass), ButterworthFilter (ButterworthFilter::highPass) };
    std::array<ButterworthFilter, 4> highCutFilters { ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass),
                                                      ButterworthFilter (ButterworthFilter::lowPass), ButterworthFilter (ButterworthFilter::lowPass) };
    std::array<juce::SmoothedValue<float>, 2> dryWetSmoothers;
    juce::SmoothedValue<float> typeFade;
    std::atomic<float> impulseGainDb { 0.0f };
    std::unordered_map<juce::String, std::pair<const void*, int>> builtInImpulses;
    int loadedType = -1;
    std::atomic<bool> userListChanged { false };
    Source activeSource = Source::dry;
    std::array<std::vector<std::unique_ptr<orvnn::Model>>, 4> models;
    std::array<float, 2> previousAmount { 0.8f, 0.8f };
    juce::Array<juce::File> userImpulses;
    std::array<orvnn::Model*, 4> blockModels {};
    // Per pair: zero samples fed to the convolution in a row, the response size they
    // count against, and whether the last block skipped it.
    std::array<int, 2> silentRuns {};
    std::array<int, 2> convolutionIrSizes {};
    std::array<bool, 2> convolutionResting {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pedals)
};
} // namespace orv
