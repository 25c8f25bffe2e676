/*
 * Checks how a PresetPack is read from a folder holding a pack.xml manifest and optional square
 * and rectangle pictures, and how an edited pack is saved. Each test creates its own
 * PresetLibraryFolder, puts files in a pack folder and then constructs the pack. Construction does
 * the reading, so the files have to be in place before it. The constructor's second argument
 * decides whether a missing manifest may be written. The save tests change pack.state in memory,
 * call saveManifest and compare the file on disk with what was there before.
 */
#include "DamagedImages.h"
#include "LargePictures.h"
#include "PresetLibraryFolder.h"
#include "shared/files/SafePaths.h"
#include "library/GuardedImageReader.h"
#include "library/PresetPack.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// Writes a 4 by 4 picture of a single colour, so whichever pixel a pack samples gives that colour.
// The old file is deleted first because a FileOutputStream opens an existing file at its end and
// would append to it. The stream closes on return, which makes the file ready for a pack to read.
void writeImage (const juce::File& file, juce::Colour colour, bool png = true)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), colour);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (png)
        juce::PNGImageFormat().writeImageToStream (image, out);
    else
        juce::JPEGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (PresetPack, ColourComesFromTheSelectColourThenTheRectangleImageThenTheDefault)
{
    PresetLibraryFolder library;
    const auto red = juce::Colour (0xffff0000);

    struct Case
    {
        // Labels the case in failures and also serves as both folder name and pack name, so it has
        // to be unique and valid as a file name.
        const char* what;
        juce::String attributes;
        int image; // 0 none, 1 png, 2 jpg
        // In the junk case the characters that are not hex digits drop out: "#FF11-22x33" leaves
        // FF112233. In the jpg case the picture is found but gives no colour, so the default
        // stands although the file is red.
        juce::Colour expected;
    } cases[] = {
        { "plain", "", 0, PresetPack::defaultPackColour },
        { "png", "", 1, red },
        { "select wins", "pack_select_color=\"ff112233\"", 1, juce::Colour (0xff112233) },
        { "select with junk", "pack_select_color=\"#FF11-22x33\"", 0, juce::Colour (0xff112233) },
        { "jpg", "", 2, PresetPack::defaultPackColour },
    };

    for (const auto& c : cases)
    {
        const auto folder = library.makePack (c.what, c.what, c.attributes);
        if (c.image != 0)
            writeImage (folder.getChildFile (c.image == 1 ? "pack_rectangle.png" : "pack_rectangle.jpg"), red, c.image == 1);

        const PresetPack pack (folder, false);
        EXPECT_TRUE (pack.loaded) << c.what;
        EXPECT_EQ (pack.name, juce::String (c.what)) << c.what;
        EXPECT_EQ (pack.colour.getARGB(), c.expected.getARGB()) << c.what;
        EXPECT_EQ (pack.rectanglePicture.isDefault(), c.image == 0) << c.what;
    }
}

TEST (PresetPack, ImagesAreTakenByExtensionInAnyCase)
{
    PresetLibraryFolder library;
    const auto capitals = library.makePack ("Capitals", "Capitals");
    writeImage (capitals.getChildFile ("pack_square.PNG"), juce::Colours::blue);
    const auto gif = library.makePack ("Gif", "Gif");
    // The same PNG bytes under a .gif name: the picture is turned down for its extension alone,
    // since its content is the one accepted in the other pack.
    capitals.getChildFile ("pack_square.PNG").copyFileTo (gif.getChildFile ("pack_square.gif"));

    EXPECT_FALSE (PresetPack (capitals, false).squarePicture.isDefault());
    EXPECT_TRUE (PresetPack (gif, false).squarePicture.isDefault());
}

// The three constructions depend on their order. The first may not write and must leave the folder
// without a manifest, the second writes one but stays unloaded and nameless itself, and the third
// finds that file and loads. A caller that wants the new pack therefore has to construct it again.
TEST (PresetPack, AMissingManifestIsWrittenOnlyWhenAskedAndLeavesThePackUnloaded)
{
    PresetLibraryFolder library;
    const auto folder = library.root().getChildFile ("New Pack");
    folder.createDirectory();

    EXPECT_FALSE (PresetPack (folder, false).loaded);
    EXPECT_FALSE (folder.getChildFile ("pack.xml").exists());

    const PresetPack created (folder, true);
    EXPECT_FALSE (created.loaded);
    EXPECT_TRUE (created.name.isEmpty());
    const auto manifest = juce::parseXML (folder.getChildFile ("pack.xml"));
    ASSERT_NE (manifest, nullptr);
    EXPECT_EQ (manifest->getStringAttribute ("name"), "New Pack");
    EXPECT_EQ (manifest->getStringAttribute ("color"), "fffcc400");
    EXPECT_TRUE (PresetPack (folder, false).loaded);
}

