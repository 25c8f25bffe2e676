#pragma once

#include "engine/voice/Sample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

/** A pool job ("Sample Loader") that reads one audio file into a Sample for the
    preview: with a target rate, at most 2 s of the file resampled to that rate
    (linear interpolation; the sample keeps the file's rate); with rate 0, the file
    as it is (at most 20 s). Hands the sample (null when nothing could be read) and
    the request tag to the completion callback on the pool thread, unless the job
    was asked to stop. Has its own format manager.
*/
class SampleLoadJob : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (std::unique_ptr<orv::Sample>, int requestTag)>;

    /** At most this many seconds of a file are resampled for a preview. */
    static constexpr double maxPreviewSeconds = 2.0;

    SampleLoadJob (int targetSampleRate, int requestTag, const juce::File& file, Completion onLoaded);

    JobStatus runJob() override;

    /** The preview of the file at the target rate (0: not resampled), or null when no
        reader can be made. A header with an absurd rate or no samples gives a Sample
        without audio. */
    static std::unique_ptr<orv::Sample> readPreview (juce::AudioFormatManager& formats, const juce::File& file,
                                                     int targetSampleRate);

private:
    const int targetRate;
    const int tag;
    const juce::File file;
    Completion completion;
    juce::AudioFormatManager formatManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleLoadJob)
};
