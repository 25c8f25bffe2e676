#include "GuardedImageReader.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

#include <stb/stb_image.h>
#include <zlib.h>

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

    for (size_t pos = 8; problem.isEmpty() && pos + 8 <= numBytes;)
    {
        const auto length = (size_t)juce::ByteOrder::bigEndianInt (bytes + pos);
        const auto* type = bytes + pos + 4;
        const auto* data = bytes + pos + 8;
        if (length > numBytes - pos - 8)
            break;
        pos += 12 + length;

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

juce::Image GuardedImageReader::decode (const void* data, size_t numBytes, juce::String& problem)
{
    problem.clear();
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr || numBytes == 0)
        problem = "empty";
    else if ((juce::int64) numBytes > maxFileBytes)
        problem = "larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";
    else if (! isPng (bytes, numBytes) && ! isJpeg (bytes, numBytes))
        problem = "not a PNG or JPEG picture";
    if (problem.isNotEmpty())
        return {};

    // stb_image refuses a huge PNG header only as "unknown image type": its size is
    // read here, so that the report says what is wrong.
    const auto length = (int) numBytes;
    juce::int64 width = 0, height = 0;
    if (isPng (bytes, numBytes) && numBytes >= 24 && std::memcmp (bytes + 12, "IHDR", 4) == 0)
    {
        width = juce::ByteOrder::bigEndianInt (bytes + 16);
        height = juce::ByteOrder::bigEndianInt (bytes + 20);
    }
    else if (int w = 0, h = 0, channels = 0; stbi_info_from_memory (bytes, length, &w, &h, &channels) != 0)
    {
        width = w;
        height = h;
    }
    else
    {
        problem = decoderReason();
        return {};
    }

    const auto tooLarge = [] (juce::int64 w, juce::int64 h) { return w <= 0 || h <= 0 || w > maxSide || h > maxSide; };
    if (tooLarge (width, height))
    {
        problem = juce::String (width) + " x " + juce::String (height) + " pixels, "
                  + (width <= 0 || height <= 0 ? juce::String ("none to show")
                                               : "more than " + juce::String (maxSide) + " x " + juce::String (maxSide));
        return {};
    }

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

    juce::String problem;
    juce::Image image;
    const auto size = file.getSize();

    if (! SafePaths::isRegularFile (file))
        problem = "not a regular file";
    else if (size > maxFileBytes)
        problem = "larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";
    else
    {
        // The limit holds while reading too: a file that grows meanwhile is not followed.
        juce::MemoryBlock data;
        juce::FileInputStream in (file);
        if (in.openedOk())
            in.readIntoMemoryBlock (data, (ssize_t) maxFileBytes + 1);
        if (! in.openedOk() || in.getStatus().failed())
            problem = "cannot be read";
        else
            image = decode (data.getData(), data.getSize(), problem);
    }

    if (problem.isNotEmpty())
    {
        // Each refused file version is reported once, however often the library is scanned.
        const auto key = "picture|" + file.getFullPathName() + "|" + juce::String (size) + "|"
                         + juce::String (file.getLastModificationTime().toMilliseconds());
        if (GuardedXmlReader::isFirstReport (key))
            GuardedXmlReader::report ("picture " + file.getFullPathName(), problem);
    }
    return image;
}
