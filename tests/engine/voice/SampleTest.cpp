/*
 * Checks the default values and copying of a sample's descriptor, and the scan that marks sign
 * changes in a sample's audio. The scan writes its results into the sample it is given: one marker
 * and one zeroCrossingPositions entry per crossing, in the same order. Table cases fix the exact
 * results for short signals, and separate tests cover repeated scans, a second channel and a
 * sample without audio.
 */
#include "engine/voice/Sample.h"

#include <gtest/gtest.h>

#include <vector>

using orv::Marker;
using orv::Sample;
using orv::SampleDescriptor;

namespace
{
// Replaces any earlier buffer. A new AudioBuffer's contents are undefined, so clear silences the
// channels that are not filled here. An empty list gives a buffer of zero samples, which is a
// different case from having no buffer.
void setChannel0 (Sample& sample, const std::vector<float>& values, int numChannels = 1)
{
    sample.audio = std::make_unique<juce::AudioBuffer<float>> (numChannels, static_cast<int> (values.size()));
    sample.audio->clear();
    for (size_t i = 0; i < values.size(); ++i)
        sample.audio->setSample (0, static_cast<int> (i), values[i]);
}

struct ExpectedMarker
{
    // The sample just before the sign change.
    float index;
    // index divided by the number of samples, so 1 of 5 is 0.2.
    float position;
    int direction;
};

struct CrossingCase
{
    const char* name;
    std::vector<float> channel0;
    std::vector<ExpectedMarker> expected;
};

void PrintTo (const CrossingCase& c, std::ostream* os) { *os << c.name; }

class SampleZeroCrossings : public ::testing::TestWithParam<CrossingCase>
{
};
} // namespace

TEST (SampleDescriptor, DefaultsMatchANewLibraryRow)
{
    const SampleDescriptor d;
    EXPECT_EQ (d.id, 0);
    EXPECT_EQ (d.name, "not-set");
    EXPECT_EQ (d.primaryTag, "Imported");
    EXPECT_EQ (d.source, "user");
    for (const auto* text : { &d.local_path, &d.original_path, &d.hash, &d.uuid, &d.midiNote, &d.tags, &d.type })
        EXPECT_TRUE (text->isEmpty());
    EXPECT_EQ (d.detectedPitch, 0.0);
    EXPECT_FALSE (d.is_favorite);
}

TEST (SampleDescriptor, RowIdsBeyond32BitsSurviveACopy)
{
    SampleDescriptor d;
    // Cut to 32 bits, this id would become 7, so a narrower field would be noticed.
    d.id = (juce::int64 { 1 } << 40) + 7;
    d.uuid = "abc";
    const SampleDescriptor copy (d);
    EXPECT_EQ (copy.id, (juce::int64 { 1 } << 40) + 7);
    EXPECT_EQ (copy.uuid, "abc");
}

TEST_P (SampleZeroCrossings, FindsTheSignChangesOfChannelZero)
{
    const auto& c = GetParam();
    Sample sample;
    setChannel0 (sample, c.channel0);

    const auto returned = Sample::findZeroCrossings (sample);

    // The returned array is expected to be empty even when crossings exist; the results are read
    // from the sample.
    EXPECT_EQ (returned.size(), 0);
    // Both sizes are asserted first, because the loop indexes both arrays and the expected list
    // with one counter.
    ASSERT_EQ (sample.markers.size(), static_cast<int> (c.expected.size()));
    ASSERT_EQ (sample.zeroCrossingPositions.size(), static_cast<int> (c.expected.size()));
    for (int i = 0; i < sample.markers.size(); ++i)
    {
        const auto& e = c.expected[static_cast<size_t> (i)];
        EXPECT_FLOAT_EQ (sample.markers[i]->index, e.index) << "marker " << i;
        EXPECT_FLOAT_EQ (sample.markers[i]->position, e.position) << "marker " << i;
        EXPECT_EQ (sample.markers[i]->direction, e.direction) << "marker " << i;
        EXPECT_FLOAT_EQ (sample.zeroCrossingPositions[i], e.position) << "marker " << i;
    }
}

// TooShort has a sign change, but its single pair is also the last one, so no marker is expected.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    SampleZeroCrossings,
    ::testing::Values (
        // The last pair (-0.2, 0.3) is not examined.
        CrossingCase { "LastPairSkipped", { 0.5f, -0.5f, -0.2f, 0.3f }, { { 0.0f, 0.0f, Marker::falling } } },
        // Exact zero counts as non-negative: 1 -> 0 is no crossing, 0 -> -1 is.
        CrossingCase { "ZeroIsNonNegative", { 1.0f, 0.0f, -1.0f, 0.5f, 0.5f }, { { 1.0f, 0.2f, Marker::falling }, { 2.0f, 0.4f, Marker::rising } } },
        CrossingCase { "TooShort", { 0.5f, -0.5f }, {} },
        CrossingCase { "Empty", {}, {} },
        CrossingCase { "NoCrossing", { 0.1f, 0.2f, 0.3f, 0.4f }, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Sample, ASecondScanGivesTheSameMarkers)
{
    Sample sample;
    std::vector<float> values;
    // 1000 steps of 0.05 cover 50 radians, which is about 15 sign changes, comfortably above the
    // minimum of 10 asserted below.
    for (int i = 0; i < 1000; ++i)
        values.push_back (std::sin (static_cast<float> (i) * 0.05f));
    setChannel0 (sample, values);

    Sample::findZeroCrossings (sample);
    const int firstCount = sample.markers.size();
    // A copy, because the second scan works on the same array. Equal counts and positions show
    // that a rescan replaces the markers instead of adding to them.
    std::vector<float> firstPositions (sample.zeroCrossingPositions.begin(), sample.zeroCrossingPositions.end());
    ASSERT_GT (firstCount, 10);

    Sample::findZeroCrossings (sample);
    EXPECT_EQ (sample.markers.size(), firstCount);
    EXPECT_EQ (std::vector<float> (sample.zeroCrossingPositions.begin(), sample.zeroCrossingPositions.end()), firstPositions);
}

TEST (Sample, OnlyChannelZeroIsScannedAndNoAudioGivesNoMarkers)
{
    Sample sample;
    setChannel0 (sample, { 0.5f, 0.5f, 0.5f, 0.5f }, 2);
    // Channel 1 changes sign at each step, so scanning it would produce markers, while channel 0
    // stays constant.
    for (int i = 0; i < 4; ++i)
        sample.audio->setSample (1, i, i % 2 == 0 ? 1.0f : -1.0f);
    Sample::findZeroCrossings (sample);
    EXPECT_EQ (sample.markers.size(), 0);

    // No buffer is ever assigned here, so the scan must cope with missing audio.
    Sample empty;
    Sample::findZeroCrossings (empty);
    EXPECT_EQ (empty.markers.size(), 0);
    EXPECT_FALSE (empty.hasPlayableAudio());
}
