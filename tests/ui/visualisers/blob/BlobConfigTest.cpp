/*
 * Checks the blob configuration tree: its default shape and values, its text form on disk, which
 * files count as unreadable, and how one tree is copied into another. The tests build trees with
 * makeDefaultBlobConfig, send them through writeBlobFile and readBlobFile inside a
 * TemporaryFolder, or merge them with copyPropertiesRecursive. Results are compared as flattened
 * text, as typed values or by object identity, depending on what the case has to prove. Each test
 * makes its own trees and folder, so the tests need no order between them.
 */
#include "ui/visualisers/blob/BlobConfig.h"

#include "shared/identifiers/BlobIDs.h"
#include "support/ShortFileStream.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Every property of every node, depth first, as "TYPE.property=value".
std::vector<juce::String> flatten (const juce::ValueTree& tree)
{
    // Values are turned into text, so the bool false and the string "0" give the same line, and a
    // tree read from a file can be compared with the typed tree it was written from. Order counts
    // too: the same properties in another sequence give a different vector.
    std::vector<juce::String> out;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        out.push_back (tree.getType().toString() + "." + name.toString() + "=" + tree[name].toString());
    }

    for (const auto& child : tree)
        for (auto& line : flatten (child))
            out.push_back (line);

    return out;
}

// Owns a scratch folder for one test. createTempFile picks an unused path without creating
// anything; members are initialised before the constructor body runs, so createDirectory works on
// that path. The destructor deletes the folder with its contents, also when an ASSERT leaves the
// test early.
class TemporaryFolder
{
public:
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    // An empty name gives the folder itself, which the tests use to count its files and to try
    // reading a folder as a blob.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder = juce::File::createTempFile ("blobs");
};

