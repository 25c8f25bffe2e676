#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

/** Picture files as a damaged library or a hostile pack brings them, made from the
    bytes of small valid pictures. */
namespace DamagedImages
{
inline juce::MemoryBlock encode (juce::ImageFileFormat& format, int width, int height, bool alpha = false)
{
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), juce::Colour (0x80ff4020));
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock png (int width = 8, int height = 8, bool alpha = false)
{
    juce::PNGImageFormat format;
    return encode (format, width, height, alpha);
}

inline juce::MemoryBlock jpeg (int width = 8, int height = 8)
{
    juce::JPEGImageFormat format;
    return encode (format, width, height);
}

inline juce::uint32 crc32 (const juce::uint8* bytes, size_t size)
{
    juce::uint32 crc = 0xffffffff;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        block[offset + (size_t) i] = (char) ((value >> (8 * (numBytes - 1 - i))) & 0xff);
}

/** A PNG whose header claims width x height (with a correct CRC), over 8 x 8 pixels. */
inline juce::MemoryBlock pngClaiming (int width, int height)
{
    auto block = png();
    // Signature (8), IHDR length (4) and type (4), then width and height; the CRC
    // covers the type and the 13 data bytes.
    putBigEndian (block, 16, (juce::uint32) width, 4);
    putBigEndian (block, 20, (juce::uint32) height, 4);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    putBigEndian (block, 29, crc32 (bytes + 12, 17), 4);
    return block;
}

/** A JPEG whose frame header claims width x height, over 8 x 8 pixels. */
inline juce::MemoryBlock jpegClaiming (int width, int height)
{
    auto block = jpeg();
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    for (size_t i = 2; i + 9 < block.getSize(); ++i)
        if (bytes[i] == 0xff && (bytes[i + 1] == 0xc0 || bytes[i + 1] == 0xc2))
        {
            putBigEndian (block, i + 5, (juce::uint32) height, 2);
            putBigEndian (block, i + 7, (juce::uint32) width, 2);
            break;
        }
    return block;
}

/** The first half of a PNG. */
inline juce::MemoryBlock truncatedPng()
{
    const auto whole = png (64, 64, true);
    return { whole.getData(), whole.getSize() / 2 };
}

/** The PNG signature followed by random bytes. */
inline juce::MemoryBlock garbageAfterSignature()
{
    auto block = png();
    block.setSize (8);
    juce::Random random (49);
    for (int i = 0; i < 512; ++i)
    {
        const auto byte = (juce::uint8) random.nextInt (256);
        block.append (&byte, 1);
    }
    return block;
}

/** A PNG whose header CRC is wrong. */
inline juce::MemoryBlock badCrcPng()
{
    auto block = png();
    block[29] = (char) (block[29] ^ 0x5a);
    return block;
}

/** A PNG whose picture data is overwritten with noise. */
inline juce::MemoryBlock noisyDataPng()
{
    auto block = png (32, 32);
    juce::Random random (7);
    // Past the signature and the IHDR chunk (8 + 25 bytes) lies the picture data.
    for (size_t i = 45; i + 16 < block.getSize(); ++i)
        block[i] = (char) random.nextInt (256);
    return block;
}

/** The shape a PNG header declares. */
struct PngShape
{
    int width, height, bitDepth, colourType;
    bool interlaced;
};

/** A PNG of the shape whose picture data inflates to dataBytes zero bytes (rows of
    black pixels, then whatever is left over), spread over that many IDAT chunks. */
inline juce::MemoryBlock pngWithData (const PngShape& shape, size_t dataBytes, int numChunks = 1)
{
    juce::MemoryOutputStream file;
    const auto writeChunk = [&file] (const char* type, const void* data, size_t size)
    {
        juce::MemoryBlock typed (type, 4);
        typed.append (data, size);
        file.writeIntBigEndian ((int)size);
        file.write (typed.getData(), typed.getSize());
        file.writeIntBigEndian ((int)crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()));
    };

    file.write ("\x89PNG\r\n\x1a\n", 8);
    juce::MemoryOutputStream header;
    header.writeIntBigEndian (shape.width);
    header.writeIntBigEndian (shape.height);
    for (const auto byte : {shape.bitDepth, shape.colourType, 0, 0, shape.interlaced ? 1 : 0})
        header.writeByte ((char)byte);
    writeChunk ("IHDR", header.getData(), header.getDataSize());
    if (shape.colourType == 3)
        writeChunk ("PLTE", "\0\0\0", 3);

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        const juce::MemoryBlock zeros (65536, true);
        for (auto left = dataBytes; left > 0;)
        {
            const auto count = std::min (left, zeros.getSize());
            zip.write (zeros.getData(), count);
            left -= count;
        }
    }

    const auto* data = static_cast<const char*> (compressed.getData());
    const auto size = compressed.getDataSize();
    for (int i = 0; i < numChunks; ++i)
    {
        const auto begin = size * (size_t)i / (size_t)numChunks, end = size * (size_t)(i + 1) / (size_t)numChunks;
        writeChunk ("IDAT", data + begin, end - begin);
    }
    writeChunk ("IEND", nullptr, 0);
    return file.getMemoryBlock();
}

inline void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.deleteFile();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace DamagedImages
