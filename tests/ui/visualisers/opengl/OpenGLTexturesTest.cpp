/*
 * Builds DDS cube maps in memory, damages copies of them and checks that the cube map loader
 * returns false for each, as it must for a short block of zeros. The image loader is given plain
 * text and then a null pointer, and must fail without changing the caller's texture.
 */
#include "ui/visualisers/opengl/OpenGLTextures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A DDS cube map with the "DX10" header: faces of `size` x `size` RGBA texels, `mips` levels.
std::vector<juce::uint8> cubeMapDDS (int size, int mips, int dxgiFormat = 10)
{
    const size_t texel = dxgiFormat == 10 ? 8 : 16;
    size_t bytes = 0;

    // Sums one face over its levels: size 4 with 3 levels gives 16 + 4 + 1 = 21 texels, or 168
    // bytes at 8 bytes each.
    for (int level = 0, s = size; level < mips; ++level, s /= 2)
        bytes += (size_t) (s * s) * texel;

    // The 148 bytes are the magic (4), the DDS header (124) and the DX10 extension (20); the six
    // faces follow.
    std::vector<juce::uint8> dds (148 + 6 * bytes, 0);
    const auto put = [&dds] (size_t offset, juce::uint32 value) { std::memcpy (dds.data() + offset, &value, 4); };
    std::memcpy (dds.data(), "DDS ", 4);
    put (12, (juce::uint32) size);
    put (16, (juce::uint32) size);
    put (28, (juce::uint32) mips);
    put (80, 4);
    std::memcpy (dds.data() + 84, "DX10", 4);
    put (128, (juce::uint32) dxgiFormat);
    return dds;
}
} // namespace

// Data the loaders cannot use is refused before any OpenGL call, so no context is needed.
TEST (OpenGLTextures, UnusableDataIsRefusedAndLeavesTheTextureAlone)
{
    auto noDX10 = cubeMapDDS (4, 2);
    std::memcpy (noDX10.data() + 84, "DXT5", 4);
    auto badMagic = cubeMapDDS (4, 2);
    badMagic[0] = 'X';
    auto truncated = cubeMapDDS (4, 3);
    truncated.resize (truncated.size() - 1);
    auto fullFloatTruncated = cubeMapDDS (4, 1, 2);
    // Leaves 16 texels of 8 bytes per face, 916 bytes in all, while format 2 takes 16 bytes per
    // texel, 1684 in all.
    fullFloatTruncated.resize (148 + 6 * 16 * 8);

    const std::pair<const char*, std::vector<juce::uint8>> cubeMaps[] = {
        { "no extended header", noDX10 },
        { "not DDS", badMagic },
        { "one byte short", truncated },
        { "float texels sized as half floats", fullFloatTruncated },
        { "header only", std::vector<juce::uint8> (100, 0) },
    };

    for (const auto& [name, data] : cubeMaps)
        EXPECT_FALSE (OpenGLUtil::loadCubeMapFromDDS (1, data.data(), data.size())) << name;

    OpenGLUtil::ImageTexture texture;
    const char garbage[] = "not an image at all";
    EXPECT_FALSE (OpenGLUtil::loadTextureFromImageData (texture, garbage, (int) sizeof (garbage)));
    EXPECT_FALSE (OpenGLUtil::loadTextureFromImageData (texture, nullptr, 0));
    EXPECT_EQ (texture.textureId, 0u);
    EXPECT_EQ (texture.width, 0);
}
