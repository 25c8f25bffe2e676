#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstddef>

/** Texture helpers of the render programs: 2-D textures decoded from embedded images
    (PNG and the other formats stb_image reads) and cube maps filled from DDS data with
    the "DX10" extended header. Render thread only, with the context current. */
namespace OpenGLUtil
{
/** A 2-D texture made from an image. width and height are the allocated size (after any
    power-of-two rounding); ownerContext is the context current when it was created. */
struct ImageTexture
{
    GLuint textureId = 0;
    int width = 0;
    int height = 0;
    juce::OpenGLContext* ownerContext = nullptr;
};

/** Decodes an image from memory and uploads it as `texture` (1 channel: red, 2: red-green,
    3 and 4: sRGB). 16-bit images keep the high byte of each sample. Returns false and
    leaves the texture unchanged when the data does not decode. */
bool loadTextureFromImageData (ImageTexture& texture, const void* data, int numBytes);

/** Deletes the texture when the calling thread's current context is its owner; otherwise
    does nothing (the texture then lives until its context is destroyed). */
void releaseTexture (ImageTexture& texture);

/** Fills an already generated cube-map texture (faces +X, -X, +Y, -Y, +Z, -Z, every mip
    level) from DDS data in memory: RGBA half floats (DXGI format 10) or RGBA floats.
    Returns false, setting nothing, for data without the "DX10" header or shorter than
    its images need. */
bool loadCubeMapFromDDS (GLuint textureId, const void* ddsData, size_t numBytes);
} // namespace OpenGLUtil
