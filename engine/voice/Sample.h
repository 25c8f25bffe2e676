#pragma once

#include "Marker.h"
#include "SampleDescriptor.h"
#include "engine/parameters/XMLProvider.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace orv
{
/** One loaded sample: its library record, its audio (at most two channels of
    length + 4 samples, at most 20 seconds), its rate in Hz, root note (MIDI note
    number), root frequency in Hz, and the zero crossings of its first channel.

    The state tree of type "Sample" carries no properties. Built and scanned on the
    message thread or a loader thread; the sampler keeps its own copy, guarded by
    its sample lock.
*/
class Sample : public XMLProvider
{
public:
    Sample();
    ~Sample() override;

    /** Rebuilds the sample's markers and positions from the sign changes of channel 0
        (the last pair of samples is not examined). A second scan gives the same
        lists. Returns an empty list: the markers live in the sample. */
    static juce::OwnedArray<Marker> findZeroCrossings (Sample& sample);

    /** True when there is something to play: one channel or more of two samples or more. */
    bool hasPlayableAudio() const noexcept;

    /** Sets the root note and its equal-tempered frequency (A4 = 440 Hz; the power in
        single precision, the product in double, as the library stores it). */
    void setRootNote (int note) noexcept;

    SampleDescriptor descriptor;
    juce::OwnedArray<Marker> markers;
    juce::Array<float> zeroCrossingPositions;
    juce::File file;
    std::unique_ptr<juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    int length = 0;
    int rootNote = 0;
    double rootFrequency = 0.0;
    bool noPitchDetected = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sample)
};
} // namespace orv
