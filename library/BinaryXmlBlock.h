#pragma once

#include <juce_core/juce_core.h>

/** The binary XML block that carries the pack manifests and the earlier family's
    presets: the bytes "VC2!", a 32-bit little-endian length (block size minus 9),
    the document as single-line UTF-8 XML, and a 0 byte.

    Reading is lenient as the files in circulation require: the first four bytes are
    not checked, a length beyond the data is cut to it and the text ends at its first
    0 byte. Stateless; any thread.
*/
class BinaryXmlBlock
{
public:
    /** Files larger than this are not read. */
    static constexpr juce::int64 maxFileSize = 64 * 1024 * 1024;

    /** The document of a block; null when the data is shorter than 9 bytes, the length
        field is 0 or negative, or the text is not XML or is refused by GuardedXmlReader. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, size_t size);

    /** How a file read went. */
    enum class FileResult
    {
        ok,
        unreadable, ///< missing, not a regular file, too large or not readable
        malformed   ///< read, but no document in it
    };

    /** Reads a block from a regular file; the document is set only when the result is
        ok. A file that exists but gives no document is reported in one line, or, when
        problem is given, described there instead. */
    static FileResult readFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& document,
                                juce::String* problem = nullptr);

    /** The block of a document. */
    static juce::MemoryBlock write (const juce::XmlElement& document);
};
