/*
 * Runs GuardedImageReader over damaged, oversized and valid pictures and checks its three ways in.
 * decode has to return either a picture or a reason, readHeader has to agree with decode without
 * decoding anything itself, and loadFrom has to report refused files on stderr. The bytes come
 * from DamagedImages and from encodePng below, which covers the PNG colour types, depths, filters
 * and interlacing. Most tests walk a table of cases and label failures with the case's name.
 */
#include "library/GuardedImageReader.h"

#include "DamagedImages.h"
#include "PackFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

namespace
{
// What a case demands: refused wants a null image and a matching reason, read a valid image and no
// reason. For either, just the checks after the branches apply.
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
    // pngClaiming renews the header's CRC, so those cases are refused for their size and not for a
    // checksum. A wrong CRC alone is no ground for refusal, as the bad header crc case shows. The
    // limit is inclusive: a side of 4096 is read, 4097 is refused.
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
        // Holds for every outcome: an image and a reason exclude each other, and one of them is
        // there. A null image has width and height 0, so the size checks below pass for it too.
        EXPECT_EQ (image.isNull(), problem.isNotEmpty()) << c.what;
        EXPECT_LE (image.getWidth(), side) << c.what;
        EXPECT_LE (image.getHeight(), side) << c.what;
    }
}

TEST (GuardedImageReader, PngDataThatInflatesPastItsRowsIsRefused)
{
    using DamagedImages::PngShape;
    // Rows are padded to whole bytes: nine 4-bit pixels are 36 bits, so 5 bytes. The last
    // interlace pass of the 13 x 7 picture has rows 1, 3 and 5 with 13 one-bit pixels each, which
    // makes 3 x (1 + 2) = 9 bytes.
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
        // Splitting the data over several chunks shows that the limit applies to their sum, not to
        // each chunk on its own.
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
            // The whole text is compared, so a refusal for some other damage does not pass for
            // this one.
            EXPECT_EQ (problem, "damaged (the picture data inflates past what " + juce::String (c.shape.width) + " x " +
                                    juce::String (c.shape.height) + " pixels need)")
                << c.what;
        }
    }
}

TEST (GuardedImageReader, PicturesKeepTheirSizePixelsAndAlpha)
{
    // Starts out cleared, so the pixels not set below are fully transparent; (1, 0) is checked as
    // one of them.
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
    // The first, a middle and the last column of the 12 x 5 picture, the last point being its
    // bottom right corner.
    for (const auto& [x, y] : { std::pair (0, 0), std::pair (6, 2), std::pair (11, 4) })
        EXPECT_NEAR ((int) opaque.getPixelAt (x, y).getRed(), (int) reference.getPixelAt (x, y).getRed(), 3);
}

TEST (GuardedImageReader, ARefusedFileIsReportedOnceAsOneLineAndAMissingOneNever)
{
    const PackFixtures::ScratchFolder scratch;
    const auto damaged = scratch.folder.getChildFile ("damaged.png");
    DamagedImages::write (damaged, DamagedImages::pngClaiming (100000, 100000));
    const auto fifo = scratch.folder.getChildFile ("pipe.png");
    // Opening a FIFO for reading blocks until a writer turns up, and none does here, so a reader
    // that opened it would hang the test.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto good = scratch.folder.getChildFile ("good.png");
    DamagedImages::write (good, DamagedImages::png (5, 7));

    testing::internal::CaptureStderr();
    EXPECT_TRUE (GuardedImageReader::loadFrom (damaged).isNull());
    // The second load of the same file has to be refused again but add no second line to the
    // report.
    EXPECT_TRUE (GuardedImageReader::loadFrom (damaged).isNull());
    EXPECT_TRUE (GuardedImageReader::loadFrom (fifo).isNull()); // never opened, so never waited on
    EXPECT_TRUE (GuardedImageReader::loadFrom (scratch.folder.getChildFile ("missing.png")).isNull());
    EXPECT_EQ (GuardedImageReader::loadFrom (good).getBounds(), juce::Rectangle<int> (5, 7));
    const auto report = juce::String (testing::internal::GetCapturedStderr());

    // One line per refused file, in the order of the calls. Comparing the whole text also shows
    // that the missing and the good file printed nothing.
    EXPECT_EQ (report,
               "Rumblix: picture " + damaged.getFullPathName() + ": 100000 x 100000 pixels, more than 4096 x 4096\n"
                   + "Rumblix: picture " + fifo.getFullPathName() + ": not a regular file\n");
}

