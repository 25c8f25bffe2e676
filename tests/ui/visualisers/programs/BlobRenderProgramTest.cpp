/*
 * Checks how a configuration tree, the audio output and the played note become the values of one
 * rendered frame. Most tests edit a child of the attached tree and then call computeFrameValues,
 * or the light getters, to see the edit arrive limited to its range. Mesh segment changes take
 * another path: they wait as a pending update until it is handled. The last test runs frame reads
 * on a second thread against tree edits and rotation writes, with the matrix shared under
 * rotationLock.
 */
#include "ui/visualisers/programs/BlobRenderProgram.h"

#include "BinaryData.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/BlobIDs.h"
#include "support/BareProcessor.h"
#include "tools/render/OfflineRender.h"
#include "ui/visualisers/VisualiserPrograms.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blob/Draggable3DTrackball.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Joins a program to a default configuration on a processor without an audio side. The processor
// is declared before the program because the program's constructor takes it, and the tree is
// attached in the constructor body, when all members exist.
struct BlobProgramRig
{
    BlobProgramRig() { program.attachConfig (tree); }

    // A juce::ValueTree is a handle to shared data, so setting a property on the returned child
    // edits the tree the program is attached to.
    juce::ValueTree child (const juce::Identifier& type) { return tree.getChildWithName (type); }

    BareProcessor processor;
    BlobRenderProgram program { processor };
    juce::ValueTree tree = makeDefaultBlobConfig();
};
} // namespace

TEST (BlobRenderProgram, FrameValuesComeFromTheTreeWithinTheEditorRanges)
{
    BlobProgramRig rig;
    auto v = rig.program.computeFrameValues (0.0);

    EXPECT_EQ (v.background.getARGB(), 0xff7600f0u);
    EXPECT_FLOAT_EQ (v.roughness, 0.1f);
    EXPECT_FLOAT_EQ (v.metallic, 0.3f);
    EXPECT_FLOAT_EQ (v.macroFrequency, 1.57f);
    EXPECT_FLOAT_EQ (v.surfaceNumWaves, 16.13f);
    EXPECT_TRUE (v.fixNormals);
    EXPECT_FALSE (v.wireframe);
    EXPECT_EQ (v.blobColor, (std::array<float, 3> { 1.0f, 1.0f, 1.0f }));
    EXPECT_EQ (v.audioMaxMagnitude, 0.0f) << "no audio side on a bare processor";

    // Values from a file are text and may be anything: each is limited to its editor
    // range, and what does not read as a number falls back to the default.
    struct Case
    {
        juce::Identifier child, property;
        const char* text;
        // The pointer to member lets one loop check a different field per case. The child matters
        // as much as the property: frequency and distort exist under both noise children and feed
        // separate fields.
        float BlobRenderProgram::FrameValues::*field;
        float expected;
    } cases[] = {
        { BlobIDs::MACRO_NOISE, BlobIDs::frequency, "0", &BlobRenderProgram::FrameValues::macroFrequency, 0.01f },
        { BlobIDs::SURFACE_NOISE, BlobIDs::frequency, "-3", &BlobRenderProgram::FrameValues::surfaceFrequency, 0.01f },
        { BlobIDs::MACRO_NOISE, BlobIDs::distort, "1e30", &BlobRenderProgram::FrameValues::macroDistort, 1.5f },
        { BlobIDs::SURFACE_NOISE, BlobIDs::distort, "9", &BlobRenderProgram::FrameValues::surfaceDistort, 8.0f },
        { BlobIDs::SURFACE_NOISE, BlobIDs::numberOfWaves, "500", &BlobRenderProgram::FrameValues::surfaceNumWaves, 20.0f },
        { BlobIDs::MATERIAL, BlobIDs::roughness, "nan", &BlobRenderProgram::FrameValues::roughness, 0.1f },
        { BlobIDs::MATERIAL, BlobIDs::transparency, "-1", &BlobRenderProgram::FrameValues::transparency, 0.0f },
        { BlobIDs::ENVIRONMENT, BlobIDs::lightMap, "7.5", &BlobRenderProgram::FrameValues::envMapStrength, 5.0f },
        { BlobIDs::ENVIRONMENT, BlobIDs::ambientLighting, "abc", &BlobRenderProgram::FrameValues::ambientLightStrength, 0.0f },
        { BlobIDs::MATERIAL, BlobIDs::metallic, "0.5", &BlobRenderProgram::FrameValues::metallic, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString() + " = " + c.text);
        // The value is stored as a string, the form it has when read from a file. Edits of earlier
        // cases stay in the tree, which does no harm because no two cases share a property.
        rig.child (c.child).setProperty (c.property, c.text, nullptr);
        v = rig.program.computeFrameValues (0.0);
        EXPECT_FLOAT_EQ (v.*(c.field), c.expected);
    }

    rig.child (BlobIDs::MATERIAL).setProperty (BlobIDs::wireframe, "true", nullptr);
    rig.child (BlobIDs::ENVIRONMENT).removeProperty (BlobIDs::backgroundColor, nullptr);
    v = rig.program.computeFrameValues (0.0);
    EXPECT_TRUE (v.wireframe);
    EXPECT_EQ (v.background.getARGB(), 0u) << "a missing colour is transparent black";
}

