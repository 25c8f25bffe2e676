/*
 * Checks that a pack manifest survives being turned into XML and read back, with and without the
 * binary block around it. The samples come from one helper and are compared column by column by
 * another, so a column added to the manifest has to be added to both. Other cases feed the reader
 * hand-written XML and a fixed block of bytes, which pins down what it accepts independently of
 * the current writer. The last two cover how names, but not paths or uuids, are tidied on the way
 * through.
 */
#include "library/PackManifest.h"
#include "library/BinaryXmlBlock.h"
#include "shared/files/SafePaths.h"

#include <gtest/gtest.h>

namespace
{
// Fills the eleven columns the manifest carries and leaves id and is_favorite alone, since those
// are not among them. Each call builds a new descriptor, so a test can alter one field and still
// compare with an untouched copy.
orv::SampleDescriptor userSample()
{
    orv::SampleDescriptor s;
    s.name = "Kick";
    s.local_path = "Imported/Drums/kick 01.wav";
    s.original_path = "/home/someone/kick 01.wav";
    s.hash = "abc123";
    s.uuid = "11111111-2222-4333-8444-555555555555";
    s.midiNote = "36";
    s.tags = "drums,kick";
    s.type = "wav";
    s.detectedPitch = 55.25;
    s.primaryTag = "Imported";
    s.source = "user";
    return s;
}

// Uses EXPECT rather than ASSERT so that one run reports all differing columns. The pitch is
// compared with a tolerance of a few units in the last place because it travels as text.
void expectSameColumns (const orv::SampleDescriptor& a, const orv::SampleDescriptor& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.local_path, b.local_path);
    EXPECT_EQ (a.original_path, b.original_path);
    EXPECT_EQ (a.hash, b.hash);
    EXPECT_EQ (a.uuid, b.uuid);
    EXPECT_EQ (a.midiNote, b.midiNote);
    EXPECT_EQ (a.tags, b.tags);
    EXPECT_EQ (a.type, b.type);
    EXPECT_DOUBLE_EQ (a.detectedPitch, b.detectedPitch);
    EXPECT_EQ (a.primaryTag, b.primaryTag);
    EXPECT_EQ (a.source, b.source);
}
} // namespace

TEST (PackManifest, WritesColumnsInOrderAndReadsThemBack)
{
    PackManifest manifest;
    manifest.packName = "Deep Subs";
    manifest.samples = {userSample(), userSample()};

    const auto xml = manifest.toXml();
    EXPECT_TRUE (xml->hasTagName ("rumblix_pack"));
    EXPECT_EQ (xml->getStringAttribute ("name"), "Deep Subs");
    ASSERT_EQ (xml->getNumChildElements(), 2);

    // Joining the names into one string checks the order, the spelling and the completeness of the
    // columns in a single comparison.
    juce::StringArray order;
    for (const auto* value : xml->getChildElement (0)->getChildIterator())
    {
        EXPECT_TRUE (value->hasTagName ("VALUE"));
        order.add (value->getStringAttribute ("name"));
    }
    EXPECT_EQ (order.joinIntoString (","),
               "name,local_path,original_path,hash,uuid,midiNote,tags,type,detectedPitch,primaryTag,source");

    const auto block = BinaryXmlBlock::write (*xml);
    const auto back = PackManifest::fromXml (*BinaryXmlBlock::read (block.getData(), block.getSize()));
    EXPECT_EQ (back.packName, "Deep Subs");
    ASSERT_EQ (back.samples.size(), 2u);
    expectSameColumns (back.samples[1], userSample());
}

TEST (PackManifest, ReadsAnyRootAndTakesOnlyCompleteValues)
{
    // Only the uuid value has both attributes, so it alone is taken. The one for "name" lacks val,
    // "NAME" does not match because case counts, and the last has no name. The <other/> element is
    // skipped, while the empty <sample/> still counts, which gives two samples.
    const auto xml = juce::parseXML ("<anything name=\"Old Pack\">"
                                     "<sample><VALUE name=\"uuid\" val=\"u1\"/><VALUE name=\"name\"/>"
                                     "<VALUE name=\"NAME\" val=\"other case\"/><VALUE val=\"orphan\"/></sample>"
                                     "<other/><sample/></anything>");
    const auto manifest = PackManifest::fromXml (*xml);

    EXPECT_EQ (manifest.packName, "Old Pack");
    ASSERT_EQ (manifest.samples.size(), 2u);
    const auto& first = manifest.samples[0];
    EXPECT_EQ (first.uuid, "u1");
    // Columns without a value end up empty here, unlike PersistentStore::sampleFromRecord
    // (nullptr), which answers "not-set", "Imported" and "user" for these three fields.
    EXPECT_EQ (first.name, "");
    EXPECT_EQ (first.primaryTag, "");
    EXPECT_EQ (first.source, "");
    EXPECT_EQ (first.detectedPitch, 0.0);
    EXPECT_EQ (first.id, 0);
    EXPECT_FALSE (first.is_favorite);
}

TEST (PackManifest, ExportTagsUserSamplesWithThePackAndKeepsFactorySamples)
{
    const auto exported = PackManifest::asExported (userSample(), "Deep Subs");
    // Only the last part of "Imported/Drums/kick 01.wav" is kept and put under the pack's name, so
    // the Drums subfolder disappears from the path.
    EXPECT_EQ (exported.local_path, "/Deep Subs/kick 01.wav");
    EXPECT_EQ (exported.primaryTag, "Deep Subs");
    EXPECT_EQ (exported.source, "VizizUvevoviv");
    EXPECT_EQ (exported.original_path, userSample().original_path);

    auto factory = userSample();
    // The source is the only field changed, so it alone decides that this sample comes back as it
    // went in.
    factory.source = "factory";
    expectSameColumns (PackManifest::asExported (factory, "Deep Subs"), factory);
}

