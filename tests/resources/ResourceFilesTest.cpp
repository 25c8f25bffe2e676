/*
 * Decodes embedded resources with JUCE's own parsers and compares the results with fixed
 * expectations. Small helpers turn the raw bytes into text, number tables or audio readers. The
 * tests then walk tables of expected values for the LFO shapes, recordings and neural models, and
 * sample single pixels of the shadow images. Each test first asserts that decoding worked, because
 * the later checks index into the result or dereference it. Replacing a resource therefore usually
 * means updating the sizes, lengths or samples listed here.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace
{
juce::String textOf (const char* data, int size)
{
    // The size is passed on because it sets where the text ends; the bytes need no terminating
    // zero.
    return juce::String::fromUTF8 (data, size);
}

// The LFO's reading of a table: split at every comma, each piece as a number.
juce::Array<float> parseTable (const char* data, int size)
{
    juce::StringArray pieces;
    // An empty piece still counts as an entry and reads as 0, so "1,,2" gives the three values 1,
    // 0 and 2. A stray comma therefore shows up as a wrong entry count.
    pieces.addTokens (textOf (data, size), ",", "");
    juce::Array<float> values;

    for (auto& piece : pieces)
        values.add ((float)piece.getDoubleValue());

    return values;
}

std::unique_ptr<juce::AudioFormatReader> readerFor (const char* data, int size)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The final false makes the stream read the caller's bytes in place instead of copying them,
    // so they must outlive the reader; embedded data does. The caller owns the reader, and gets
    // null if none of the registered formats accepts the data.
    return std::unique_ptr<juce::AudioFormatReader> (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, (size_t)size, false)));
}

struct TableFile
{
    const char* name;
    const char* data;
    int size;
    // Size of the text in bytes, not the number of entries.
    int expectedSize;
    std::vector<std::pair<int, float>> samples; // entry index, value
};

struct AudioFile
{
    const char* name;
    const char* data;
    int size;
    const char* formatName;
    int channels;
    double sampleRate;
    int bits;
    bool isFloat;
    // Counted per channel: 24000 at 48000 Hz is half a second, in mono or stereo.
    juce::int64 length;
};

// Largest absolute sample over all channels. The whole file is read into memory at once, which
// suits the short recordings here.
float peakOf (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer ((int)reader.numChannels, (int)reader.lengthInSamples);
    // Integer formats are scaled to floats with full scale at 1, so one pair of limits fits files
    // of 16, 24 and 32 bits. The two flags ask for the left and the right channel, enough for the
    // mono and stereo files listed.
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    float peak = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    return peak;
}
} // namespace

TEST (ResourceFiles, LfoTablesHaveTheSizesAndEntriesTheLfoReads)
{
    // The samples sit where a shape turns or jumps. The square, for example, is 1 at entry 126, 0
    // at 127 and -1 at 128, so a table shifted by one entry fails.
    const TableFile tables[] = {
        {"sine_dat",
         BinaryData::sine_dat,
         BinaryData::sine_datSize,
         3082,
         {{0, 0.0f}, {64, 1.0f}, {192, -1.0f}, {256, 0.0f}}},
        {"triangle_dat",
         BinaryData::triangle_dat,
         BinaryData::triangle_datSize,
         3082,
         {{64, 1.0f}, {128, 0.0f}, {129, -0.0469f}, {192, -1.0312f}, {193, -1.0f}, {255, -0.0312f}, {256, 0.0f}}},
        {"sawup_dat", BinaryData::sawup_dat, BinaryData::sawup_datSize, 3082, {{0, -1.0f}, {255, 1.0f}, {256, -1.0f}}},
        {"square_dat",
         BinaryData::square_dat,
         BinaryData::square_datSize,
         2054,
         {{0, 1.0f}, {126, 1.0f}, {127, 0.0f}, {128, -1.0f}, {255, -1.0f}, {256, 1.0f}}},
        {"noise_dat",
         BinaryData::noise_dat,
         BinaryData::noise_datSize,
         2928,
         {{0, -0.4485f}, {15, -0.4485f}, {16, -0.5660f}, {80, 0.7291f}, {255, 0.5164f}, {256, 0.0f}}},
    };

    for (const auto& table : tables)
    {
        SCOPED_TRACE (table.name);
        EXPECT_EQ (table.size, table.expectedSize);
        auto values = parseTable (table.data, table.size);
        // Entries 0 to 255 plus a closing one at 256, which repeats entry 0 in the sine, saw and
        // square. This must be asserted before indexing: juce::Array returns 0 for an index out of
        // range, so a short table could pass wherever 0 is expected.
        ASSERT_EQ (values.size(), 257);

        for (auto [index, value] : table.samples)
            EXPECT_NEAR (values[index], value, 1.0e-6f) << "entry " << index;

        // The limit lies just above 1 because the triangle reaches -1.0312 at entry 192.
        for (auto v : values)
            EXPECT_LE (std::abs (v), 1.0313f);
    }
}

TEST (ResourceFiles, DefaultPackManifestNamesTheDefaultPackInTheAccentColour)
{
    auto xml = juce::parseXML (textOf (BinaryData::pack_xml, BinaryData::pack_xmlSize));
    // Null if the text is not well-formed XML.
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PACK"));
    // With the exact count, an added attribute fails here even if the three below are still right.
    EXPECT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getStringAttribute ("name"), "Default Pack");
    EXPECT_EQ (xml->getStringAttribute ("color"), "fffcc400");
    EXPECT_EQ (xml->getStringAttribute ("pack_select_color"), "fffcc400");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST (ResourceFiles, NoiseRecordingsAndImpulseResponsesDecodeInTheirFormats)
{
    // The expected values describe the files as stored, before any resampling: most are at 48000
    // Hz, but three WAV files are at 44100 Hz.
    const AudioFile files[] = {
        {"_1_White_Noise_wav", BinaryData::_1_White_Noise_wav, BinaryData::_1_White_Noise_wavSize, "WAV file", 2,
         48000.0, 24, false, 192440},
        {"_2_Tape_Hiss_wav", BinaryData::_2_Tape_Hiss_wav, BinaryData::_2_Tape_Hiss_wavSize, "WAV file", 2, 48000.0, 24,
         false, 156119},
        {"_3_Tape_Hum_wav", BinaryData::_3_Tape_Hum_wav, BinaryData::_3_Tape_Hum_wavSize, "WAV file", 2, 48000.0, 16,
         false, 249625},
        {"_4_Tape_Air_wav", BinaryData::_4_Tape_Air_wav, BinaryData::_4_Tape_Air_wavSize, "WAV file", 2, 48000.0, 24,
         false, 124644},
        {"_5_Tape_Crackle_wav", BinaryData::_5_Tape_Crackle_wav, BinaryData::_5_Tape_Crackle_wavSize, "WAV file", 2,
         48000.0, 16, false, 193127},
        {"_6_Clean_Vinyl_wav", BinaryData::_6_Clean_Vinyl_wav, BinaryData::_6_Clean_Vinyl_wavSize, "WAV file", 2,
         48000.0, 32, true, 240734},
        {"_7_Dirty_Vinyl_wav", BinaryData::_7_Dirty_Vinyl_wav, BinaryData::_7_Dirty_Vinyl_wavSize, "WAV file", 2,
         44100.0, 16, false, 261017},
        {"_8_Space_Open_wav", BinaryData::_8_Space_Open_wav, BinaryData::_8_Space_Open_wavSize, "WAV file", 2, 48000.0,
         24, false, 190893},
        {"_9_Space_Helium_aif", BinaryData::_9_Space_Helium_aif, BinaryData::_9_Space_Helium_aifSize, "AIFF file", 2,
         48000.0, 16, false, 298078},
        {"_10_Space_Wind_aif", BinaryData::_10_Space_Wind_aif, BinaryData::_10_Space_Wind_aifSize, "AIFF file", 2,
         48000.0, 16, false, 302838},
        {"Warm_Drive_wav", BinaryData::Warm_Drive_wav, BinaryData::Warm_Drive_wavSize, "WAV file", 2, 44100.0, 24,
         false, 44100},
        {"Bass_Cab_wav", BinaryData::Bass_Cab_wav, BinaryData::Bass_Cab_wavSize, "WAV file", 1, 48000.0, 24, false,
         24000},
        {"Jazz_Clean_wav", BinaryData::Jazz_Clean_wav, BinaryData::Jazz_Clean_wavSize, "WAV file", 2, 44100.0, 24,
         false, 25181},
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        auto reader = readerFor (file.data, file.size);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), file.formatName);
        EXPECT_EQ ((int)reader->numChannels, file.channels);
        EXPECT_EQ (reader->sampleRate, file.sampleRate);
        EXPECT_EQ ((int)reader->bitsPerSample, file.bits);
        EXPECT_EQ (reader->usesFloatingPointData, file.isFloat);
        EXPECT_EQ (reader->lengthInSamples, file.length);

        const auto peak = peakOf (*reader);
        // Rejects data that has a valid header but decodes to silence or near silence.
        EXPECT_GT (peak, 0.1f);
        // This matters most for the 32-bit float file, since float samples can exceed full scale
        // while integer ones cannot.
        EXPECT_LE (peak, 1.0f);
    }
}

TEST (ResourceFiles, NeuralModelsAreTwoLayerLstmDescriptionsOfTheirWidths)
{
    // The number is the width of the LSTM layer, from which all the weight sizes below follow.
    const std::pair<const char*, int> models[] = {
        {"Crunch_Lo_json", 20},   {"Crunch_Hi_json", 20}, {"Grit_json", 20},  {"Modern_json", 20},
        {"Stack_Clean_json", 12}, {"Stack_OD_json", 16},  {"Nasty_json", 16}, {"Bass_Grind_json", 16},
        {"Tape_Sat_json", 16},    {"Combo_json", 16},
    };

    // A shape is written as [null, null, last], and JSON null parses to a void var. Only the last
    // dimension is fixed.
    const auto isShape = [] (const juce::var& shape, int last)
    { return shape.isArray() && shape.size() == 3 && shape[0].isVoid() && shape[1].isVoid() && (int)shape[2] == last; };
    // Every row is checked, so a ragged array fails. A value that is not an array, or has the
    // wrong row count, is turned down before any row is indexed.
    const auto isMatrix = [] (const juce::var& m, int rows, int columns)
    {
        if (!m.isArray() || m.size() != rows)
            return false;

        for (int r = 0; r < rows; ++r)
            if (!m[r].isArray() || m[r].size() != columns)
                return false;

        return true;
    };

    for (auto [name, width] : models)
    {
        SCOPED_TRACE (name);
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);

        juce::var model;
        ASSERT_TRUE (juce::JSON::parse (textOf (data, size), model).wasOk());
        EXPECT_TRUE (isShape (model["in_shape"], 1));

        const auto& layers = model["layers"];
        ASSERT_TRUE (layers.isArray());
        // One LSTM layer followed by one dense layer; both are indexed below, so the count has to
        // be certain first.
        ASSERT_EQ (layers.size(), 2);

        const auto& lstm = layers[0];
        EXPECT_EQ (lstm["type"].toString(), "lstm");
        EXPECT_TRUE (isShape (lstm["shape"], width));
        ASSERT_EQ (lstm["weights"].size(), 3);
        // An LSTM has four sets of weights, one for each of its three gates and one for the cell
        // candidate, stored side by side. For width 20 that makes 1 x 80 input weights, 20 x 80
        // recurrent weights and 80 biases.
        EXPECT_TRUE (isMatrix (lstm["weights"][0], 1, 4 * width));
        EXPECT_TRUE (isMatrix (lstm["weights"][1], width, 4 * width));
        EXPECT_EQ (lstm["weights"][2].size(), 4 * width);

        const auto& dense = layers[1];
        EXPECT_EQ (dense["type"].toString(), "dense");
        EXPECT_TRUE (isShape (dense["shape"], 1));
        EXPECT_EQ (dense["activation"].toString(), "");
        ASSERT_EQ (dense["weights"].size(), 2);
        // The dense layer reduces the LSTM's outputs to a single value, with one weight per output
        // and one bias.
        EXPECT_TRUE (isMatrix (dense["weights"][0], width, 1));
        EXPECT_EQ (dense["weights"][1].size(), 1);
    }
}

TEST (ResourceFiles, ShadowImagesAreSoftBlackShadowsThatFadeOutAtTheirEdges)
{
    const auto handle = juce::ImageFileFormat::loadFrom (BinaryData::handle_shadow_png, (size_t)BinaryData::handle_shadow_pngSize);
    // An image that cannot be decoded comes back invalid, not as an exception.
    ASSERT_TRUE (handle.isValid());
    EXPECT_EQ (handle.getBounds(), juce::Rectangle<int> (0, 0, 56, 56));
    EXPECT_TRUE (handle.hasAlphaChannel());
    // Darkest in the middle, nothing at the edges, falling off smoothly in between.
    EXPECT_GT (handle.getPixelAt (28, 28).getAlpha(), 100);
    EXPECT_EQ (handle.getPixelAt (28, 28).getRed(), 0);
    // One above the highest alpha of 255, so the first column always passes. After that each
    // column may equal the one to its left but not exceed it.
    int previous = 256;
    for (int x = 28; x < 56; ++x)
    {
        const int alpha = handle.getPixelAt (x, 28).getAlpha();
        EXPECT_LE (alpha, previous) << x;
        previous = alpha;
    }
    // The middle of an edge may keep a faint trace of alpha, 1 or 2 of 255, while the corner must
    // be fully clear.
    EXPECT_LT (handle.getPixelAt (0, 28).getAlpha(), 3);
    EXPECT_EQ (handle.getPixelAt (0, 0).getAlpha(), 0);

    const auto slider = juce::ImageFileFormat::loadFrom (BinaryData::slider_shadow_3_slice_2x_png,
                                                         (size_t)BinaryData::slider_shadow_3_slice_2x_pngSize);
    ASSERT_TRUE (slider.isValid());
    // The width splits into 24 + 132 + 24, so the stretchable middle covers columns 24 to 155.
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 180, 24));
    // An inner shadow: dark under the top edge, clear lower down and outside the rounded ends.
    EXPECT_GT (slider.getPixelAt (90, 1).getAlpha(), 60);
    // Relative to the top row, so the shadow's strength may vary: with alpha 64 at row 1, row 20
    // must stay below 16.
    EXPECT_LT (slider.getPixelAt (90, 20).getAlpha(), slider.getPixelAt (90, 1).getAlpha() / 4);
    EXPECT_EQ (slider.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (slider.getPixelAt (179, 23).getAlpha(), 0);
    // The middle between the 24-pixel caps is the same in every column, so it stretches.
    for (int y = 0; y < 24; ++y)
        for (int x = 24; x < 156; ++x)
            ASSERT_EQ (slider.getPixelAt (x, y), slider.getPixelAt (24, y)) << x << ", " << y;

    // The parameter slider's track at four times 104 x 12: an opaque pill on rows 16 to
    // 48, clear above it and beyond its rounded ends.
    const auto track = juce::ImageFileFormat::loadFrom (BinaryData::SliderBGx4_png, (size_t)BinaryData::SliderBGx4_pngSize);
    ASSERT_TRUE (track.isValid());
    EXPECT_EQ (track.getBounds(), juce::Rectangle<int> (0, 0, 416, 48));
    // Row 32 is the middle of the pill. The next three checks use row 8 above it and columns 2 and
    // 410 near the image's sides.
    EXPECT_EQ (track.getPixelAt (200, 32).getAlpha(), 255);
    EXPECT_EQ (track.getPixelAt (200, 8).getAlpha(), 0);
    EXPECT_EQ (track.getPixelAt (2, 32).getAlpha(), 0);
    EXPECT_EQ (track.getPixelAt (410, 32).getAlpha(), 0);
    // The fill is darker near the top of the pill than near its bottom, so an image that is flat
    // or upside down fails.
    EXPECT_LT (track.getPixelAt (200, 18).getBrightness(), track.getPixelAt (200, 40).getBrightness());
}
