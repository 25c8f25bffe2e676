/*
 * Turns image bytes and DDS bytes into GL textures. An image is decoded to 8-bit samples on the
 * CPU, then uploaded into a texture object that is created on the first load and reused by later
 * ones. A cube map goes straight from the DDS bytes to the GPU, after its header and total size
 * have been checked. Both loaders finish checking their input before the first GL call, so
 * rejected data changes no texture, and both leave the texture they filled bound.
 */
#include "OpenGLTextures.h"

#include <stb/stb_image.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace OpenGLUtil
{
using namespace juce::gl;

namespace
{
// Assembles a little-endian value from the last byte down, whatever the machine's byte order or
// the alignment: 0A 00 00 00 gives 10. The caller must make sure that four bytes exist at offset.
std::uint32_t readU32 (const std::uint8_t* bytes, size_t offset) noexcept
{
    std::uint32_t value = 0;

    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + (size_t) i];

    return value;
}

// Doubles from 1 until n is reached: 300 gives 512, 256 stays 256, and zero or less gives 1.
int nextPowerOfTwo (int n) noexcept
{
    int p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

// Owns the decoder's buffer, so every return path of the loader frees it, also the one that
// rejects the channel count.
struct DecodedImage
{
    ~DecodedImage()
    {
        if (pixels != nullptr)
            stbi_image_free (pixels);
    }

    unsigned char* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
};

bool decode (DecodedImage& image, const void* data, int numBytes)
{
    const auto* bytes = static_cast<const stbi_uc*> (data);

    if (bytes == nullptr || numBytes <= 0)
        return false;

    // Asked first because the 8-bit and 16-bit loaders are separate calls. The final argument 0 in
    // both keeps the file's own channel count, which later picks the GL format.
    if (stbi_is_16_bit_from_memory (bytes, numBytes))
    {
        auto* wide = stbi_load_16_from_memory (bytes, numBytes, &image.width, &image.height, &image.channels, 0);

        if (wide == nullptr)
            return false;

        // Keep the high byte of every 16-bit sample, in place.
        const auto count = (size_t) image.width * (size_t) image.height * (size_t) image.channels;
        auto* narrow = reinterpret_cast<unsigned char*> (wide);

        // Writing over the source works because byte i is never ahead of sample i, which starts at
        // byte 2i. A sample 0xABCD becomes 0xAB. The buffer keeps its address, so it is freed like
        // any other.
        for (size_t i = 0; i < count; ++i)
            narrow[i] = (unsigned char) (wide[i] >> 8);

        image.pixels = narrow;
        return true;
    }

    image.pixels = stbi_load_from_memory (bytes, numBytes, &image.width, &image.height, &image.channels, 0);
    return image.pixels != nullptr;
}
} // namespace

bool loadTextureFromImageData (ImageTexture& texture, const void* data, int numBytes)
{
    DecodedImage image;

    if (! decode (image, data, numBytes) || image.channels < 1 || image.channels > 4)
        return false;

    // Both tables are indexed by channels - 1, hence the range check above. With the sRGB formats
    // the GPU converts colour to linear when sampling; one- and two-channel data is read as
    // stored.
    static constexpr GLenum pixelFormats[] = { GL_RED, GL_RG, GL_RGB, GL_RGBA };
    static constexpr GLint internalFormats[] = { GL_RED, GL_RG, GL_SRGB, GL_SRGB_ALPHA };
    const auto format = pixelFormats[image.channels - 1];
    const auto internalFormat = internalFormats[image.channels - 1];

    texture.ownerContext = juce::OpenGLContext::getCurrentContext();

    // Filters and wrap modes belong to the texture object, so a reload only has to bind it. The
    // linear minifying filter is needed because only level 0 is uploaded, and the default filter
    // expects mipmaps.
    if (texture.textureId == 0)
    {
        glGenTextures (1, &texture.textureId);
        glBindTexture (GL_TEXTURE_2D, texture.textureId);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else
    {
        glBindTexture (GL_TEXTURE_2D, texture.textureId);
    }

    // Without a current context the size is rounded up too.
    const bool npot = texture.ownerContext != nullptr && texture.ownerContext->isTextureNpotSupported();
    texture.width = npot ? image.width : nextPowerOfTwo (image.width);
    texture.height = npot ? image.height : nextPowerOfTwo (image.height);

    // Decoded rows have no padding. With GL's default alignment of 4, an RGB row 5 pixels wide (15
    // bytes) would be read as 16 and the image would skew.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);

    if (texture.width == image.width && texture.height == image.height)
    {
        glTexImage2D (GL_TEXTURE_2D, 0, internalFormat, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                      image.pixels);
    }
    else
    {
        // Storage is allocated empty and the image placed at texel 0, 0. A 300 x 200 image in 512
        // x 256 ends at u = 0.586 and v = 0.781, so texture coordinates must be scaled by the
        // image size over the stored size.
        glTexImage2D (GL_TEXTURE_2D, 0, internalFormat, texture.width, texture.height, 0, format, GL_UNSIGNED_BYTE,
                      nullptr);
        glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, format, GL_UNSIGNED_BYTE, image.pixels);
    }

    return true;
}

void releaseTexture (ImageTexture& texture)
{
    if (texture.textureId == 0 || juce::OpenGLContext::getCurrentContext() != texture.ownerContext)
        return;

    glDeleteTextures (1, &texture.textureId);
    // A zero id makes a second release do nothing and lets the next load create a new texture.
    texture.textureId = 0;
    texture.width = 0;
    texture.height = 0;
}

bool loadCubeMapFromDDS (GLuint textureId, const void* ddsData, size_t numBytes)
{
    // Magic and header take 128 bytes and the extension 20, so texels start at byte 148. The
    // length check below therefore covers every fixed offset read here.
    constexpr size_t headerSize = 128;
    constexpr size_t dataStart = headerSize + 20;
    const auto* bytes = static_cast<const std::uint8_t*> (ddsData);

    if (bytes == nullptr || numBytes < dataStart || std::memcmp (bytes, "DDS ", 4) != 0)
        return false;

    const auto height = (int) readU32 (bytes, 12);
    const auto width = (int) readU32 (bytes, 16);
    const auto mipCount = (int) readU32 (bytes, 28);
    const auto flags = readU32 (bytes, 80);

    // Bit 4 of the pixel-format flags says that the four-character code at byte 84 is in use.
    if ((flags & 4u) == 0 || std::memcmp (bytes + 84, "DX10", 4) != 0)
        return false;

    const bool halfFloat = readU32 (bytes, 128) == 10;
    const size_t texelSize = halfFloat ? 8 : 16;

    if (width < 0 || height < 0 || mipCount < 0 || mipCount > 32)
        return false;

    // The images must all be there before anything is uploaded.
    size_t needed = 0;

    // Two half-float levels of 4 x 4 and 2 x 2 need 128 + 32 = 160 bytes a face, 960 in all. The
    // subtraction below cannot wrap, since numBytes is at least dataStart.
    for (int face = 0; face < 6; ++face)
        for (int level = 0, w = width, h = height; level < mipCount; ++level, w /= 2, h /= 2)
            needed += (size_t) w * (size_t) h * texelSize;

    if (needed > numBytes - dataStart)
        return false;

    glBindTexture (GL_TEXTURE_CUBE_MAP, textureId);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    glTexParameterf (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_LOD, 0.0f);
    glTexParameterf (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LOD, (float) (mipCount - 1));

    if (mipCount == 0)
        return true;

    const auto texelType = halfFloat ? (GLenum) GL_HALF_FLOAT : (GLenum) GL_FLOAT;
    size_t offset = dataStart;

    // DDS stores all levels of one face before the next face, so the loops must keep this nesting
    // and the size formula used above. In that example the second face starts at 148 + 160 = 308.
    for (int face = 0; face < 6; ++face)
    {
        for (int level = 0, w = width, h = height; level < mipCount; ++level, w /= 2, h /= 2)
        {
            glTexImage2D ((GLenum) (GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, GL_RGBA16F, w, h, 0, GL_RGBA,
                          texelType, bytes + offset);
            offset += (size_t) w * (size_t) h * texelSize;
        }
    }

    return true;
}
} // namespace OpenGLUtil
