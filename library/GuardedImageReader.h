#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one way a picture from disk becomes a juce::Image (pack pictures, a legacy
    pack's bank picture, blob previews, a picture chosen for a pack).

    JUCE's own loaders trust the size a header claims and do not stop on every decoder
    error, so a damaged or hostile file crashes or takes gigabytes. Here only PNG and
    JPEG are read, through stb_image, which returns errors; the size is taken from the
    header and checked before any pixel is allocated, and a picture larger than
    maxSide x maxSide is refused. A PNG's picture data is inflated once beforehand,
    only counted, and refused as soon as it passes what the header's rows need, so a
    small file cannot make the decoder take gigabytes. Pictures with alpha become ARGB
    images, others RGB.

    A refused file is reported as one line on standard error ("Rumblix: picture
    <path>: <why>"), once per file version, and reads as a null image: the caller
    treats it as missing. Embedded pictures keep JUCE's loader.

    Any thread.
*/
class GuardedImageReader
{
public:
    /** The largest width and height read, in pixels. */
    static constexpr int maxSide = 4096;
    /** The largest file read, in bytes. */
    static constexpr juce::int64 maxFileBytes = 128 * 1024 * 1024;

    /** The picture of a PNG or JPEG file; null when the file is missing (no report) or
        is refused (reported). */
    static juce::Image loadFrom (const juce::File& file);

    /** The picture of PNG or JPEG bytes; null, with the reason in problem, when they
        are refused. No report. */
    static juce::Image decode (const void* data, size_t numBytes, juce::String& problem);

    /** What a scan learns of a picture file without decoding its pixels. */
    struct Header
    {
        int width = 0, height = 0;
        /** The pixel at (0, 0) as a decode would give it; only read from a PNG. */
        bool hasCorner = false;
        juce::Colour corner;
    };

    /** Checks a file as loadFrom would before decoding (kind, size, a PNG cut off
        before its end) and reads its size, and for a PNG the top-left pixel from the
        start of its picture data. False when missing (no report) or refused
        (reported once, like loadFrom). */
    static bool readHeader (const juce::File& file, Header& header);

    /** The same for bytes; false, with the reason in problem, when refused. */
    static bool readHeader (const void* data, size_t numBytes, Header& header, juce::String& problem);

    /** How many pictures have been decoded to pixels so far (a picture decoded when
        it need not be shows here). */
    static int getNumDecoded() noexcept;
};
