#include "library/GuardedImageReader.h"

#include "DamagedImages.h"
#include "PackFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
enum class Outcome
{
    refused,
    read,
    either // damaged data that may still decode to some picture of the header's size
};

struct Case
{
    const char* what;
    juce::MemoryBlock bytes;
    Outcome outcome;
    const char* problem; // part of the reason when refused
};
} // namespace

TEST (GuardedImageReader, DamagedAndOversizedPicturesAreRefusedBeforeTheirPixelsAreAllocated)
{
    using namespace DamagedImages;
    const auto side = GuardedImageReader::maxSide;
    const Case cases[] = {
        { "truncated png", truncatedPng(), Outcome::refused, "damaged" },
        { "garbage after the signature", garbageAfterSignature(), Outcome::refused, "damaged" },
        { "bad header crc", badCrcPng(), Outcome::read, "" },
        { "noise in the data", noisyDataPng(), Outcome::either, "" },
        { "png claiming 100000 x 100000", pngClaiming (100000, 100000), Outcome::refused, "100000 x 100000 pixels" },
        { "png claiming 20000 x 20000", pngClaiming (20000, 20000), Outcome::refused, "20000 x 20000 pixels" },
        { "png one pixel too wide", pngClaiming (side + 1, 1), Outcome::refused, "more than 4096 x 4096" },
        { "png claiming 0 x 0", pngClaiming (0, 0), Outcome::refused, "0 x 0 pixels, none to show" },
        { "jpeg claiming 65000 x 65000", jpegClaiming (65000, 65000), Outcome::refused, "65000 x 65000 pixels" },
        { "text", PackFixtures::bytesOf ("hello, not a picture"), Outcome::refused, "not a PNG or JPEG" },
        { "empty", juce::MemoryBlock(), Outcome::refused, "empty" },
        { "png at the largest size", png (side, 2), Outcome::read, "" },
        { "jpeg", jpeg (12, 5), Outcome::read, "" },
    };

    for (const auto& c : cases)
    {
        juce::String problem;
        const auto image = GuardedImageReader::decode (c.bytes.getData(), c.bytes.getSize(), problem);

        if (c.outcome == Outcome::refused)
        {
            EXPECT_TRUE (image.isNull()) << c.what;
            EXPECT_TRUE (problem.contains (c.problem)) << c.what << ": " << problem;
            EXPECT_TRUE (problem.isNotEmpty()) << c.what;
        }
        else if (c.outcome == Outcome::read)
        {
            EXPECT_TRUE (image.isValid()) << c.what << ": " << problem;
            EXPECT_TRUE (problem.isEmpty()) << c.what;
        }
        EXPECT_EQ (image.isNull(), problem.isNotEmpty()) << c.what;
        EXPECT_LE (image.getWidth(), side) << c.what;
        EXPECT_LE (image.getHeight(), side) << c.what;
    }
}

TEST (GuardedImageReader, PngDataThatInflatesPastItsRowsIsRefused)
{
    using DamagedImages::PngShape;
    const PngShape rgb{64, 64, 8, 2, false}, interlacedGrey{13, 7, 1, 0, true}, wideRgba{5, 3, 16, 6, false},
        palette{9, 9, 4, 3, false};

    // The rows' bytes: a filter byte per row and the packed pixels (over the seven
    // passes of an interlaced picture): 64 x (1 + 192); 2 + 2 + 2 + 4 + 4 + 8 + 9;
    // 3 x (1 + 40); 9 x (1 + 5).
    const struct
    {
        const char* what;
        PngShape shape;
        size_t dataBytes;
        int numChunks;
        bool read;
    } cases[] = {
        {"rgb, exactly its rows", rgb, 12352, 1, true},
        {"rgb, one byte more", rgb, 12353, 1, false},
        {"rgb, 4 MB", rgb, 4 << 20, 1, false},
        {"rgb, 4 MB over 50 chunks", rgb, 4 << 20, 50, false},
        {"interlaced 1-bit grey, exactly its rows", interlacedGrey, 31, 1, true},
        {"interlaced 1-bit grey, one byte more", interlacedGrey, 32, 1, false},
        {"16-bit rgba, exactly its rows", wideRgba, 123, 3, true},
        {"16-bit rgba, one byte more", wideRgba, 124, 3, false},
        {"4-bit palette, exactly its rows", palette, 54, 1, true},
        {"4-bit palette, one byte more", palette, 55, 1, false},
    };

    for (const auto& c : cases)
    {
        const auto bytes = DamagedImages::pngWithData (c.shape, c.dataBytes, c.numChunks);
        juce::String problem;
        const auto image = GuardedImageReader::decode (bytes.getData(), bytes.getSize(), problem);

        EXPECT_EQ (image.isValid(), c.read) << c.what << ": " << problem;
        if (c.read)
        {
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.shape.width, c.shape.height)) << c.what;
            // One byte fewer is too little for the decoder: the rows' size is exact.
            const auto shorter = DamagedImages::pngWithData (c.shape, c.dataBytes - 1, c.numChunks);
            EXPECT_TRUE (GuardedImageReader::decode (shorter.getData(), shorter.getSize(), problem).isNull()) << c.what;
        }
        else
        {
            EXPECT_EQ (problem, "damaged (the picture data inflates past what " + juce::String (c.shape.width) + " x " +
                                    juce::String (c.shape.height) + " pixels need)")
                << c.what;
        }
    }
}

