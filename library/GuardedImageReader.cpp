#include "GuardedImageReader.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

#include <stb/stb_image.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
bool isPng (const juce::uint8* bytes, size_t numBytes)
{
    static constexpr juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    return numBytes >= sizeof (signature) && std::memcmp (bytes, signature, sizeof (signature)) == 0;
}

bool isJpeg (const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

juce::String decoderReason()
{
    // stb_image says "unknown image type" when no reader takes the header.
    const juce::String reason (stbi_failure_reason());
    if (reason.isEmpty())
        return "damaged";
    return "damaged (" + (reason == "unknown image type" ? juce::String ("the header does not read") : reason) + ")";
}

/** The bytes a PNG's picture data inflates to: per row a filter byte and the packed
    pixels, over the seven passes of an interlaced picture. Unknown colour types and
    depths count as the widest (the decoder refuses them). */
juce::int64 pngDataBytes (juce::int64 width, juce::int64 height, int bitDepth, int colourType, bool interlaced)
{
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    const juce::int64 bitsPerPixel = channels * (bitDepth >= 1 && bitDepth <= 16 ? bitDepth : 16);
    const auto rows = [bitsPerPixel] (juce::int64 w, juce::int64 h)
    { return w > 0 && h > 0 ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0; };

    if (!interlaced)
        return rows (width, height);

    // Adam7: first column, first row, column step and row step of each pass.
    static constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    juce::int64 total = 0;
    for (const auto& [x, y, dx, dy] : passes)
        total += rows ((width - x + dx - 1) / dx, (height - y + dy - 1) / dy);
    return total;
}

/** One chunk of a PNG: its four-letter type, its data and the data's length. */
struct PngChunk
{
    const juce::uint8* type = nullptr;
    const juce::uint8* data = nullptr;
    size_t length = 0;
};

/** The chunk at pos, moving pos past it; false at the end, or at a chunk that claims
    more bytes than the file holds. */
bool nextPngChunk (const juce::uint8* bytes, size_t numBytes, size_t& pos, PngChunk& chunk)
{
    if (pos + 8 > numBytes)
        return false;
    const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + pos);
    if (length > numBytes - pos - 8)
        return false;
    chunk = { bytes + pos + 4, bytes + pos + 8, length };
    pos += 12 + length;
    return true;
}

/** Inflates a PNG's picture data (its IDAT chunks, in order) into a small scratch
    buffer, only counting, and says why when it grows past what the header's rows need.
    The decoder inflates everything into one growing block, so a small file of
    repeated bytes would otherwise take gigabytes. Damaged chunks or data end the count
    and are left to the decoder to refuse. */
juce::String checkPngDataSize (const juce::uint8* bytes, size_t numBytes)
{
    z_stream zip{};
    bool started = false, rawDeflate = false;
    juce::int64 width = 0, height = 0, allowed = -1, inflated = 0;
    std::vector<Bytef> scratch (32768);
    juce::String problem;

    PngChunk chunk;
    for (size_t pos = 8; problem.isEmpty() && nextPngChunk (bytes, numBytes, pos, chunk);)
    {
        const auto [type, data, length] = chunk;

        if (std::memcmp (type, "CgBI", 4) == 0)
        {
            rawDeflate = true; // Apple's variant stores deflate data without the zlib header
        }
        else if (std::memcmp (type, "IHDR", 4) == 0 && length >= 13)
        {
            width = juce::ByteOrder::bigEndianInt (data);
            height = juce::ByteOrder::bigEndianInt (data + 4);
            if (width > GuardedImageReader::maxSide || height > GuardedImageReader::maxSide)
                break; // refused by its size
            allowed = pngDataBytes (width, height, data[8], data[9], data[12] != 0);
        }
        else if (std::memcmp (type, "IEND", 4) == 0 || (std::memcmp (type, "IDAT", 4) == 0 && allowed < 0))
        {
            break;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            if (!started && inflateInit2 (&zip, rawDeflate ? -MAX_WBITS : MAX_WBITS) != Z_OK)
                break;
            started = true;

            zip.next_in = const_cast<Bytef*> (data);
            zip.avail_in = (uInt)length;
            int result = Z_OK;
            while (result == Z_OK && problem.isEmpty() && (zip.avail_in > 0 || zip.avail_out == 0))
            {
                zip.next_out = scratch.data();
                zip.avail_out = (uInt)scratch.size();
                result = inflate (&zip, Z_NO_FLUSH);
                inflated += (juce::int64) (scratch.size() - zip.avail_out);
                if (inflated > allowed)
                    problem = "damaged (the picture data inflates past what " + juce::String (width) + " x " +
                              juce::String (height) + " pixels need)";
                else if (result == Z_BUF_ERROR && zip.avail_in == 0)
                    result = Z_OK; // the next chunk goes on
            }
            if (result != Z_OK)
                break;
        }
    }

    if (started)
        inflateEnd (&zip);
    return problem;
}
} // namespace

