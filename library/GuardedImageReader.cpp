#include "GuardedImageReader.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

#include <stb/stb_image.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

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

// Each refused file version is reported once, however often the library is scanned.
bool isFirstReport (const juce::String& key)
{
    static std::mutex lock;
    static std::set<juce::String> reported;
    const std::scoped_lock scoped (lock);
    return reported.insert (key).second;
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
        const auto key = file.getFullPathName() + "|" + juce::String (size) + "|"
                         + juce::String (file.getLastModificationTime().toMilliseconds());
        if (isFirstReport (key))
            GuardedXmlReader::report ("picture " + file.getFullPathName(), problem);
    }
    return image;
}
