/*
 * Checks a reader that examines XML text before handing it to the parser and refuses what would
 * nest too deep, hold too many elements or make the parser copy too much. A table of texts goes
 * through both findProblem and parse, which must agree. The remaining tests reach the same guard
 * through state blocks and files, where size, framing and kind of file count too. Refusals come
 * back as a null document, with a reason where the caller asks for one.
 */
#include "shared/files/GuardedXmlReader.h"
#include "support/RepeatedText.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace
{
using rumblix::test::repeat;

// A depth of 2 gives <a><a></a></a>. The outermost element counts as a level, so nested (maxDepth)
// is just accepted.
juce::String nested (int depth)
{
    return repeat ("<a>", depth) + repeat ("</a>", depth);
}

struct TextCase
{
    const char* what;
    juce::String text;
    bool accepted;
};

// One element with an attribute value of `references` escaped characters after
// `plainBytes` bytes of text: the parser copies the whole value so far per reference.
juce::String escapedValue (int plainBytes, int references)
{
    // With 3 and 2 this gives <R v="xxx&lt;&lt;"/>. The copying cost is about the number of
    // references times the length of the value.
    return "<R v=\"" + juce::String::repeatedString ("x", plainBytes) + repeat ("&lt;", references) + "\"/>";
}

// Pairs texts just inside a limit with texts just past it, and adds markup that a simple tag
// counter would misread.
std::vector<TextCase> textCases()
{
    const auto deep = nested (100000);
    constexpr auto megabyte = 1024 * 1024;
    // References times value bytes at the limit: 255 after a megabyte of text.
    const auto atCopyLimit = escapedValue (megabyte, 255);
    // The root counts as an element, hence maxElements - 1 children at the limit. Closing tags
    // inside a comment or CDATA must not lower the depth, or 1000 of them would hide as many real
    // levels. In <a x="/>"> the slash is part of the value, so 1000 of these nest and are not
    // empty elements. The entity bomb is short, but its one reference grows to 8 * 8 * 8 = 512
    // characters.
    return {
        { "a plain document", "<?xml version=\"1.0\"?>\n<PRESET name=\"a &amp; b\" x='&#60;&#x3e;'><PARAMS/></PRESET>", true },
        { "comments, CDATA and instructions", "<!-- <x> --><R><?pi <y>?><![CDATA[<a><a><a>]]><!--<b>-->text &lt;</R>", true },
        { "a document type without entities", "<!DOCTYPE R><R/>", true },
        { "unknown named entities as the earlier family wrote them", "<R t=\"&nbsp;\">&copy;</R>", true },
        { "nesting at the limit", nested (GuardedXmlReader::maxDepth), true },
        { "nesting one past the limit", nested (GuardedXmlReader::maxDepth + 1), false },
        { "elements at the limit", "<R>" + repeat ("<a/>", GuardedXmlReader::maxElements - 1) + "</R>", true },
        { "one element past the limit", "<R>" + repeat ("<a></a>", GuardedXmlReader::maxElements) + "</R>", false },
        { "300,000 flat elements", "<PRESET><PARAMS>" + repeat ("<PARAM/>", 300000) + "</PARAMS></PRESET>", false },
        { "deep nesting", deep, false },
        { "deep nesting after closing tags hidden in a comment", "<PRESET><!--" + repeat ("</a>", 1000) + "-->" + deep + "</PRESET>", false },
        { "deep nesting after closing tags in CDATA", "<R><![CDATA[" + repeat ("</a>", 1000) + "]]>" + deep + "</R>", false },
        { "self-closing look-alikes inside values", repeat ("<a x=\"/>\">", 1000), false },
        { "an entity bomb", "<!DOCTYPE R [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><R>&c;</R>", false },
        { "an entity holding elements", "<!DOCTYPE R [<!entity e \"" + repeat ("<a>", 500) + "\">]><R>&e;</R>", false },
        { "a document type inside the document", "<R><!DOCTYPE x [<a>]>" + deep + "</R>", false },
        { "an entity reference that would swallow a comment start", "<R>&x<!--;" + deep + "--></R>", false },
        { "a '<' inside an attribute value", "<R a=\"" + deep + "\"/>", false },
        { "a comment inside a tag", "<R <!-- x=\" --> >" + deep + "\"</R>", false },
        { "a gap after '<'", "<R>< a>< a>< a></R>", false },
        { "an unfinished comment", "<R><!-- never closed", false },
        { "escaped characters in values up to the copying limit", atCopyLimit, true },
        { "a megabyte of escaped markup in one value", "<R v=\"" + repeat ("&lt;a&gt;", megabyte / 9) + "\"/>", false },
        { "values each under the copying limit that pass it together", "<R>" + repeat (atCopyLimit, 2) + "</R>", false },
        { "a megabyte value with references a few bytes too many", escapedValue (megabyte, 260), false },
    };
}
} // namespace