TEST (PresetPack, AnUnreadableManifestStillMakesALoadedPackWithoutAName)
{
    PresetLibraryFolder library;
    const auto folder = library.makePack ("Broken", "Broken");
    // The text stops before the tag is closed, so it does not parse as XML, although the name is
    // plainly there to see.
    folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"Broken\"");

    const PresetPack pack (folder, false);
    EXPECT_TRUE (pack.loaded);
    EXPECT_TRUE (pack.name.isEmpty());
    EXPECT_EQ (pack.colour.getARGB(), PresetPack::defaultPackColour.getARGB());
}

TEST (PresetPack, AManifestLargerThanItsCapIsUnreadableAndNeverWrittenOver)
{
    PresetLibraryFolder library;
    struct Case
    {
        const char* what;
        juce::int64 bytes;
        bool read;
    } cases[] = {
        // Hundreds of times what the program writes into a manifest is still read.
        { "just under a megabyte", 1024 * 1024 - 64, true },
        { "just over a megabyte", 1024 * 1024 + 64, false },
        { "sixteen megabytes", 16 * 1024 * 1024 - 64, false },
    };

    for (const auto& c : cases)
    {
        // A name the pack keeps, and a long note it leaves in the file.
        const auto folder = library.makePack (c.what, c.what);
        const auto manifest = folder.getChildFile ("pack.xml");
        const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PACK name=\"" + juce::String (c.what) + "\" notes=\"";
        // The 4 stands for the closing quote, slash, bracket and newline, so head, filler and
        // ending add up to c.bytes characters. All are ASCII, one byte each, and the margin of 64
        // around the megabyte leaves room for line endings that change on writing.
        manifest.replaceWithText (head + juce::String::repeatedString ("x", (int) c.bytes - head.length() - 4) + "\"/>\n");
        const auto written = manifest.loadFileAsString();

        PresetPack pack (folder, false);
        EXPECT_TRUE (pack.loaded) << c.what;
        EXPECT_EQ (pack.name, c.read ? juce::String (c.what) : juce::String()) << c.what;
        EXPECT_EQ (pack.getReadProblem().contains ("larger than"), ! c.read) << c.what << ": " << pack.getReadProblem();

        // Gives the save something to write. When the manifest could not be read, saveManifest has
        // to fail, because writing the state would replace contents the pack never saw.
        pack.state.setProperty ("pack_select_color", "ff00ff00", nullptr);
        EXPECT_EQ (pack.saveManifest().ok(), c.read) << c.what;
        if (! c.read)
        {
            // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
            EXPECT_TRUE (manifest.loadFileAsString() == written) << c.what << ": the file is the user's to mend";
        }
    }
}

