/*
 * Converts between an XML element and its binary block. readFile checks the file before loading
 * it, then passes the bytes to read, which cuts out the text and leaves parsing to
 * GuardedXmlReader. write builds a block that has the layout read expects.
 */
#include "BinaryXmlBlock.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

std::unique_ptr<juce::XmlElement> BinaryXmlBlock::read (const void* data, size_t size)
{
    // Eight header bytes and at least one text byte; this also keeps size - 8 below from wrapping
    // around.
    if (data == nullptr || size < 9)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    // A 20-byte block that claims 100 text bytes gets min(100, 12) = 12, so the search for the 0
    // byte stays inside the data.
    const auto available = juce::jmin ((size_t)length, size - 8);
    const auto* text = bytes + 8;
    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textLength = end != nullptr ? (size_t)(end - text) : available;

    return GuardedXmlReader::parse (juce::String::fromUTF8 (text, (int)textLength));
}

BinaryXmlBlock::FileResult BinaryXmlBlock::readFile (const juce::File& file,
                                                     std::unique_ptr<juce::XmlElement>& document, juce::String* problem)
{
    document.reset();
    if (!file.exists())
        return FileResult::unreadable;

    const auto refuse = [&file, problem] (FileResult result, const juce::String& why)
    {
        if (problem != nullptr)
            *problem = why;
        else
            GuardedXmlReader::report ("cannot read " + file.getFullPathName(), why);
        return result;
    };

    juce::MemoryBlock data;
    if (!SafePaths::isRegularFile (file) || file.getSize() > maxFileSize || !file.loadFileAsData (data))
        return refuse (FileResult::unreadable, "not a regular file, too large or unreadable");

    document = read (data.getData(), data.getSize());
    if (document == nullptr)
        return refuse (FileResult::malformed, "not a readable document (damaged, refused or not XML)");
    return FileResult::ok;
}

juce::MemoryBlock BinaryXmlBlock::write (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    {
        // The stream must be destroyed before getSize() is used: only then is the block trimmed to
        // the bytes written.
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt (0);
        document.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    // Nine is the 8-byte header plus the closing 0: 20 bytes of text make a 29-byte block and a
    // stored length of 20.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - 9));
    block.copyFrom (&length, 4, 4);
    return block;
}