TEST (BlobRenderProgram, NoiseTimeWrapsEveryTenSecondsOfSpeed)
{
    BlobProgramRig rig;

    struct Case
    {
        // Noise time is t * speed, wrapped at 10: speed 2 at 7.0 s gives 14, so 4. At that speed
        // it wraps every 5 s of t, and speed 0 holds it at 0.
        const char* speed;
        double t;
        float expected;
    } cases[] = {
        { "1", 2.5, 2.5f }, { "1", 12.5, 2.5f }, { "2", 7.0, 4.0f }, { "0", 1234.5, 0.0f }, { "3", 1.0e6 + 1.0, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.speed) + " at " + juce::String (c.t));
        rig.child (BlobIDs::MACRO_NOISE).setProperty (BlobIDs::speed, c.speed, nullptr);
        rig.child (BlobIDs::SURFACE_NOISE).setProperty (BlobIDs::speed, c.speed, nullptr);
        const auto v = rig.program.computeFrameValues (c.t);
        EXPECT_NEAR (v.macroTimeSeconds, c.expected, 1.0e-3f);
        EXPECT_NEAR (v.surfaceTimeSeconds, c.expected, 1.0e-3f);
    }
}

TEST (BlobRenderProgram, SegmentsAreTruncatedAtContextCreationAndRoundedOnChange)
{
    struct Case
    {
        // Both ways limit the count to 1..512 and turn NaN into 128. They differ only in the
        // fraction: 64.6 gives 64 truncated and 65 rounded, and the half in 64.5 goes up to 65. A
        // count of 1 is allowed here, although BlobMesh itself builds no fewer than 2 rows.
        float segments;
        int truncated, rounded;
    } cases[] = {
        { 64.0f, 64, 64 }, { 64.6f, 64, 65 }, { 64.5f, 64, 65 }, { 0.4f, 1, 1 }, { -3.0f, 1, 1 },
        { 1.0e9f, 512, 512 }, { std::nanf (""), 128, 128 }, { INFINITY, 512, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.segments);
        EXPECT_EQ (BlobRenderProgram::segmentCount (c.segments, false), c.truncated);
        EXPECT_EQ (BlobRenderProgram::segmentCount (c.segments, true), c.rounded);
    }

    // A change is handled once, on the message thread, with the rounded count.
    BlobProgramRig rig;
    auto geometry = rig.child (BlobIDs::GEOMETRY);
    geometry.setProperty (BlobIDs::segments, "30", nullptr);
    geometry.setProperty (BlobIDs::segments, "40.6", nullptr);
    // Runs the pending update at once instead of waiting for the message loop. Both edits above
    // are covered by this one call, and the later value counts: 40.6 rounds to 41.
    rig.program.handleUpdateNowIfNeeded();
    EXPECT_EQ (rig.program.getMeshSegments(), 41);

    // Text far beyond the range of a float still ends at the upper limit and does not fall back to
    // the default.
    geometry.setProperty (BlobIDs::segments, "1e999", nullptr);
    rig.program.handleUpdateNowIfNeeded();
    EXPECT_EQ (rig.program.getMeshSegments(), 512);
}