TEST (PresetPack, ItsBlobIsTheLastBlobElementThatHasChildren)
{
    PresetLibraryFolder library;

    struct Case
    {
        const char* what;
        const char* children;
        const char* expectedTitle; // nullptr: no blob
    } cases[] = {
        { "none", "", nullptr },
        { "one", "<BLOB_CONFIG title=\"a\"><ENVIRONMENT/></BLOB_CONFIG>", "a" },
        { "later wins", "<BLOB_CONFIG title=\"a\"><ENVIRONMENT/></BLOB_CONFIG><BLOB_CONFIG title=\"b\"><MATERIAL/></BLOB_CONFIG>", "b" },
        { "empty later is skipped", "<BLOB_CONFIG title=\"a\"><ENVIRONMENT/></BLOB_CONFIG><BLOB_CONFIG title=\"b\"/>", "a" },
        { "only empty", "<BLOB_CONFIG title=\"b\"/>", nullptr },
        { "other types", "<BLOBCONFIG><X/></BLOBCONFIG><PRESET><X/></PRESET>", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = library.root().getChildFile (c.what);
        folder.createDirectory();
        // Written by hand because the cases differ in child elements, which come between the
        // opening and closing PACK tags.
        folder.getChildFile ("pack.xml").replaceWithText (juce::String ("<PACK name=\"p\">") + c.children + "</PACK>");
        const PresetPack pack (folder, false);
        const auto blob = findBlobConfigChild (pack);

        // With no fitting element the result is an invalid tree. In "empty later is skipped", b
        // comes last but has no children, so the search settles on a.
        EXPECT_EQ (blob.isValid(), c.expectedTitle != nullptr);
        if (c.expectedTitle != nullptr)
        {
            EXPECT_EQ (blob["title"].toString(), c.expectedTitle);
        }
    }
}

TEST (PresetPack, DamagedOrOversizedPicturesStandForMissingOnes)
{
    PresetLibraryFolder library;
    const std::pair<const char*, juce::MemoryBlock> pictures[] = {
        { "truncated", DamagedImages::truncatedPng() },
        { "garbage", DamagedImages::garbageAfterSignature() },
        { "huge png", DamagedImages::pngClaiming (100000, 100000) },
        { "huge jpeg", DamagedImages::jpegClaiming (65000, 65000) },
    };

    // Capturing has to begin before the first pack is constructed, as the refusals are reported to
    // stderr while the pictures are being read.
    testing::internal::CaptureStderr();
    // Four rounds with two bad files each give the eight report lines expected below.
    for (const auto& [what, bytes] : pictures)
    {
        const auto folder = library.makePack (what, what);
        const auto isJpeg = juce::String (what).contains ("jpeg");
        DamagedImages::write (folder.getChildFile (isJpeg ? "pack_square.jpg" : "pack_square.png"), bytes);
        DamagedImages::write (folder.getChildFile ("pack_rectangle.png"), bytes);

        const PresetPack pack (folder, false);
        EXPECT_TRUE (pack.loaded) << what;
        EXPECT_EQ (pack.name, juce::String (what)) << what;
        EXPECT_TRUE (pack.squarePicture.isDefault()) << what;
        EXPECT_TRUE (pack.rectanglePicture.isDefault()) << what;
        // A rectangle picture that is refused gives no colour either, so the pack falls back to
        // the default.
        EXPECT_EQ (pack.colour.getARGB(), PresetPack::defaultPackColour.getARGB()) << what;
    }
    const auto report = juce::String (testing::internal::GetCapturedStderr());

    // One line per refused file, however often it is read.
    EXPECT_EQ (juce::StringArray::fromLines (report.trimEnd()).size(), 8) << report;
    EXPECT_TRUE (report.contains ("pack_rectangle.png: 100000 x 100000 pixels")) << report;
}

TEST (PresetPack, AHugeNameInTheManifestIsCutToTheLengthOfAFolderName)
{
    PresetLibraryFolder library;
    // Half the cap keeps the whole manifest readable. A name that took the file over the cap would
    // leave the pack with an empty name instead of a shortened one.
    const auto folder = library.makePack ("Long", juce::String::repeatedString ("n", (int) PresetPack::maxManifestBytes / 2));

    const PresetPack pack (folder, false);
    EXPECT_EQ (pack.name, juce::String::repeatedString ("n", SafePaths::maxNameLength));
    EXPECT_EQ (pack.getName(), pack.name);
}

TEST (PresetPack, ANameWithLineBreaksOrDirectionMarksIsShownOnOneLine)
{
    PresetLibraryFolder library;
    // The references stand for a right-to-left override and line breaks. Between the words they
    // come out as one space, and the trailing pair disappears.
    const PresetPack spoofed (library.makePack ("Spoofed", "Deep&#x202e;&#10;Subs&#13;&#10;"), false);
    EXPECT_EQ (spoofed.name, "Deep Subs");
    EXPECT_EQ (spoofed.getName(), spoofed.name);

    // Outer and double spaces survive, so tidying must not be applied to a name that has no such
    // characters.
    const PresetPack clean (library.makePack ("Clean", "  Deep  Subs "), false);
    EXPECT_EQ (clean.name, "  Deep  Subs ") << "a clean name is kept as it is";
}

TEST (PresetPack, KeepsEachPictureAsItsFileAndSizeAndTakesItsColourFromTheCornerAlone)
{
    PresetLibraryFolder library;
    const auto folder = library.makePack ("Big", "Big");
    LargePictures::write (folder.getChildFile ("pack_rectangle.png"));
    LargePictures::write (folder.getChildFile ("pack_square.jpeg")); // the kind is told by the bytes

    // The counter is shared by the whole program, so only its change across the construction
    // counts. No change means that sizes and corner colour were found without a decode being
    // counted.
    const auto decodedBefore = GuardedImageReader::getNumDecoded();
    const PresetPack pack (folder, false);
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decodedBefore);

    EXPECT_EQ (pack.rectanglePicture.file, folder.getChildFile ("pack_rectangle.png"));
    EXPECT_EQ (pack.rectanglePicture.width, LargePictures::side);
    EXPECT_EQ (pack.rectanglePicture.height, LargePictures::side);
    EXPECT_EQ (pack.colour.getARGB(), LargePictures::corner.getARGB());
    EXPECT_EQ (pack.squarePicture.file, folder.getChildFile ("pack_square.jpeg"));
    EXPECT_EQ (pack.squarePicture.width, LargePictures::side);

    const auto copy = PresetPack::createFilteredCopy (pack);
    EXPECT_EQ (copy->rectanglePicture, pack.rectanglePicture);
    EXPECT_EQ (copy->squarePicture, pack.squarePicture);
}

