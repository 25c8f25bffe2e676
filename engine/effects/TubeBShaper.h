#pragma once

#include "engine/graph/AudioBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The TubeB distortion of the tube distortion effect, run on one mono work buffer per
    block: a family of asymmetric transfer curves (800 rows by drive position, 2000
    columns by input level, read bilinearly), then a soft limit and the output level.

    The drive position follows the normalised "drive" plus its modulation input, the
    level the normalised "outputVol" plus three times its modulation input; both glide
    over 10 ms. The shared curve table (about 13 MB) is built once, on the first
    construction. Construct and prepare off the audio thread; process on the audio
    thread, in place, no allocation.
*/
class TubeBShaper
{
public:
    static constexpr int numRows = 800, numColumns = 2000;

    TubeBShaper (juce::RangedAudioParameter& drive, juce::RangedAudioParameter& outputVol, const orv::AudioBuffer& driveModIn,
                 const orv::AudioBuffer& outputVolModIn);

    void prepare (double sampleRate) noexcept;
    void process (float* samples, int numSamples) noexcept;

    /** The curve table, rows in order: row r at [r x numColumns]. */
    static const std::vector<double>& transferTable();

private:

    juce::RangedAudioParameter& drive;
    juce::RangedAudioParameter& outputVol;
    const orv::AudioBuffer& driveModIn;
    const orv::AudioBuffer& outputVolModIn;
    const double* table;
    juce::SmoothedValue<double> position, level;
};