namespace
{
/** A PNG of any colour type, depth and row filter, with sample (x, y, channel) as its
    pixel values, encoded here so that forms JUCE's writer never makes are covered. */
struct PngForm
{
    const char* what;
    int bitDepth, colourType;
    bool interlaced = false;
    // The PNG filter type, 0 to 4, used for every row; it indexes the predictor table in
    // encodePng.
    int filter = 0;
    bool transparency = false;
};

// Lays out the rows pass by pass, filters them into raw, then compresses raw into one IDAT chunk
// between the header chunks and IEND. form.filter has to lie within 0 to 4, and nothing checks
// that.
juce::MemoryBlock encodePng (const PngForm& form, int width, int height)
{
    const int channels = form.colourType == 2 ? 3 : form.colourType == 4 ? 2 : form.colourType == 6 ? 4 : 1;
    // The palette written below has 16 entries, so indices stop at 15 even when they are stored in
    // 8 bits.
    const int maxValue = form.colourType == 3 ? 15 : (1 << form.bitDepth) - 1;
    // Neighbouring pixels and channels get different values, so a mix-up shows. The corner's
    // channels come to 3, 8 and 13 at 8 bits or more, which the transparent colour below relies
    // on.
    const auto sample = [&] (int x, int y, int c) { return (x * 7 + y * 13 + c * 5 + 3) % (maxValue + 1); };
    // The distance in bytes to the matching byte of the pixel on the left, at least 1: a 4-bit
    // palette gives 4 / 8 = 0 and is raised to 1, 16-bit RGBA gives 8.
    const int bpp = juce::jmax (1, channels * form.bitDepth / 8);

    juce::MemoryBlock raw;
    const auto addPass = [&] (int x0, int y0, int dx, int dy)
    {
        // Rounds up to count the columns and rows the pass touches: with width 11, x0 = 4 and dx =
        // 8 it is 14 / 8 = 1, column 4 alone. An empty pass adds nothing, not even a filter byte.
        const int w = (width - x0 + dx - 1) / dx, h = (height - y0 + dy - 1) / dy;
        if (w <= 0 || h <= 0)
            return;
        // All zero at the start of each pass, because PNG filters treat the row above a pass's
        // first row as zeros.
        std::vector<juce::uint8> previous ((size_t) ((w * channels * form.bitDepth + 7) / 8), 0);
        for (int j = 0; j < h; ++j)
        {
            std::vector<juce::uint8> row (previous.size(), 0);
            for (int i = 0, bit = 0; i < w; ++i)
                for (int c = 0; c < channels; ++c, bit += form.bitDepth)
                {
                    const auto v = sample (x0 + i * dx, y0 + j * dy, c);
                    // 16-bit samples go high byte first. Smaller ones fill a byte from its high
                    // bits: at 2 bits the second sample is shifted by 8 - 2 - 2 = 4.
                    if (form.bitDepth == 16)
                    {
                        row[(size_t) bit / 8] = (juce::uint8) (v >> 8);
                        row[(size_t) bit / 8 + 1] = (juce::uint8) v;
                    }
                    else
                        row[(size_t) bit / 8] |= (juce::uint8) (v << (8 - form.bitDepth - bit % 8));
                }
            const juce::uint8 filterByte = (juce::uint8) form.filter;
            raw.append (&filterByte, 1);
            for (size_t k = 0; k < row.size(); ++k)
            {
                // The unfiltered bytes to the left, above, and above left; to the left of the row
                // they count as 0.
                const int a = k >= (size_t) bpp ? row[k - (size_t) bpp] : 0, b = previous[k],
                          c = k >= (size_t) bpp ? previous[k - (size_t) bpp] : 0;
                const int p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
                // In the order of the filter types: None, Sub, Up, Average, Paeth. Paeth takes the
                // neighbour closest to a + b - c, with ties going to a, then b: for a = 10, b =
                // 20, c = 12 the estimate is 18, so b is taken.
                const int predictor[] = { 0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c };
                // The difference wraps modulo 256, and the decoder's addition wraps it back: 3 - 8
                // is stored as 251.
                const auto byte = (juce::uint8) (row[k] - predictor[form.filter]);
                raw.append (&byte, 1);
            }
            previous = row;
        }
    };
    // The start and step of the seven Adam7 passes. The first pass begins at (0, 0), so the corner
    // is the first pixel in the data even when interlaced.
    if (form.interlaced)
        for (const auto& [x0, y0, dx, dy] : { std::array { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                              { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } })
            addPass (x0, y0, dx, dy);
    else
        addPass (0, 0, 1, 1);

    juce::MemoryOutputStream file;
    const auto writeChunk = [&file] (const char* type, const void* data, size_t size)
    {
        // The CRC covers type and data, so the two are joined first; the length field counts the
        // data alone.
        juce::MemoryBlock typed (type, 4);
        typed.append (data, size);
        file.writeIntBigEndian ((int) size);
        file.write (typed.getData(), typed.getSize());
        file.writeIntBigEndian ((int) DamagedImages::crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()));
    };
    file.write ("\x89PNG\r\n\x1a\n", 8);
    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    for (const auto byte : { form.bitDepth, form.colourType, 0, 0, form.interlaced ? 1 : 0 })
        header.writeByte ((char) byte);
    writeChunk ("IHDR", header.getData(), header.getDataSize());
    if (form.colourType == 3)
    {
        // Three bytes per entry. The corner has index 3 in the palette forms, which is the colour
        // 48, 228, 231.
        juce::MemoryBlock palette;
        for (int i = 0; i < 16; ++i)
            for (const auto v : { i * 16, 255 - i * 9, (i * 77) % 256 })
            {
                const auto byte = (juce::uint8) v;
                palette.append (&byte, 1);
            }
        writeChunk ("PLTE", palette.getData(), palette.getSize());
    }
    // PNG wants this chunk after the palette and before the picture data, so the order of the
    // writeChunk calls matters.
    if (form.transparency)
    {
        // Palette: an alpha per entry; grey and RGB: one colour made transparent.
        const juce::uint8 alphas[] = { 0x40, 0x80, 0xc0, 0x10, 0x00, 0xff, 0x22 };
        const juce::uint8 colour[] = { 0, 3, 0, 8, 0, 13 }; // the corner's own colour
        // Seven alphas for 16 entries: the rest stay opaque, and the corner's entry 3 gets 0x10.
        // Otherwise the colour has two bytes per channel, high byte first, so grey takes the first
        // 2 bytes and RGB all 6.
        if (form.colourType == 3)
            writeChunk ("tRNS", alphas, sizeof (alphas));
        else
            writeChunk ("tRNS", colour, form.colourType == 0 ? 2 : 6);
    }
    juce::MemoryOutputStream compressed;
    {
        // The inner scope ends the stream, whose destructor flushes the last compressed bytes,
        // before compressed is read.
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (raw.getData(), raw.getSize());
    }
    writeChunk ("IDAT", compressed.getData(), compressed.getDataSize());
    writeChunk ("IEND", nullptr, 0);
    return file.getMemoryBlock();
}
} // namespace