TEST (BlobRenderProgram, LightsFollowTheLightingChildAndAtMostThreeAreUploaded)
{
    BlobProgramRig rig;
    auto lighting = rig.child (BlobIDs::LIGHTING);

    auto colours = rig.program.getLightColours();
    ASSERT_EQ (colours.size(), 3u);
    // An uploaded colour is channel * intensity * 100, so a white light at intensity 2 gives 1.0 *
    // 2 * 100 = 200.
    EXPECT_FLOAT_EQ (colours[0].x, 200.0f) << "white at intensity 2";
    EXPECT_FLOAT_EQ (colours[1].x, 0.0f);

    auto second = lighting.getChild (1);
    second.setProperty (BlobIDs::color, "ff808080", nullptr);
    second.setProperty (BlobIDs::intensity, 0.5, nullptr);
    second.setProperty (BlobIDs::positionZ, "-2.5", nullptr);
    colours = rig.program.getLightColours();
    // The channel 0x80 is 128 of 255, and intensity 0.5 scales it by 50, which gives about 25.1.
    EXPECT_NEAR (colours[1].y, 128.0f / 255.0f * 50.0f, 1.0e-4f);
    EXPECT_NEAR (colours[1].y, 25.1f, 0.01f);
    const auto position = rig.program.getLightPositions()[1];
    // Only positionZ was set, so x and y keep the 3.0 of the default light.
    EXPECT_EQ (position.x, 3.0f);
    EXPECT_EQ (position.y, 3.0f);
    EXPECT_EQ (position.z, -2.5f);

    // Out-of-range values are limited as the editor would limit them.
    second.setProperty (BlobIDs::intensity, "1e9", nullptr);
    second.setProperty (BlobIDs::positionX, "-50", nullptr);
    // Intensity stops at 5, hence the factor 500, and a position coordinate stops at -10.
    EXPECT_NEAR (rig.program.getLightColours()[1].x, 128.0f / 255.0f * 500.0f, 1.0e-3f);
    EXPECT_EQ (rig.program.getLightPositions()[1].x, -10.0f);

    // A "color" elsewhere in the tree is not a light.
    rig.tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::color, "ff000000", nullptr);
    EXPECT_EQ (rig.program.getLightColours().size(), 3u);

    // A tree with four lights: the lists hold four, a frame uploads three.
    auto four = makeDefaultBlobConfig();
    four.getChildWithName (BlobIDs::LIGHTING).appendChild (makePointLight ({ 1, 1, 1 }, 1.0f), nullptr);
    rig.program.attachConfig (four);
    EXPECT_EQ (rig.program.getLightColours().size(), 4u);
    EXPECT_EQ (rig.program.computeFrameValues (0.0).numLights, 3);

    // Without a lighting child no light is lit.
    juce::ValueTree bare (BlobIDs::BLOB_CONFIG);
    rig.program.attachConfig (bare);
    EXPECT_EQ (rig.program.computeFrameValues (0.0).numLights, 0);

    // The earlier tree is no longer followed.
    lighting.getChild (0).setProperty (BlobIDs::intensity, 4.0, nullptr);
    EXPECT_TRUE (rig.program.getLightColours().empty());
}

TEST (BlobRenderProgram, GradientChoicesMapToTheirImagesAndOthersSwitchTheGradientOff)
{
    struct Case
    {
        // Values 2 to 18 choose an image. The cases cover both ends of that range and the
        // neighbours 1 and 19, which give none.
        int value;
        const char* image;
    } cases[] = {
        { 1, nullptr },
        { 0, nullptr },
        { -4, nullptr },
        { 2, BinaryData::black_and_white_1_png },
        { 10, BinaryData::sunset_png },
        { 17, BinaryData::yellow_gold_png },
        { 18, BinaryData::yellow_gold_hires_png },
        { 19, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        int size = -1;
        // For char pointers EXPECT_EQ compares addresses, so this asks for the very embedded image
        // and not merely for equal bytes. A size above 0 must come with an image and only then,
        // which is why size starts at -1.
        EXPECT_EQ (BlobRenderProgram::getGradientImage (c.value, size), c.image);
        EXPECT_EQ (size > 0, c.image != nullptr);
    }
}

TEST (BlobRenderProgram, TheOutputLevelAndThePlayedNoteReachTheFrame)
{
    RumblixAudioProcessor processor;
    BlobRenderProgram program (processor);
    auto tree = makeDefaultBlobConfig();
    program.attachConfig (tree);
    tree.getChildWithName (BlobIDs::SURFACE_NOISE).setProperty (BlobIDs::numberOfWaves, 7.0, nullptr);
    // Two programs watch the same processor and share one tree: the local one and the one the
    // processor owns. The output level has to reach both.
    auto& processorsOwn = VisualiserPrograms::of (processor).getBlob();
    processorsOwn.attachConfig (tree);
    OfflineRender::prepare (processor, 48000.0, 512, 2);

    struct Case
    {
        // The expected waves follow 0.6 * note - 6: note 60 gives 36 - 6 = 30. Notes 60 and 108 go
        // past the limit of 20 that applies to a number typed into the tree.
        int note;
        float waves;
    } cases[] = { { 12, 1.2f }, { 108, 58.8f }, { 60, 30.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        // The previous case left pitch control on, so it is switched off again. The check after
        // the render then shows that the tree's 7.0 holds even while a note sounds.
        tree.getChildWithName (BlobIDs::SURFACE_NOISE).setProperty (BlobIDs::pitchControlsNumberOfWaves, false, nullptr);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 120), 0);
        // Renders 0.2 s at 48 kHz and leaves the note held, so the level read below comes from a
        // sounding note.
        OfflineRender::render (processor, midi, 9600, 512, 2);

        EXPECT_FLOAT_EQ (program.computeFrameValues (0.0).surfaceNumWaves, 7.0f);
        tree.getChildWithName (BlobIDs::SURFACE_NOISE).setProperty (BlobIDs::pitchControlsNumberOfWaves, true, nullptr);
        EXPECT_NEAR (program.computeFrameValues (0.0).surfaceNumWaves, c.waves, 1.0e-3f);
        EXPECT_GT (program.computeFrameValues (0.0).audioMaxMagnitude, 0.0f) << "a sounding note moves the blob";
        EXPECT_GT (processorsOwn.computeFrameValues (0.0).audioMaxMagnitude, 0.0f) << "the processor's own program too";

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, c.note), 0);
        // Plays the note-off through one block, so this key is released before the next case
        // presses its own.
        OfflineRender::render (processor, off, 512, 512, 2);
    }
}