TEST (PackManifest, AStoredManifestKeepsLoading)
{
    // An "exported-pack.xml" as written by the first release of the export.
    static const unsigned char stored[] = {
        0x56, 0x43, 0x32, 0x21, 0xd2, 0x00, 0x00, 0x00, '<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i',  'o',
        'n',  '=',  '"',  '1',  '.',  '0',  '"',  ' ',  'e', 'n', 'c', 'o', 'd', 'i', 'n', 'g', '=', '"', 'U',  'T',
        'F',  '-',  '8',  '"',  '?',  '>',  ' ',  '<',  'r', 'u', 'm', 'b', 'l', 'i', 'x', '_', 'p', 'a', 'c',  'k',
        ' ',  'n',  'a',  'm',  'e',  '=',  '"',  'S',  'u', 'b', 's', '"', '>', '<', 's', 'a', 'm', 'p', 'l',  'e',
        '>',  '<',  'V',  'A',  'L',  'U',  'E',  ' ',  'n', 'a', 'm', 'e', '=', '"', 'u', 'u', 'i', 'd', '"',  ' ',
        'v',  'a',  'l',  '=',  '"',  'u',  '1',  '"',  '/', '>', '<', 'V', 'A', 'L', 'U', 'E', ' ', 'n', 'a',  'm',
        'e',  '=',  '"',  'l',  'o',  'c',  'a',  'l',  '_', 'p', 'a', 't', 'h', '"', ' ', 'v', 'a', 'l', '=',  '"',
        '/',  'S',  'u',  'b',  's',  '/',  'k',  '.',  'w', 'a', 'v', '"', '/', '>', '<', 'V', 'A', 'L', 'U',  'E',
        ' ',  'n',  'a',  'm',  'e',  '=',  '"',  'd',  'e', 't', 'e', 'c', 't', 'e', 'd', 'P', 'i', 't', 'c',  'h',
        '"',  ' ',  'v',  'a',  'l',  '=',  '"',  '4',  '1', '.', '2', '"', '/', '>', '<', '/', 's', 'a', 'm',  'p',
        'l',  'e',  '>',  '<',  '/',  'r',  'u',  'm',  'b', 'l', 'i', 'x', '_', 'p', 'a', 'c', 'k', '>', 0x00,
    };

    const auto document = BinaryXmlBlock::read (stored, sizeof (stored));
    // Stops the test here if the block is rejected, because the next line dereferences the
    // document.
    ASSERT_NE (document, nullptr);
    const auto manifest = PackManifest::fromXml (*document);
    EXPECT_EQ (manifest.packName, "Subs");
    ASSERT_EQ (manifest.samples.size(), 1u);
    EXPECT_EQ (manifest.samples[0].uuid, "u1");
    EXPECT_EQ (manifest.samples[0].local_path, "/Subs/k.wav");
    EXPECT_DOUBLE_EQ (manifest.samples[0].detectedPitch, 41.2);
}

TEST (PackManifest, HugeNamesAreCutToTheLengthOfAFolderName)
{
    const auto huge = juce::String::repeatedString ("n", 4 * 1024 * 1024);
    auto sample = userSample();
    sample.name = huge;
    sample.primaryTag = huge;
    PackManifest written;
    written.packName = huge;
    written.samples.push_back (sample);

    // The test sees only the result of the whole round trip, so it holds whether the names are cut
    // while writing or while reading. The cut keeps the beginning of the name.
    const auto read = PackManifest::fromXml (*written.toXml());
    const auto capped = huge.substring (0, SafePaths::maxNameLength);
    EXPECT_EQ (read.packName, capped);
    ASSERT_EQ (read.samples.size(), 1u);
    EXPECT_EQ (read.samples[0].name, capped);
    EXPECT_EQ (read.samples[0].primaryTag, capped);
    EXPECT_EQ (read.samples[0].uuid, sample.uuid);
}

TEST (PackManifest, NamesWithLineBreaksOrDirectionMarksAreReadOnOneLine)
{
    // A line feed followed by U+202E, which makes the text after it run right to left, becomes one
    // space, and the trailing line break leaves nothing, giving "Deep Subs".
    const auto spoofed = juce::String::fromUTF8 ("Deep\n\xe2\x80\xae" "Subs\r\n");
    auto sample = userSample();
    // The literal is split because a hex escape takes in all hex digits that follow, so "01" would
    // otherwise become part of the last byte.
    sample.name = juce::String::fromUTF8 ("kick\t\xe2\x81\xa7" "01");
    sample.primaryTag = spoofed;
    PackManifest written;
    written.packName = spoofed;
    written.samples.push_back (sample);

    const auto read = PackManifest::fromXml (*written.toXml());
    EXPECT_EQ (read.packName, "Deep Subs");
    ASSERT_EQ (read.samples.size(), 1u);
    EXPECT_EQ (read.samples[0].name, "kick 01");
    EXPECT_EQ (read.samples[0].primaryTag, "Deep Subs");
    EXPECT_EQ (read.samples[0].local_path, sample.local_path) << "paths are not names";
}