TEST (GuardedImageReader, TheHeaderGivesTheSizeAndTheCornerPixelAsTheDecodedPictureHasIt)
{
    const PngForm forms[] = {
        { "grey 1 bit", 1, 0 },          { "grey 2 bits", 2, 0 },         { "grey 4 bits", 4, 0 },
        { "grey 8 bits", 8, 0 },         { "grey 16 bits", 16, 0 },       { "grey, transparent colour", 8, 0, false, 0, true },
        { "RGB 8 bits", 8, 2 },          { "RGB 16 bits", 16, 2 },        { "RGB, transparent colour", 8, 2, false, 0, true },
        { "grey 16, transparent colour", 16, 0, false, 0, true }, { "RGB 16, transparent colour", 16, 2, false, 0, true },
        { "palette 4 bits", 4, 3 },      { "palette 8 bits", 8, 3 },      { "palette with alpha", 8, 3, false, 0, true },
        { "grey and alpha", 8, 4 },      { "grey and alpha 16", 16, 4 },  { "RGBA 8 bits", 8, 6 },
        { "RGBA 16 bits", 16, 6 },       { "interlaced RGBA", 8, 6, true }, { "interlaced palette", 4, 3, true, 2, true },
        { "Sub filter", 8, 6, false, 1 }, { "Up filter", 8, 2, false, 2 }, { "Average filter", 16, 6, false, 3 },
        { "Paeth filter", 8, 4, false, 4 },
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.what);
        // 11 pixels do not fill whole bytes at the small depths: at 1 bit a row takes 2 bytes with
        // 5 bits unused, at 4 bits 6 bytes with 4 unused.
        const auto bytes = encodePng (form, 11, 9);
        juce::String problem;
        const auto decoded = GuardedImageReader::decode (bytes.getData(), bytes.getSize(), problem);
        ASSERT_TRUE (decoded.isValid()) << problem;

        GuardedImageReader::Header header;
        ASSERT_TRUE (GuardedImageReader::readHeader (bytes.getData(), bytes.getSize(), header, problem)) << problem;
        EXPECT_EQ (header.width, 11);
        EXPECT_EQ (header.height, 9);
        ASSERT_TRUE (header.hasCorner);
        // The decoded pixel is the reference, not the source colour, so whatever rounding a
        // translucent pixel goes through has to be matched as well. Hex text makes a failure
        // readable by channel.
        EXPECT_EQ (juce::String::toHexString ((int) header.corner.getARGB()),
                   juce::String::toHexString ((int) decoded.getPixelAt (0, 0).getARGB()));
    }

    // A JPEG gives its size only; a PNG cut off before its end and the files a decode
    // refuses by their header are refused, and nothing is decoded for any of them.
    const auto decodedBefore = GuardedImageReader::getNumDecoded();
    const auto jpegBytes = DamagedImages::jpeg (12, 5);
    GuardedImageReader::Header header;
    juce::String problem;
    ASSERT_TRUE (GuardedImageReader::readHeader (jpegBytes.getData(), jpegBytes.getSize(), header, problem));
    EXPECT_EQ (header.width, 12);
    EXPECT_EQ (header.height, 5);
    EXPECT_FALSE (header.hasCorner);

    // The truncated PNG is called cut off here, while decode calls the same bytes damaged.
    const std::pair<juce::MemoryBlock, const char*> refused[] = {
        { DamagedImages::truncatedPng(), "cut off" },
        { DamagedImages::pngClaiming (100000, 100000), "100000 x 100000 pixels" },
        { DamagedImages::jpegClaiming (65000, 65000), "65000 x 65000 pixels" },
        { DamagedImages::garbageAfterSignature(), "damaged" },
        { juce::MemoryBlock ("GIF89a", 6), "not a PNG or JPEG" },
    };
    for (const auto& [bytes, reason] : refused)
    {
        EXPECT_FALSE (GuardedImageReader::readHeader (bytes.getData(), bytes.getSize(), header, problem)) << reason;
        EXPECT_TRUE (problem.contains (reason)) << problem;
    }
    // The count was taken after the loop over the forms, whose decode calls would blur it. It has
    // to stand still over one accepted JPEG header and five refusals.
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore);
}