// A listener that counts property notifications.
struct ChangeCounter : juce::ValueTree::Listener
{
    // Registered on a root node, it also hears changes in the nodes below. Setting a property to
    // an equal value of the same type sends no notification, so a count of zero means that no
    // property was altered.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (BlobConfig, DefaultTreeHasTheDocumentedShapeAndValues)
{
    const auto tree = makeDefaultBlobConfig();
    ASSERT_TRUE (tree.hasType (BlobIDs::BLOB_CONFIG));
    EXPECT_EQ (tree[BlobIDs::title].toString(), "Default Blob");

    // The order matters beyond this test: later ones reach ENVIRONMENT as child 0 and LIGHTING as
    // child 5.
    const juce::Identifier order[] = { BlobIDs::ENVIRONMENT, BlobIDs::MATERIAL, BlobIDs::MACRO_NOISE,
                                       BlobIDs::SURFACE_NOISE, BlobIDs::GEOMETRY, BlobIDs::LIGHTING };
    ASSERT_EQ (tree.getNumChildren(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (tree.getChild (i).getType(), order[i]);

    // The long decimals are float values widened to double: 0.1f becomes 0.10000000149011612, so a
    // default written as the double 0.1 would fail the exact comparison.
    struct Case
    {
        juce::Identifier child, property;
        juce::var value;
    } cases[] = {
        { BlobIDs::ENVIRONMENT, BlobIDs::ambientLighting, 1.0 },
        { BlobIDs::ENVIRONMENT, BlobIDs::lightMap, 1.0 },
        { BlobIDs::ENVIRONMENT, BlobIDs::backgroundColor, "ff7600f0" },
        { BlobIDs::ENVIRONMENT, BlobIDs::foregroundColor, "ff4fc3c2" },
        { BlobIDs::ENVIRONMENT, BlobIDs::skybox, false },
        { BlobIDs::MATERIAL, BlobIDs::surfaceColor, "ffffffff" },
        { BlobIDs::MATERIAL, BlobIDs::surfaceGradient, 1 },
        { BlobIDs::MATERIAL, BlobIDs::transparency, 1.0 },
        { BlobIDs::MATERIAL, BlobIDs::roughness, 0.10000000149011612 },
        { BlobIDs::MATERIAL, BlobIDs::metallic, 0.30000001192092896 },
        { BlobIDs::MATERIAL, BlobIDs::wireframe, false },
        { BlobIDs::MACRO_NOISE, BlobIDs::distort, 0.5 },
        { BlobIDs::MACRO_NOISE, BlobIDs::frequency, 1.5700000524520874 },
        { BlobIDs::SURFACE_NOISE, BlobIDs::distort, 0.6000000238418579 },
        { BlobIDs::SURFACE_NOISE, BlobIDs::frequency, 1.1399999856948853 },
        { BlobIDs::SURFACE_NOISE, BlobIDs::numberOfWaves, 16.1299991607666 },
        { BlobIDs::SURFACE_NOISE, BlobIDs::pitchControlsNumberOfWaves, false },
        { BlobIDs::GEOMETRY, BlobIDs::segments, 128.0 },
        { BlobIDs::GEOMETRY, BlobIDs::fixNormals, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.child.toString() + "." + c.property.toString());
        const auto value = tree.getChildWithName (c.child)[c.property];
        // juce::var compares loosely across types, so the int 1 equals the double 1.0. This
        // separate check is what pins surfaceGradient as an int and segments as a double.
        EXPECT_TRUE (value.hasSameTypeAs (c.value));
        EXPECT_EQ (value, c.value);
    }

    const auto lighting = tree.getChildWithName (BlobIDs::LIGHTING);
    ASSERT_EQ (lighting.getNumChildren(), 3);
    const double intensities[] = { 2.0, 0.0, 0.0 };

    for (int i = 0; i < 3; ++i)
    {
        const auto light = lighting.getChild (i);
        EXPECT_TRUE (light.hasType (BlobIDs::POINT_LIGHT));
        EXPECT_EQ (light[BlobIDs::color].toString(), "ffffffff");
        EXPECT_EQ ((double) light[BlobIDs::intensity], intensities[i]);
        EXPECT_EQ ((double) light[BlobIDs::positionX], 3.0);
        EXPECT_EQ ((double) light[BlobIDs::positionY], 3.0);
        EXPECT_EQ ((double) light[BlobIDs::positionZ], 3.0);
    }

    // The stored text is hexadecimal with alpha first: "ff7600f0" has to come back as alpha ff,
    // red 76, green 00, blue f0.
    EXPECT_EQ (getBlobBackgroundColour (tree).getARGB(), 0xff7600f0u);
    EXPECT_EQ (getBlobForegroundColour (tree).getARGB(), 0xff4fc3c2u);
}

TEST (BlobConfig, FileIsTheToolkitsXmlTextWithCrLfIndentAndWrappedAttributes)
{
    TemporaryFolder folder;
    const auto file = folder.file ("Golden.blob");
    auto tree = makeDefaultBlobConfig();
    // Colours below alpha 0x10 lose their leading zero.
    tree.getChildWithName (BlobIDs::ENVIRONMENT).setProperty (BlobIDs::foregroundColor,
                                                              juce::String::toHexString ((int) 0x0f000000), nullptr);
    // The shortened colour goes to disk as the seven digits "f000000", not padded to eight, as the
    // expected lines below show. The write result converts to bool, true for success.
    ASSERT_TRUE (writeBlobFile (file, tree));

    // Wrapped attributes stand under the first attribute of their element: "  <ENVIRONMENT " takes
    // 15 characters, so its second line starts with 15 spaces. Bools appear as 0 or 1 and whole
    // doubles keep their ".0", so a change in number formatting shows up here as well.
    const char* lines[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "",
        "<BLOB_CONFIG title=\"Default Blob\">",
        "  <ENVIRONMENT ambientLighting=\"1.0\" lightMap=\"1.0\" backgroundColor=\"ff7600f0\"",
        "               foregroundColor=\"f000000\" skybox=\"0\"/>",
        "  <MATERIAL surfaceColor=\"ffffffff\" surfaceGradient=\"1\" transparency=\"1.0\"",
        "            roughness=\"0.1000000014901161\" metallic=\"0.300000011920929\" clearcoat=\"0.0\"",
        "            clearcoatRoughness=\"0.0\" flatShading=\"0\" wireframe=\"0\"/>",
        "  <MACRO_NOISE distort=\"0.5\" distortAudioInfluence=\"0.0\" frequency=\"1.570000052452087\"",
        "               speed=\"1.0\" poleAmount=\"1.0\"/>",
        "  <SURFACE_NOISE distort=\"0.6000000238418579\" distortAudioInfluence=\"0.0\" frequency=\"1.139999985694885\"",
        "                 numberOfWaves=\"16.1299991607666\" pitchControlsNumberOfWaves=\"0\"",
        "                 speed=\"1.0\" poleAmount=\"1.0\"/>",
        "  <GEOMETRY segments=\"128.0\" fixNormals=\"1\"/>",
        "  <LIGHTING>",
        "    <POINT_LIGHT color=\"ffffffff\" intensity=\"2.0\" positionX=\"3.0\" positionY=\"3.0\"",
        "                 positionZ=\"3.0\"/>",
        "    <POINT_LIGHT color=\"ffffffff\" intensity=\"0.0\" positionX=\"3.0\" positionY=\"3.0\"",
        "                 positionZ=\"3.0\"/>",
        "    <POINT_LIGHT color=\"ffffffff\" intensity=\"0.0\" positionX=\"3.0\" positionY=\"3.0\"",
        "                 positionZ=\"3.0\"/>",
        "  </LIGHTING>",
        "</BLOB_CONFIG>",
    };

    juce::String expected;

    // The last line gets its CR LF too, so the file has to end with a line break.
    for (auto* line : lines)
        expected << line << "\r\n";

    EXPECT_EQ (file.loadFileAsString(), expected);

    // Read back: the same properties in the same order, every value now text.
    const auto loaded = readBlobFile (file);
    ASSERT_TRUE (loaded.isValid());
    // Equality holds although the loaded values are strings, because flatten compares text. The
    // check on skybox, a bool in the default tree, shows the change of type.
    EXPECT_EQ (flatten (loaded), flatten (tree));
    EXPECT_TRUE (loaded.getChild (0)[BlobIDs::skybox].isString());
    EXPECT_EQ (getBlobForegroundColour (loaded).getARGB(), 0x0f000000u);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}

TEST (BlobConfig, WritingReplacesTheTargetOnlyWhenTheNewContentIsComplete)
{
    TemporaryFolder folder;
    const auto file = folder.file ("Kept.blob");
    // Kept.blob is a bystander: no write is aimed at it, so its text and the file count at the end
    // show that failed writes elsewhere leave the folder as it was.
    ASSERT_TRUE (file.replaceWithText ("old"));

    // A target inside a missing folder cannot get a temporary file beside it.
    EXPECT_FALSE (writeBlobFile (folder.file ("missing").getChildFile ("x.blob"), makeDefaultBlobConfig()));

    // A folder with content in the target's place cannot be replaced.
    const auto blocked = folder.file ("Folder.blob");
    // create also makes the missing parent, which turns Folder.blob into a folder that is not
    // empty.
    ASSERT_TRUE (blocked.getChildFile ("inside").create());
    EXPECT_FALSE (writeBlobFile (blocked, makeDefaultBlobConfig()));
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());

    EXPECT_EQ (file.loadFileAsString(), "old");
    // findFiles skips directories and the search does not descend, so Folder.blob and the file in
    // it are not counted and Kept.blob is the one left.
    EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}

TEST (BlobConfig, ABlobCutShortByAFullDiskOrWithNothingToSaveKeepsTheEarlierFile)
{
    TemporaryFolder folder;
    const auto file = folder.file ("Kept.blob");
    ASSERT_TRUE (writeBlobFile (file, makeDefaultBlobConfig()));
    const auto earlier = file.loadFileAsString();
    const auto size = file.getSize();

    auto changed = makeDefaultBlobConfig();
    changed.setProperty (BlobIDs::title, "Changed Blob", nullptr); // as long as the earlier title
    // Both titles have 12 characters, so the new content is also exactly size bytes long. The
    // limits cover a stop near the start, one halfway, and size - 1, where a single missing byte
    // must still count as failure.
    for (const auto room : { (juce::int64) 16, size / 2, size - 1 })
    {
        const auto written = writeBlobFile (file, changed, rumblix::test::ShortFileStream::opener (room));
        // The problem text has to name the bytes that fitted, for example "only 16 of " for the
        // first limit.
        EXPECT_TRUE (written.problem.startsWith ("only " + juce::String (room) + " of ")) << written.problem;
        EXPECT_EQ (file.loadFileAsString(), earlier) << room;
    }

    // An invalid tree is refused with its own message, before the earlier content can be lost.
    EXPECT_EQ (writeBlobFile (file, juce::ValueTree()).problem, "there is nothing to save");
    EXPECT_EQ (file.loadFileAsString(), earlier);
    EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}

TEST (BlobConfig, DamagedOrForeignFilesReadAsNoBlob)
{
    TemporaryFolder folder;
    const char* texts[] = {
        "",
        "not xml at all",
        "<BLOB_CONFIG title=\"x\"><ENVIRONMENT",          // truncated
        "<PRESET name=\"x\"/>",                            // another root type
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]><BLOB_CONFIG a=\"&x;\"/>",
        "\xff\xfe\x00<\x00B",                              // binary junk
    };

    // Numbers the files bad0.blob, bad1.blob and so on, so each text gets a new file and no result
    // depends on an earlier one.
    int index = 0;

    for (auto* text : texts)
    {
        SCOPED_TRACE (text);
        const auto file = folder.file ("bad" + juce::String (index++) + ".blob");
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FALSE (readBlobFile (file).isValid());
    }

    // Deep nesting and oversized files are refused before parsing.
    juce::String deep;

    // 5000 tags of 13 characters make 65,000 characters, a small text next to the 2 MiB one below;
    // what stands out here is the depth.
    for (int i = 0; i < 5000; ++i)
        deep << "<BLOB_CONFIG>";

    const auto deepFile = folder.file ("deep.blob");
    ASSERT_TRUE (deepFile.replaceWithText (deep));
    EXPECT_FALSE (readBlobFile (deepFile).isValid());

    const auto bigFile = folder.file ("big.blob");
    ASSERT_TRUE (bigFile.replaceWithText ("<BLOB_CONFIG a=\"" + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"/>"));
    EXPECT_FALSE (readBlobFile (bigFile).isValid());

    // A missing file and a folder give the same invalid tree as damaged content, so a caller can
    // test isValid alone.
    EXPECT_FALSE (readBlobFile (folder.file ("absent.blob")).isValid());
    EXPECT_FALSE (readBlobFile (folder.file ("")).isValid()) << "a folder";
}

TEST (BlobConfig, CopyPairsChildrenByTypeAndKeepsTheLiveShape)
{
    auto live = makeDefaultBlobConfig();
    // A second handle to the same node. ValueTree's == compares the shared object and not the
    // contents, so the later check proves that the node was kept and not replaced by an equal
    // copy.
    const auto before = live.getChild (0);
    ChangeCounter counter;
    live.addListener (&counter);

    // A foreign blob: children out of order, an unknown child, four lights, an extra property.
    juce::ValueTree source (BlobIDs::BLOB_CONFIG);
    source.setProperty (BlobIDs::title, "Foreign", nullptr);
    juce::ValueTree lighting (BlobIDs::LIGHTING);

    for (int i = 0; i < 4; ++i)
        lighting.appendChild (juce::ValueTree (BlobIDs::POINT_LIGHT).setProperty (BlobIDs::intensity, juce::String (i + 1), nullptr),
                              nullptr);

    source.appendChild (lighting, nullptr);
    // distort is also a property of the noise nodes, so a "9" turning up there would show a value
    // leaking out of the unknown child.
    source.appendChild (juce::ValueTree ("UNKNOWN").setProperty (BlobIDs::distort, "9", nullptr), nullptr);
    source.appendChild (juce::ValueTree (BlobIDs::MATERIAL).setProperty (BlobIDs::roughness, "0.75", nullptr)
                            .setProperty ("sparkle", "1", nullptr),
                        nullptr);
    source.appendChild (juce::ValueTree (BlobIDs::MACRO_NOISE).setProperty (BlobIDs::distort, "1.25", nullptr), nullptr);

    // Source first, destination second. LIGHTING is child 0 and MATERIAL child 2 in the source,
    // against 5 and 1 in live, so pairing by index would mix the types.
    copyPropertiesRecursive (source, live);

    // Same objects, same shape.
    EXPECT_EQ (live.getChild (0), before);
    ASSERT_EQ (live.getNumChildren(), 6);
    EXPECT_TRUE (live.getChild (5).hasType (BlobIDs::LIGHTING));
    EXPECT_EQ (live.getChild (5).getNumChildren(), 3);
    // The copy has to notify, since listeners on the live tree would otherwise miss the new
    // values.
    EXPECT_GT (counter.changes, 0);

    EXPECT_EQ (live[BlobIDs::title].toString(), "Foreign");
    const auto material = live.getChildWithName (BlobIDs::MATERIAL);
    EXPECT_EQ (material[BlobIDs::roughness].toString(), "0.75");
    EXPECT_EQ (material["sparkle"].toString(), "1") << "extra properties are taken over";
    // What the source's MATERIAL lacks falls back to the default instead of vanishing.
    EXPECT_EQ (material[BlobIDs::surfaceColor].toString(), "ffffffff");
    EXPECT_EQ ((double) material[BlobIDs::metallic], 0.30000001192092896);

    const auto macro = live.getChildWithName (BlobIDs::MACRO_NOISE);
    EXPECT_EQ (macro[BlobIDs::distort].toString(), "1.25") << "the unknown child's values go nowhere";
    EXPECT_EQ ((double) macro[BlobIDs::frequency], 1.5700000524520874);

    // Lights pair by index; the fourth is ignored.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (live.getChild (5).getChild (i)[BlobIDs::intensity].toString(), juce::String (i + 1));

    // Children the source does not have keep their values.
    EXPECT_EQ (getBlobBackgroundColour (live).getARGB(), 0xff7600f0u);
    // The source has neither ENVIRONMENT nor GEOMETRY. A missing child is left alone, unlike a
    // missing property inside a child that is present, which is reset to its default.
    EXPECT_EQ ((double) live.getChildWithName (BlobIDs::GEOMETRY)[BlobIDs::segments], 128.0);

    // A later blob without the extra property drops it (no default exists for it).
    copyPropertiesRecursive (makeDefaultBlobConfig(), live);
    EXPECT_FALSE (live.getChildWithName (BlobIDs::MATERIAL).hasProperty ("sparkle"));
    EXPECT_EQ (flatten (live), flatten (makeDefaultBlobConfig()));

    // The listener list holds a plain pointer to the counter, and counter, declared after live, is
    // destroyed first.
    live.removeListener (&counter);
}

TEST (BlobConfig, CopyFromAFileLackingColoursKeepsThemVisible)
{
    auto live = makeDefaultBlobConfig();
    // Moves the live colour off its default. Keeping the old value would leave ff112233 after the
    // copy, so ff4fc3c2 shows that the default was put back.
    live.getChild (0).setProperty (BlobIDs::foregroundColor, "ff112233", nullptr);

    juce::ValueTree source (BlobIDs::BLOB_CONFIG);
    source.appendChild (juce::ValueTree (BlobIDs::ENVIRONMENT).setProperty (BlobIDs::lightMap, "2", nullptr), nullptr);
    copyPropertiesRecursive (source, live);

    EXPECT_EQ (getBlobForegroundColour (live).getARGB(), 0xff4fc3c2u) << "the default, not transparent black";
    EXPECT_EQ (live.getChild (0)[BlobIDs::lightMap].toString(), "2");
    EXPECT_EQ (live[BlobIDs::title].toString(), "Default Blob");

    // Copying a tree onto itself changes nothing.
    ChangeCounter counter;
    // The counter joins after the first copy, so it counts just the self-copy. Clearing properties
    // and refilling them would show up here as notifications.
    live.addListener (&counter);
    copyPropertiesRecursive (live, live);
    EXPECT_EQ (counter.changes, 0);
    live.removeListener (&counter);
}

TEST (BlobConfig, NonFiniteNumbersCountAsMissing)
{
    struct Case
    {
        juce::Identifier child, property;
        juce::var value;
        juce::var expected; // the live value afterwards
    };
    // "1e999" lies beyond the largest double, about 1.8e308, and overflows to infinity. Rejected
    // input is expected to yield the default in its own type, double, bool or int, while accepted
    // input stays a string.
    const Case cases[] = {
        { BlobIDs::MATERIAL, BlobIDs::roughness, "nan", (double) 0.1f },
        { BlobIDs::MATERIAL, BlobIDs::metallic, "-inf", (double) 0.3f },
        { BlobIDs::MACRO_NOISE, BlobIDs::speed, "inf", 1.0 },
        { BlobIDs::MACRO_NOISE, BlobIDs::distort, "1e999", 0.5 },
        { BlobIDs::GEOMETRY, BlobIDs::segments, std::numeric_limits<double>::quiet_NaN(), 128.0 },
        { BlobIDs::MATERIAL, BlobIDs::wireframe, "NaN", false },
        { BlobIDs::MATERIAL, BlobIDs::surfaceGradient, "Infinity", 1 },
        // Finite numbers and texts are taken over as they are.
        { BlobIDs::MATERIAL, BlobIDs::transparency, "0.25", "0.25" },
        { BlobIDs::ENVIRONMENT, BlobIDs::foregroundColor, "ff112233", "ff112233" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.child.toString() + "." + c.property.toString() + "=" + c.value.toString()).toStdString());
        auto live = makeDefaultBlobConfig();
        // "7" is neither the default nor the value offered. If a non-finite number were merely
        // skipped, the 7 would remain and the case would fail.
        live.getChildWithName (c.child).setProperty (c.property, "7", nullptr);

        juce::ValueTree source (BlobIDs::BLOB_CONFIG);
        source.setProperty (BlobIDs::title, "NaN", nullptr); // a name, not a number
        source.appendChild (juce::ValueTree (c.child).setProperty (c.property, c.value, nullptr), nullptr);
        copyPropertiesRecursive (source, live);

        // The reference points into the node's own property set. The handle from getChildWithName
        // is a temporary, but live keeps the node itself alive.
        const auto& value = live.getChildWithName (c.child)[c.property];
        EXPECT_TRUE (value.hasSameTypeAs (c.expected) && value == c.expected) << value.toString();
        EXPECT_EQ (live[BlobIDs::title].toString(), "NaN");
    }

    // The same through a file, for a light.
    TemporaryFolder folder;
    const auto file = folder.file ("odd.blob");
    file.replaceWithText ("<BLOB_CONFIG><LIGHTING><POINT_LIGHT intensity=\"nan\" positionX=\"2\"/></LIGHTING></BLOB_CONFIG>");
    auto live = makeDefaultBlobConfig();
    copyPropertiesRecursive (readBlobFile (file), live);
    // The file's one light pairs with light 0, whose default intensity is 2.0; lights 1 and 2
    // default to 0.0. The finite positionX is taken over as text.
    const auto light = live.getChildWithName (BlobIDs::LIGHTING).getChild (0);
    EXPECT_DOUBLE_EQ ((double) light[BlobIDs::intensity], 2.0);
    EXPECT_EQ (light[BlobIDs::positionX].toString(), "2");
}