namespace
{
std::atomic<int> numDecoded { 0 };

bool tooLarge (juce::int64 w, juce::int64 h)
{
    return w <= 0 || h <= 0 || w > GuardedImageReader::maxSide || h > GuardedImageReader::maxSide;
}

/** Checks the kind and the size a header claims; the reason when refused. */
juce::String checkKindAndSize (const juce::uint8* bytes, size_t numBytes, juce::int64& width, juce::int64& height)
{
    using Reader = GuardedImageReader;
    if (bytes == nullptr || numBytes == 0)
        return "empty";
    if ((juce::int64) numBytes > Reader::maxFileBytes)
        return "larger than " + juce::String (Reader::maxFileBytes / (1024 * 1024)) + " MB";
    if (! isPng (bytes, numBytes) && ! isJpeg (bytes, numBytes))
        return "not a PNG or JPEG picture";

    // stb_image refuses a huge PNG header only as "unknown image type": its size is
    // read here, so that the report says what is wrong.
    if (isPng (bytes, numBytes) && numBytes >= 24 && std::memcmp (bytes + 12, "IHDR", 4) == 0)
    {
        width = juce::ByteOrder::bigEndianInt (bytes + 16);
        height = juce::ByteOrder::bigEndianInt (bytes + 20);
    }
    else if (int w = 0, h = 0, channels = 0; stbi_info_from_memory (bytes, (int) numBytes, &w, &h, &channels) != 0)
    {
        width = w;
        height = h;
    }
    else
    {
        return decoderReason();
    }

    if (tooLarge (width, height))
        return juce::String (width) + " x " + juce::String (height) + " pixels, "
               + (width <= 0 || height <= 0 ? juce::String ("none to show")
                                            : "more than " + juce::String (Reader::maxSide) + " x " + juce::String (Reader::maxSide));
    return {};
}

/** Walks a PNG's chunks to its end and reads the pixel at (0, 0) as the decoder
    gives it: the first pixel of the first row is stored unchanged by every row filter
    (they only add neighbours, which are zero there), also in an interlaced picture's
    first pass. Only the first few bytes of the picture data are inflated. The reason
    when the file ends before its last chunk. */
juce::String readPngCorner (const juce::uint8* bytes, size_t numBytes, GuardedImageReader::Header& header)
{
    int bitDepth = 0, colourType = -1;
    const juce::uint8* palette = nullptr;
    const juce::uint8* transparency = nullptr;
    size_t paletteSize = 0, transparencySize = 0;
    bool appleVariant = false, ended = false, started = false;

    z_stream zip{};
    juce::uint8 row[1 + 8] {}; // filter byte and one pixel of at most 4 x 16 bits
    size_t needed = 0, got = 0;

    PngChunk chunk;
    for (size_t pos = 8; nextPngChunk (bytes, numBytes, pos, chunk);)
    {
        const auto [type, data, length] = chunk;

        if (std::memcmp (type, "IEND", 4) == 0)
        {
            ended = true;
            break;
        }
        if (std::memcmp (type, "CgBI", 4) == 0)
            appleVariant = true;
        else if (std::memcmp (type, "IHDR", 4) == 0 && length >= 13)
        {
            bitDepth = data[8];
            colourType = data[9];
            const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
            if (bitDepth >= 1 && bitDepth <= 16)
                needed = 1 + (size_t) (channels * bitDepth + 7) / 8;
        }
        else if (std::memcmp (type, "PLTE", 4) == 0)
        {
            palette = data;
            paletteSize = length;
        }
        else if (std::memcmp (type, "tRNS", 4) == 0)
        {
            transparency = data;
            transparencySize = length;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0 && ! appleVariant && needed > 0 && got < needed)
        {
            if (! started && inflateInit (&zip) != Z_OK)
            {
                needed = 0;
                continue;
            }
            started = true;
            zip.next_in = const_cast<Bytef*> (data);
            zip.avail_in = (uInt) length;
            zip.next_out = row + got;
            zip.avail_out = (uInt) (needed - got);
            const auto result = inflate (&zip, Z_NO_FLUSH);
            got = needed - zip.avail_out;
            if (result != Z_OK && result != Z_BUF_ERROR && got < needed)
                needed = 0; // damaged data: no corner
        }
    }
    if (started)
        inflateEnd (&zip);

    if (! ended)
        return "damaged (cut off before its end)";
    if (needed == 0 || got < needed || row[0] > 4)
        return {};

    const auto* pixel = row + 1;
    const auto sample = [&] (int i) -> int
    {
        if (bitDepth == 16)
            return pixel[2 * i];
        if (bitDepth == 8)
            return pixel[i];
        return (pixel[0] >> (8 - bitDepth)) & ((1 << bitDepth) - 1);
    };
    const auto grey = [&] (int i) { return bitDepth < 8 ? sample (i) * 255 / ((1 << bitDepth) - 1) : sample (i); };

    // Grey and RGB pictures with a transparent colour decode with alpha: 0 where a
    // pixel has exactly that colour (16 bits compared in full, fewer by the low byte).
    const auto isTransparentColour = [&] (int numChannels)
    {
        if (transparency == nullptr || transparencySize < (size_t) numChannels * 2)
            return false;
        for (int i = 0; i < numChannels; ++i)
        {
            const int stated = (transparency[2 * i] << 8) | transparency[2 * i + 1];
            const int value = bitDepth == 16 ? (pixel[2 * i] << 8) | pixel[2 * i + 1] : sample (i);
            if (value != (bitDepth == 16 ? stated : (stated & 255)))
                return false;
        }
        return true;
    };

    int r = 0, g = 0, b = 0, a = 255;
    bool hasAlpha = false;
    switch (colourType)
    {
        case 0:
            r = g = b = grey (0);
            hasAlpha = transparency != nullptr;
            a = isTransparentColour (1) ? 0 : 255;
            break;
        case 2:
            r = sample (0); g = sample (1); b = sample (2);
            hasAlpha = transparency != nullptr;
            a = isTransparentColour (3) ? 0 : 255;
            break;
        case 3:
        {
            const auto index = (size_t) sample (0);
            if (palette == nullptr || index * 3 + 2 >= paletteSize)
                return {};
            r = palette[index * 3];
            g = palette[index * 3 + 1];
            b = palette[index * 3 + 2];
            hasAlpha = transparency != nullptr;
            a = hasAlpha && index < transparencySize ? transparency[index] : 255;
            break;
        }
        case 4: r = g = b = sample (0); a = sample (1); hasAlpha = true; break;
        case 6: r = sample (0); g = sample (1); b = sample (2); a = sample (3); hasAlpha = true; break;
        default: return {};
    }

    // As the decoded picture holds it: premultiplied when it has alpha.
    juce::PixelARGB argb;
    argb.setARGB ((juce::uint8) (hasAlpha ? a : 255), (juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
    if (hasAlpha)
        argb.premultiply();
    header.corner = juce::Colour (argb.getUnpremultiplied());
    header.hasCorner = true;
    return {};
}

void reportOnce (const juce::File& file, juce::int64 size, const juce::String& problem)
{
    // Each refused file version is reported once, however often the library is scanned.
    const auto key = "picture|" + file.getFullPathName() + "|" + juce::String (size) + "|"
                     + juce::String (file.getLastModificationTime().toMilliseconds());
    if (GuardedXmlReader::isFirstReport (key))
        GuardedXmlReader::report ("picture " + file.getFullPathName(), problem);
}

/** Reads a whole file, bounded by the reader's limit; the reason when it cannot. */
juce::String readBounded (const juce::File& file, juce::MemoryBlock& data)
{
    if (! SafePaths::isRegularFile (file))
        return "not a regular file";
    if (file.getSize() > GuardedImageReader::maxFileBytes)
        return "larger than " + juce::String (GuardedImageReader::maxFileBytes / (1024 * 1024)) + " MB";

    // The limit holds while reading too: a file that grows meanwhile is not followed.
    juce::FileInputStream in (file);
    if (in.openedOk())
        in.readIntoMemoryBlock (data, (ssize_t) GuardedImageReader::maxFileBytes + 1);
    if (! in.openedOk() || in.getStatus().failed())
        return "cannot be read";
    return {};
}
} // namespace

bool GuardedImageReader::readHeader (const void* data, size_t numBytes, Header& header, juce::String& problem)
{
    header = {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::int64 width = 0, height = 0;
    problem = checkKindAndSize (bytes, numBytes, width, height);
    if (problem.isEmpty() && isPng (bytes, numBytes))
        problem = readPngCorner (bytes, numBytes, header);
    if (problem.isNotEmpty())
    {
        header = {};
        return false;
    }
    header.width = (int) width;
    header.height = (int) height;
    return true;
}

bool GuardedImageReader::readHeader (const juce::File& file, Header& header)
{
    header = {};
    if (! file.exists())
        return false;

    juce::MemoryBlock data;
    auto problem = readBounded (file, data);
    if (problem.isEmpty())
        readHeader (data.getData(), data.getSize(), header, problem);
    if (problem.isNotEmpty())
        reportOnce (file, file.getSize(), problem);
    return problem.isEmpty();
}

int GuardedImageReader::getNumDecoded() noexcept
{
    return numDecoded.load();
}

juce::Image GuardedImageReader::decode (const void* data, size_t numBytes, juce::String& problem)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto length = (int) numBytes;
    juce::int64 width = 0, height = 0;
    if (problem = checkKindAndSize (bytes, numBytes, width, height); problem.isNotEmpty())
        return {};

    if (isPng (bytes, numBytes))
        if (problem = checkPngDataSize (bytes, numBytes); problem.isNotEmpty())
            return {};

    int decodedWidth = 0, decodedHeight = 0, decodedChannels = 0;
    const std::unique_ptr<stbi_uc, void (*) (void*)> pixels (
        stbi_load_from_memory (bytes, length, &decodedWidth, &decodedHeight, &decodedChannels, 4), stbi_image_free);
    if (pixels == nullptr || tooLarge (decodedWidth, decodedHeight))
    {
        problem = decoderReason();
        return {};
    }
    ++numDecoded;

    const bool hasAlpha = decodedChannels == 2 || decodedChannels == 4;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, decodedWidth, decodedHeight, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < decodedHeight; ++y)
    {
        const auto* source = pixels.get() + (size_t) y * (size_t) decodedWidth * 4;
        for (int x = 0; x < decodedWidth; ++x, source += 4)
        {
            auto* target = bitmap.getPixelPointer (x, y);
            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (target);
                pixel->setARGB (source[3], source[0], source[1], source[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (target)->setARGB (0xff, source[0], source[1], source[2]);
            }
        }
    }

    return image;
}

juce::Image GuardedImageReader::loadFrom (const juce::File& file)
{
    if (! file.exists())
        return {};

    juce::Image image;
    juce::MemoryBlock data;
    auto problem = readBounded (file, data);
    if (problem.isEmpty())
        image = decode (data.getData(), data.getSize(), problem);
    if (problem.isNotEmpty())
        reportOnce (file, file.getSize(), problem);
    return image;
}
