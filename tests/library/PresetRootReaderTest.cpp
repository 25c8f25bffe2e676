/*
 * Feeds preset texts and files to PresetRootReader and compares either the attributes found in the
 * root's start tag or the exact reason for a refusal. In-memory cases go through two helpers, one
 * passing the text as bytes and one flattening the resulting tree into a line that can be
 * compared. The last test works on a file and gives each damaged text to Preset::readTree as well,
 * so both ways of reading have to refuse the same content.
 */
#include "PresetLibraryFolder.h"
#include "library/Preset.h"
#include "library/PresetRootReader.h"
#include "shared/files/SafePaths.h"
#include "support/RepeatedText.h"

#include <gtest/gtest.h>

namespace
{
// The length passed on is a count of UTF-8 bytes, not of characters, so text outside ASCII is
// handed over whole. On a refusal the returned tree is invalid and problem holds the reason.
juce::ValueTree readText (const juce::String& text, juce::String& problem)
{
    return PresetRootReader::readText (text.toRawUTF8(), text.getNumBytesAsUTF8(), problem);
}

// Keeps the tree's own property order, so a comparison checks the order as well as the values. A
// tree with uuid and then name gives "uuid=... name=...", and one without properties gives an
// empty string.
juce::String describe (const juce::ValueTree& tree)
{
    juce::StringArray properties;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        properties.add (tree.getPropertyName (i).toString() + "=" + tree[tree.getPropertyName (i)].toString());
    return properties.joinIntoString (" ");
}
} // namespace

TEST (PresetRootReader, ReadsTheListedPropertiesOfTheRootsStartTagAsTheParserDoes)
{
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const auto longValue = juce::String::repeatedString ("x", 200000);
    // In "quotes and references" the value a"&amp;&#x42;&#67; becomes a"&BC, because hexadecimal
    // 42 is B and decimal 67 is C. The last case never closes its root and is still read, since
    // the attributes end with the start tag.
    const struct
    {
        const char* what;
        juce::String text;
        juce::String listed;
    } cases[] = {
        { "saved", declaration + "<PRESET name=\"Bass\" uuid=\"u1\" pack=\"P\" favorited=\"1\">\r\n  <PARAMS/>\r\n</PRESET>\r\n",
          "name=Bass uuid=u1 pack=P favorited=1" },
        { "before the root", juce::String::fromUTF8 ("\xef\xbb\xbf") + declaration + "<!-- <PACK> -->\n<?pi x?>\n<PRESET uuid=\"u2\"/>",
          "uuid=u2" },
        { "quotes and references", "<PRESET uuid='a\"&amp;&#x42;&#67;' name = \"x>y\" favorited='0'/>",
          "uuid=a\"&BC name=x>y favorited=0" },
        { "others skipped", "<PRESET notes=\"" + longValue + "\" other='a' uuid=\"u3\"></PRESET>", "uuid=u3" },
        { "long values cut", "<PRESET uuid=\"" + longValue + "\" name=\"" + longValue + "&amp;\"/>",
          "uuid=" + longValue.substring (0, SafePaths::maxNameLength) + " name="
              + longValue.substring (0, SafePaths::maxNameLength) },
        { "cut off after the start tag", "<PRESET uuid=\"u4\"><PARAMS>", "uuid=u4" },
    };

    for (const auto& c : cases)
    {
        juce::String problem;
        const auto listed = readText (c.text, problem);
        EXPECT_TRUE (listed.hasType ("PRESET")) << c.what << ": " << problem;
        EXPECT_EQ (describe (listed), c.listed) << c.what;
    }
}