TEST (PresetPack, ItKeepsOnlyWhatThePackListUsesOfItsManifestAndASaveKeepsTheRestOfTheFile)
{
    PresetLibraryFolder library;
    // Used twice, in an attribute and in EXTRA, this fills about half the cap, so the manifest is
    // still read.
    const auto huge = juce::String::repeatedString ("x", (int) PresetPack::maxManifestBytes / 4);
    const auto folder = library.makePack ("Big", "Big",
                                          "pack_select_color=\"ff112233\" notes=\"" + huge + "\" color=\""
                                              + juce::String::repeatedString ("f", 1000) + "\"");
    const auto manifest = folder.getChildFile ("pack.xml");
    // Opens up the self-closing PACK element to give it two children, one the pack keeps and one
    // it ignores.
    manifest.replaceWithText (manifest.loadFileAsString().replace (
        "/>", "><BLOB_CONFIG title=\"b\"><GEOMETRY/></BLOB_CONFIG><EXTRA notes=\"" + huge + "\"/></PACK>"));

    PresetPack pack (folder, false);
    EXPECT_EQ (pack.name, "Big");
    EXPECT_EQ (pack.colour.getARGB(), 0xff112233u);
    EXPECT_EQ (findBlobConfigChild (pack)["title"].toString(), "b");
    // The three are name, pack_select_color and color.
    EXPECT_EQ (pack.state.getNumProperties(), 3); // with both colours
    EXPECT_FALSE (pack.state.hasProperty ("notes"));
    // The state holds a shortened color, while the file still has all 1000 characters.
    EXPECT_EQ (pack.state["color"].toString().length(), SafePaths::maxNameLength);
    EXPECT_EQ (pack.state.getNumChildren(), 1);
    EXPECT_EQ (PresetPack::createFilteredCopy (pack)->state.getNumChildren(), 1);

    // A new name and blob change only themselves in the file.
    pack.state.setProperty ("name", "Bigger", nullptr);
    pack.state.removeAllChildren (nullptr);
    juce::ValueTree blob ("BLOB_CONFIG");
    blob.setProperty ("title", "c", nullptr);
    // Without a child the new blob would not count as one when the pack is read again.
    blob.appendChild (juce::ValueTree ("MATERIAL"), nullptr);
    pack.state.appendChild (blob, nullptr);
    ASSERT_TRUE (pack.saveManifest());

    const auto written = juce::parseXML (manifest);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("name"), "Bigger");
    EXPECT_EQ (written->getStringAttribute ("pack_select_color"), "ff112233");
    EXPECT_EQ (written->getStringAttribute ("notes"), huge);
    // The full length shows that the shortened value in the state was not written back over an
    // attribute nobody changed.
    EXPECT_EQ (written->getStringAttribute ("color").length(), 1000);
    EXPECT_EQ (written->getChildByName ("EXTRA")->getStringAttribute ("notes"), huge);
    // EXTRA and a single BLOB_CONFIG: the new blob takes the place of the old one instead of being
    // added beside it.
    EXPECT_EQ (written->getNumChildElements(), 2);
    EXPECT_EQ (written->getChildByName ("BLOB_CONFIG")->getStringAttribute ("title"), "c");

    const PresetPack reread (folder, false);
    EXPECT_EQ (reread.name, "Bigger");
    EXPECT_EQ (findBlobConfigChild (reread)["title"].toString(), "c");
}
