/*
 * Keeps a sample's root pitch, tells whether its audio can be played and lists its sign changes. A
 * scan adds to the markers and the positions together, so both lists match index for index.
 */
#include "Sample.h"

#include <cmath>

namespace orv
{
Sample::Sample() : XMLProvider ("Sample")
{
}

Sample::~Sample() = default;

void Sample::setRootNote (int note) noexcept
{
    rootNote = note;
    // Note 57 is 12 below 69, so it gives half of 440, 220 Hz; the float division keeps fractions
    // of an octave.
    rootFrequency = 440.0 * static_cast<double> (std::pow (2.0f, static_cast<float> (note - 69) / 12.0f));
}

bool Sample::hasPlayableAudio() const noexcept
{
    return audio != nullptr && audio->getNumChannels() > 0 && audio->getNumSamples() >= 2;
}

juce::OwnedArray<Marker> Sample::findZeroCrossings (Sample& sample)
{
    // The lists are rebuilt, never appended to, so scanning twice changes nothing.
    sample.markers.clear();
    sample.zeroCrossingPositions.clearQuick();

    if (sample.audio == nullptr || sample.audio->getNumChannels() < 1)
        return {};

    const int n = sample.audio->getNumSamples();
    if (n < 3)
        return {};

    const float* x = sample.audio->getReadPointer (0);
    for (int i = 0; i <= n - 3; ++i)
    {
        // Zero counts as positive: 0.2, 0.0, -0.1 holds one falling crossing, at the index of the
        // 0.0.
        const bool aNonNegative = x[i] >= 0.0f;
        const bool bNonNegative = x[i + 1] >= 0.0f;
        if (aNonNegative == bNonNegative)
            continue;

        const float position = static_cast<float> (i) / static_cast<float> (n);
        const int direction = aNonNegative ? Marker::falling : Marker::rising;
        sample.zeroCrossingPositions.add (position);
        sample.markers.add (new Marker (static_cast<float> (i), position, direction));
    }

    return {};
}
} // namespace orv
