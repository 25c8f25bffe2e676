#pragma once

#include "shared/dsp/ButterworthFilter.h"
#include "PartitionedConvolver.h"
#include "CutAndMixControls.h"
#include "SlotEffectModule.h"
#include "neural/Model.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class NodeManager;
class ParamLookup;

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

    The module is a ChangeBroadcaster: a change message follows every change of its
    user list, so views of the list can rebuild (asynchronously, on the message thread).

    Threads: construction, init and scanUserImpulses on the message thread; prepare
    where the processor prepares (builds the models); process and processBypassed on
    the audio thread, which never allocates or waits: it only try-locks impulseLock
    and, when the lock is busy, retries the type change on the next block. A loader
    thread of the module's own reads, trims, resamples and normalises the requested
    impulse response and builds its convolutions; the audio thread takes the built
    response from a single lock-free slot and hands the one it replaces back through
    a few more, so the loader frees it. A new response fades in over 50 ms.
*/
class Pedals : public SlotEffectModule, public juce::ChangeBroadcaster
{
public:
    /** impulsesFolder gives the user impulse-response folder, made when missing; it is
        asked at every scan. */
    Pedals (ParamLookup& params, NodeManager& nodes, const ModuleInfo& info, std::function<juce::File()> impulsesFolder);
    ~Pedals() override;

    void init() override;
    void reset() override;
    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** Rebuilds the user list from the module's folder (at most ten, sorted by name
        without regard to case) under impulseLock; a selected user entry is set up again
        from the new list on the next block. Message thread. */
    void scanUserImpulses();
    /** A folder's user impulse files as scanUserImpulses lists them. Any thread but
        the audio thread. */
    static juce::Array<juce::File> listUserImpulses (const juce::File& folder);
    /** Takes a list made by listUserImpulses, so that several modules can share one
        scan; as scanUserImpulses otherwise. Sends a change message when the list
        differs from the one the module had. Message thread. */
    void setUserImpulses (juce::Array<juce::File> files);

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
    struct LoadedResponse;

    void initImpulseSources();
    bool loadBuiltInImpulse (int index);
    /** The user list's entry index (under impulseLock). */
    bool loadUserImpulse (int index);
    void loadModels();
    /** Sets up the source of type t; false when impulseLock was busy (retry later). */
    bool setUpType (int t, bool mayWait);
    /** A pair's wet signal into its outputs, before the cuts. */
    void processChannelPair (int pair, float amount, int n) noexcept;
    /** Asks the loader for a response: embedded data, or the user list's entry userIndex
        (read by the loader under impulseLock) when data is null. Any thread; lock-free. */
    void requestResponse (const void* data, int size, int userIndex) noexcept;
    /** The loader thread: builds the latest request, frees what the audio thread retired. */
    void runLoader();
    std::unique_ptr<LoadedResponse> buildRequestedResponse (const void* data, int size, int userIndex, double rate);
    /** The convolutions for a response at the stream's rate (one or two channels). */
    static std::unique_ptr<LoadedResponse> makeResponse (const juce::AudioBuffer<float>& response);
    /** Builds the latest request unless handled already and leaves it for the audio thread. */
    void buildLatestRequest (unsigned& handled);
    /** Audio thread: takes a built response (the one fading out, if any, handed back). */
    void installPendingResponse() noexcept;
    /** Audio thread: hands a replaced response to the loader; false when no slot is free. */
    bool retireResponse (LoadedResponse* response) noexcept;

    const std::function<juce::File()> impulsesFolder;
    orv::FloatParam* amountParam = nullptr;
    orv::ChoiceParam* typeParam = nullptr;
    CutAndMixControls controls;

    // Request slot (a sequence lock: odd while written), written where the type is set up.
    std::atomic<unsigned> requestSequence { 0 };
    std::atomic<const void*> requestData { nullptr };
    std::atomic<int> requestSize { 0 }, requestUserIndex { -1 };
    std::atomic<double> requestRate { 44100.0 };
    // Built responses to the audio thread, replaced ones back to the loader.
    std::atomic<LoadedResponse*> pendingResponse { nullptr };
    std::array<std::atomic<LoadedResponse*>, 4> retiredResponses {};
    // Audio thread: the running response (null: the pair passes through) and, while a
    // new one fades in, the one it replaces.
    LoadedResponse* currentResponse = nullptr;
    LoadedResponse* fadingResponse = nullptr;
    bool responseFading = false;
    juce::SmoothedValue<float> responseFade;
    juce::AudioBuffer<float> fadeRamp;
    std::mutex buildMutex; // one build at a time; prepare clears what waits under it
    std::mutex loaderMutex;
    std::condition_variable loaderWake;
    static constexpr int busyPollMs = 5;  // how often the loader looks while a request waits
    static constexpr int idlePollMs = 50; // and while nothing is
    bool loaderStopping = false;
    std::thread loader;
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
    // Per pair: zero samples fed to the convolution in a row (counted again from each
    // newly installed response), and whether the last block skipped it.
    std::array<int, 2> silentRuns {};
    std::array<bool, 2> convolutionResting {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pedals)
};
} // namespace orv