TEST (PresetRootReader, RefusesWhatDoesNotOpenWithAPresetStartTag)
{
    // Pairs each text with its full reason. "<PRESETS/>" is there because a test of the first
    // letters alone would take it for a preset.
    const std::pair<const char*, const char*> cases[] = {
        { "", "empty" },
        { " \r\n", "empty" },
        { "this is not a preset", "not XML, or cut off part-way" },
        { "<PACK name=\"x\"/>", "not a preset (its root is not \"PRESET\")" },
        { "<PRESETS/>", "not a preset (its root is not \"PRESET\")" },
        { "<PRESET uuid=\"u1\" name=\"cut", "not XML, or cut off part-way" },
        { "<PRESET uuid=\"u1\"", "not XML, or cut off part-way" },
        { "<!-- never closed <PRESET/>", "not XML, or cut off part-way" },
        { "<!DOCTYPE x [<!ENTITY a \"b\">]><PRESET/>", "a document type declaration before the preset" },
        { "<PRESET uuid=u1/>", "an attribute value without quotes" },
        { "<PRESET uuid/>", "an attribute without a value" },
        { "<PRESET \x01/>", "a tag holding something other than attributes" },
        { "<PRESET other='<'/>", "a '<' inside an attribute value" },
    };

    for (const auto& [text, why] : cases)
    {
        juce::String problem;
        EXPECT_FALSE (readText (text, problem).isValid()) << text;
        EXPECT_EQ (problem, juce::String (why)) << text;
    }
}

TEST (PresetRootReader, AFileIsCheckedWholeAsALoadChecksItButOnlyItsStartTagIsRead)
{
    PresetLibraryFolder library;
    const auto pack = library.makePack ("Long", "Long");
    const auto file = PresetLibraryFolder::writePreset (pack, "Long.rumx", "u1", true);
    const auto saved = file.loadFileAsString();
    // Leaves 1024 bytes below the limit for the rest of the preset, so the file is still accepted
    // while the wanted attributes sit behind a value nearly as long as the file.
    const auto padding = juce::String::repeatedString ("x", (int) Preset::maxFileBytes - 1024);
    file.replaceWithText (saved.replace ("<PRESET ", "<PRESET notes=\"" + padding + "\" "));

    juce::String problem;
    // The expected name and pack come from the text: the path would have given "Long" for both.
    EXPECT_EQ (describe (PresetRootReader::read (file, Preset::maxFileBytes, problem)),
               "name=other uuid=u1 pack=elsewhere favorited=1")
        << problem;

    // What a load refuses is refused, with its reason, wherever in the file it is.
    const std::pair<juce::String, const char*> damaged[] = {
        { saved.substring (0, saved.indexOf ("<CONNS")), "not XML, or cut off part-way" },
        { saved.replace ("<SYNTH/>", "<!--" + rumblix::test::repeat ("<a>", 100000)), "an unfinished comment" },
        { saved.replace ("<SYNTH/>", rumblix::test::repeat ("<a>", 100) + rumblix::test::repeat ("</a>", 100)),
          "elements nested more than 64 deep" },
        { saved.replace ("<PARAMS>", "<PARAMS>" + rumblix::test::repeat ("<PARAM/>", 5000)), "more than 4096 elements" },
    };
    for (const auto& [text, why] : damaged)
    {
        file.replaceWithText (text);
        // The same string takes every reason, so a read has to replace the previous one for the
        // next comparison to hold.
        EXPECT_FALSE (PresetRootReader::read (file, Preset::maxFileBytes, problem).isValid()) << why;
        EXPECT_EQ (problem, juce::String (why));
        EXPECT_FALSE (Preset::readTree (file).isValid()) << why;
    }

    // The file still holds the last damaged text, with too many elements. With a limit one byte
    // below its size the reason has to be the size, not the content.
    EXPECT_FALSE (PresetRootReader::read (file, file.getSize() - 1, problem).isValid());
    EXPECT_TRUE (problem.startsWith ("larger than")) << problem;
    EXPECT_FALSE (PresetRootReader::read (pack.getChildFile ("Missing.rumx"), Preset::maxFileBytes, problem).isValid());
    EXPECT_EQ (problem, "missing");
    EXPECT_FALSE (PresetRootReader::read (pack, Preset::maxFileBytes, problem).isValid());
    EXPECT_EQ (problem, "not a regular file");
}