TEST (BlobRenderProgram, ConcurrentFramesSeeWholeValuesWhileTheTreeAndTheRotationChange)
{
    BlobProgramRig rig;
    std::atomic<bool> done { false };
    // The reader only raises this flag, and the main thread checks it after the join.
    std::atomic<bool> bad { false };

    // The render side: frame values and the rotation matrix, as render() reads them.
    std::thread reader ([&]
                        {
                            double t = 0.0;

                            while (! done.load())
                            {
                                const auto v = rig.program.computeFrameValues (t += 0.016);
                                // A frame may see the colour from before or after an edit, so both
                                // are accepted. The default colour is one of the two, which covers
                                // frames computed before the first edit. The light works alike:
                                // white at intensity 2 or 1 gives 200 or 100.
                                const bool colourWhole = v.background.getARGB() == 0xff7600f0u
                                                      || v.background.getARGB() == 0xff0000ffu;
                                const bool lightWhole = v.lightColours[0] == 200.0f || v.lightColours[0] == 100.0f;

                                float m[16];
                                {
                                    // The matrix is copied under the lock the writer takes too,
                                    // and the check works on the copy, so the lock is held only
                                    // briefly.
                                    const std::lock_guard<std::mutex> lock (rig.program.rotationLock);
                                    std::copy (rig.program.modelRotation.mat, rig.program.modelRotation.mat + 16, m);
                                }

                                // The first three elements of a rotation form a vector of length
                                // 1. A copy mixed from two rotations can miss that length.
                                const bool rotationWhole = std::abs (m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - 1.0f) < 1.0e-4f;

                                if (! colourWhole || ! lightWhole || ! rotationWhole || ! std::isfinite (v.macroFrequency))
                                    bad = true;
                            }
                        });

    // The message side: tree edits and trackball ticks writing the matrix.
    juce::Point<float> angles;
    auto environment = rig.child (BlobIDs::ENVIRONMENT);
    auto light = rig.child (BlobIDs::LIGHTING).getChild (0);

    for (int i = 0; i < 5000; ++i)
    {
        environment.setProperty (BlobIDs::backgroundColor, i % 2 == 0 ? "ff0000ff" : "ff7600f0", nullptr);
        light.setProperty (BlobIDs::intensity, i % 2 == 0 ? 1.0 : 2.0, nullptr);
        // Every third edit writes "nan", which has to reach the frame as a finite frequency.
        rig.child (BlobIDs::MACRO_NOISE).setProperty (BlobIDs::frequency, i % 3 == 0 ? "nan" : "2", nullptr);

        float m[16];
        angles += { 0.01f, 0.003f };
        OpenGLUtil::Draggable3DTrackball::buildMatrix (angles.x, angles.y, m);
        // The matrix is built before the lock is taken, so only the copy runs under it. The guard
        // is released at the end of each pass, which lets the reader in between writes.
        const std::lock_guard<std::mutex> lock (rig.program.rotationLock);
        std::copy (m, m + 16, rig.program.modelRotation.mat);
    }

    // The reader loops until it sees this flag, so it must be set before join, or join would never
    // return.
    done = true;
    reader.join();
    EXPECT_FALSE (bad.load());
}