TEST (GuardedXmlReader, RefusesWhatTheParserCouldNotSurviveAndPassesOrdinaryDocuments)
{
    for (const auto& c : textCases())
    {
        // An empty string means no problem was found.
        const auto problem = GuardedXmlReader::findProblem (c.text);
        EXPECT_EQ (problem.isEmpty(), c.accepted) << c.what << ": " << problem;

        juce::String why;
        const auto document = GuardedXmlReader::parse (c.text, &why);
        EXPECT_EQ (document != nullptr, c.accepted) << c.what << ": " << why;
        // An accepted text must give the same tree as JUCE's own parser; false makes the order of
        // attributes count. Refused texts are not passed to that parser here, as the deep ones
        // could exhaust its stack.
        if (c.accepted)
            EXPECT_TRUE (document->isEquivalentTo (juce::parseXML (c.text).get(), false)) << c.what;
        else
            EXPECT_TRUE (why.isNotEmpty()) << c.what;
    }
}

TEST (GuardedXmlReader, TextLargerThanTheLimitIsRefusedUnread)
{
    // The tags add seven bytes to maxBytes of text, so only the size is wrong, and the wording
    // checked below shows that the size was the reason.
    const auto big = "<R>" + juce::String (std::string ((size_t) GuardedXmlReader::maxBytes, 'x')) + "</R>";
    EXPECT_TRUE (GuardedXmlReader::findProblem (big).containsIgnoreCase ("larger"));
}

TEST (GuardedXmlReader, StateBlocksAreReadAsTheHostWrapperWritesThemAndDeepOnesRefused)
{
    juce::MemoryBlock good;
    // JUCE's own writer makes this block, so the reader is held to the format that hosts' saved
    // states really have.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<PRESET name=\"x\"><PARAMS/></PRESET>"), good);
    const auto read = GuardedXmlReader::parseStateBlock (good.getData(), (int) good.getSize(), "a test state");
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->hasTagName ("PRESET"));

    const auto text = "<PRESET>" + nested (200000) + "</PRESET>";
    juce::MemoryOutputStream deep;
    // Builds the block by hand: marker, text length, text, closing zero. Using copyXmlToBinary
    // would first need a tree 200,000 levels deep.
    deep.writeInt (0x21324356);
    deep.writeInt ((int) text.getNumBytesAsUTF8());
    deep << text;
    deep.writeByte (0);
    EXPECT_EQ (GuardedXmlReader::parseStateBlock (deep.getData(), (int) deep.getDataSize(), "a test state"), nullptr);

    // Too short, a zero length, not a state block at all.
    for (const auto& bytes : { std::string ("VC2!\x05\0\0\0", 8), std::string ("VC2!\0\0\0\0<x/>", 13),
                               std::string ("nope and more bytes") })
        EXPECT_EQ (GuardedXmlReader::parseStateBlock (bytes.data(), (int) bytes.size(), "a test state"), nullptr);
}

TEST (GuardedXmlReader, FilesThatAreNotRegularOrDoNotParseGiveNothing)
{
    // Only picks an unused name; the folder itself is made by the next step.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("guarded-xml", {}, false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto good = folder.getChildFile ("good.xml"), bad = folder.getChildFile ("bad.xml");
    good.replaceWithText ("<R a=\"1\"/>");
    // Well-formed XML, refused only for its 5000 levels.
    bad.replaceWithText (nested (5000));

    EXPECT_NE (GuardedXmlReader::parseFile (good), nullptr);
    EXPECT_EQ (GuardedXmlReader::parseFile (bad), nullptr);
    // The file has 10 bytes and was accepted above, so the limit of 3 alone refuses it.
    EXPECT_EQ (GuardedXmlReader::parseFile (good, 3), nullptr); // over the caller's size limit
    EXPECT_EQ (GuardedXmlReader::parseFile (folder), nullptr);
    // Reading this device never reaches an end, so it has to be turned away before its content is
    // read.
    EXPECT_EQ (GuardedXmlReader::parseFile (juce::File ("/dev/zero")), nullptr);
    EXPECT_EQ (GuardedXmlReader::parseFile (folder.getChildFile ("missing.xml")), nullptr);
    folder.deleteRecursively();
}
