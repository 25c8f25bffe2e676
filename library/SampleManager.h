#pragma once

#include "engine/processor/MessageBroadcaster.h"
#include "engine/voice/Sample.h"
#include "engine/voice/SampleDescriptor.h"

#include <atomic>
#include <memory>
#include <vector>

namespace orv
{
class SampleManager;
}

/** The sample library as the engine uses it: the list of sample records, the
    current sample, the sample-not-found flag, the preview slot and the waveform
    view range the sample editor shares. Builds loaded samples from list entries.

    Message thread, except the preview slot (exchanged atomically).
*/
class SampleManager : public orv::MessageBroadcaster
{
public:
    struct WaveformRange
    {
        float zoom = 1.0f;
        float start = 0.0f;
        float end = 0.0f;
        bool set = false;
    };

    SampleManager();
    ~SampleManager() override;

    /** A newly loaded sample of list entry index (root note from the record), or null
        when the entry does not exist or its file is missing (then sampleNotFound is
        set) or cannot be read. */
    std::unique_ptr<orv::Sample> createSampleAt (int index);

    /** The index of the record with that uuid, 0 when none has it. */
    int getIndexForUuid (const juce::String& uuid) const;
    /** The index of the record with that uuid, -1 when none has it. */
    int findIndexForUuid (const juce::String& uuid) const;

    /** original_path when set, else local_path below the samples folder. */
    juce::File getSampleFile (const orv::SampleDescriptor& descriptor) const;

    /** Makes a loaded sample the current one. */
    void makeCurrent (std::unique_ptr<orv::Sample> sample, int index);

    /** Plays a sample as a preview (mixed into the output by the audio callback);
        the manager keeps it. Message thread. */
    void startPreview (std::unique_ptr<orv::Sample> sample);
    /** Lets a playing preview fade out over 10 ms from now. Any thread. */
    void fadeOutPreview() noexcept { previewStopCountdown.store (0); }
    /** Stops a playing preview at once. Any thread. */
    void stopPreview() noexcept { previewSample.exchange (nullptr); }

    /** Audio thread: mixes the playing preview into the first two channels of a
        block. Skips the block when the preview is being changed; never waits. */
    void mixPreview (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& scratch, double sampleRate) noexcept;

    std::vector<orv::SampleDescriptor> sampleList;
    std::unique_ptr<orv::Sample> currentSample;
    int currentIndex = 0;
    std::atomic<bool> sampleNotFound { false };
    std::atomic<orv::Sample*> previewSample { nullptr };
    WaveformRange waveformRange;

    // The preview: taken by the audio thread with a compare-and-swap from 0 to 1.
    std::atomic<int> previewLock { 0 };
    int previewPosition = 0;
    std::atomic<int> previewStopCountdown { -1 };

private:
    std::unique_ptr<orv::Sample> previewOwned;

    std::unique_ptr<orv::SampleManager> reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