TEST (GuardedImageReader, PicturesKeepTheirSizePixelsAndAlpha)
{
    juce::Image source (juce::Image::ARGB, 3, 2, true);
    source.setPixelAt (0, 0, juce::Colour (0xffff0000));
    source.setPixelAt (2, 1, juce::Colour (0x8000ff00));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (source, png);

    juce::String problem;
    const auto withAlpha = GuardedImageReader::decode (png.getData(), png.getDataSize(), problem);
    ASSERT_TRUE (withAlpha.isValid()) << problem;
    EXPECT_EQ (withAlpha.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (withAlpha.getBounds(), source.getBounds());
    EXPECT_EQ (withAlpha.getPixelAt (0, 0).getARGB(), 0xffff0000u);
    EXPECT_EQ (withAlpha.getPixelAt (1, 0).getAlpha(), 0);
    EXPECT_EQ (withAlpha.getPixelAt (2, 1).getAlpha(), 0x80);
    EXPECT_NEAR (withAlpha.getPixelAt (2, 1).getGreen(), 0xff, 6); // premultiplied storage rounds

    const auto jpegBytes = DamagedImages::jpeg (12, 5);
    const auto opaque = GuardedImageReader::decode (jpegBytes.getData(), jpegBytes.getSize(), problem);
    ASSERT_TRUE (opaque.isValid()) << problem;
    EXPECT_EQ (opaque.getFormat(), juce::Image::RGB);
    EXPECT_EQ (opaque.getWidth(), 12);
    EXPECT_EQ (opaque.getHeight(), 5);
    // A whole file decodes as JUCE's own decoder reads it.
    const auto reference = juce::ImageFileFormat::loadFrom (jpegBytes.getData(), jpegBytes.getSize());
    for (const auto& [x, y] : { std::pair (0, 0), std::pair (6, 2), std::pair (11, 4) })
        EXPECT_NEAR ((int) opaque.getPixelAt (x, y).getRed(), (int) reference.getPixelAt (x, y).getRed(), 3);
}

TEST (GuardedImageReader, ARefusedFileIsReportedOnceAsOneLineAndAMissingOneNever)
{
    const PackFixtures::ScratchFolder scratch;
    const auto damaged = scratch.folder.getChildFile ("damaged.png");
    DamagedImages::write (damaged, DamagedImages::pngClaiming (100000, 100000));
    const auto fifo = scratch.folder.getChildFile ("pipe.png");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto good = scratch.folder.getChildFile ("good.png");
    DamagedImages::write (good, DamagedImages::png (5, 7));

    testing::internal::CaptureStderr();
    EXPECT_TRUE (GuardedImageReader::loadFrom (damaged).isNull());
    EXPECT_TRUE (GuardedImageReader::loadFrom (damaged).isNull());
    EXPECT_TRUE (GuardedImageReader::loadFrom (fifo).isNull()); // never opened, so never waited on
    EXPECT_TRUE (GuardedImageReader::loadFrom (scratch.folder.getChildFile ("missing.png")).isNull());
    EXPECT_EQ (GuardedImageReader::loadFrom (good).getBounds(), juce::Rectangle<int> (5, 7));
    const auto report = juce::String (testing::internal::GetCapturedStderr());

    EXPECT_EQ (report,
               "Rumblix: picture " + damaged.getFullPathName() + ": 100000 x 100000 pixels, more than 4096 x 4096\n"
                   + "Rumblix: picture " + fifo.getFullPathName() + ": not a regular file\n");
}
