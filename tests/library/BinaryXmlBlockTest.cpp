/*
 * Checks the binary block that wraps an XML document: four magic bytes, a little-endian 32-bit
 * length, the UTF-8 text and a 0 byte. The writer is checked byte by byte and by reading its
 * output back. The reader gets blocks from blockOf, whose fields can contradict each other, and
 * then files on disk, where a file that cannot be read has to be told from one with bad content.
 */
#include "library/BinaryXmlBlock.h"

#include <gtest/gtest.h>

namespace
{
// The length is written as given and never checked against the text, so a case can make it lie.
// Trailing text lands after the terminator, where a reader that stops at the first 0 byte does not
// see it.
juce::MemoryBlock blockOf (const char* magic, juce::int32 length, const juce::String& text, bool terminator = true,
                           const juce::String& trailing = {})
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt (length);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (terminator)
        out.writeByte (0);
    out.write (trailing.toRawUTF8(), trailing.getNumBytesAsUTF8());
    return out.getMemoryBlock();
}
} // namespace

TEST (BinaryXmlBlock, WritesTheHeaderSingleLineTextAndTerminator)
{
    juce::XmlElement root ("rumblix_pack");
    // The umlaut takes two bytes in UTF-8, so a length counted in characters would come out one
    // short; the ampersand and angle brackets need escaping.
    root.setAttribute ("name", juce::CharPointer_UTF8 ("B\xc3\xa4sse & <Subs>"));
    root.createNewChildElement ("sample");

    const auto block = BinaryXmlBlock::write (root);
    const auto* bytes = static_cast<const char*> (block.getData());

    // Eight header bytes and the terminator make nine. Fewer would make the reads and the
    // subtractions below run out of range, so the test stops here.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The stored length counts the text alone: a block of 109 bytes stores 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int)block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <rumblix_pack")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto back = BinaryXmlBlock::read (block.getData(), block.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&root, false));
}

TEST (BinaryXmlBlock, ReadsLenientlyAndRefusesWhatHoldsNoDocument)
{
    const juce::String doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <velto_preset a=\"1\"/>";
    // Counts the terminator, unlike the length that write stores; the case with docLength - 1
    // covers the writer's way of counting.
    const auto docLength = (juce::int32)doc.getNumBytesAsUTF8() + 1;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool readable;
    };

    const std::vector<Case> cases{
        {"well formed", blockOf ("VC2!", docLength, doc), true},
        {"another magic number", blockOf ("XXXX", docLength, doc), true},
        {"length beyond the data", blockOf ("VC2!", 100000, doc), true},
        {"text ends at its first 0 byte", blockOf ("VC2!", docLength + 4, doc, true, "junk"), true},
        {"length without terminator", blockOf ("VC2!", docLength - 1, doc, false), true},
        {"zero length", blockOf ("VC2!", 0, doc), false},
        {"negative length", blockOf ("VC2!", -5, doc), false},
        {"not XML", blockOf ("VC2!", 12, "not xml at all"), false},
        {"eight bytes", blockOf ("VC2!", 1, {}, false), false},
        {"nothing", {}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto document = BinaryXmlBlock::read (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (document != nullptr, c.readable);
        if (document != nullptr)
        {
            // Reading the attribute shows that the text was parsed from its proper start, not
            // merely that some document came back.
            EXPECT_EQ (document->getStringAttribute ("a"), "1");
        }
    }
}

TEST (BinaryXmlBlock, FilesReportMissingAndMalformedApart)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rumblix-block-test", {}, false);
    folder.createDirectory();

    std::unique_ptr<juce::XmlElement> document;
    EXPECT_EQ (BinaryXmlBlock::readFile (folder.getChildFile ("missing.xml"), document),
               BinaryXmlBlock::FileResult::unreadable);
    EXPECT_EQ (BinaryXmlBlock::readFile (folder, document), BinaryXmlBlock::FileResult::unreadable);

    const auto file = folder.getChildFile ("manifest.xml");
    // Five bytes, too few even for the eight-byte header, but the file itself can be read:
    // malformed, not unreadable.
    file.replaceWithText ("short");
    EXPECT_EQ (BinaryXmlBlock::readFile (file, document), BinaryXmlBlock::FileResult::malformed);
    EXPECT_EQ (document, nullptr);

    const auto block = BinaryXmlBlock::write (juce::XmlElement ("rumblix_pack"));
    file.replaceWithData (block.getData(), block.getSize());
    EXPECT_EQ (BinaryXmlBlock::readFile (file, document), BinaryXmlBlock::FileResult::ok);
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("rumblix_pack"));

    folder.deleteRecursively();
}
