/*
 * Exercises StandaloneSettingsFile on real files in scratch folders: what it accepts, refuses and
 * drops when reading, and what it leaves on disk when a save succeeds, is cut short or cannot
 * start. The helpers supply the app's own options pointed at a scratch folder, a set of typical
 * entries and the raw bytes of a file. Reading tests write a file first and then pass it to the
 * static read() or to the constructor. Saving tests set values, save, and compare the file with
 * the expected bytes. Failed reads and saves are also judged by the exact text or shape of what
 * reaches stderr.
 */
#include "StandaloneTestSupport.h"
#include "app/standalone/StandaloneFilterApp.h"
#include "app/standalone/StandaloneSettingsFile.h"
#include "support/RepeatedText.h"
#include "support/ScratchFolder.h"
#include "support/ShortFileStream.h"
#include "support/TemporaryFilesIn.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
using StandaloneTestSupport::settingsBytes;
using rumblix::test::temporaryFilesIn;
using Entries = std::vector<std::pair<juce::String, juce::String>>;
using Format = juce::PropertiesFile::StorageFormat;

// Gives well-formed markup, nested (2) being "<a><a></a></a>", so a refusal is due to size or
// depth and not to broken tags. The length is 7 characters a level: 35 for 5, 7,000 for 1,000 and
// 700,000 for 100,000.
juce::String nested (int depth)
{
    return rumblix::test::repeat ("<a>", depth) + rumblix::test::repeat ("</a>", depth);
}

/** The app's options with the file in the folder and the given delay before a save. */
juce::PropertiesFile::Options optionsIn (const juce::File& folder, int millisecondsBeforeSaving = 3000)
{
    // Starting from the app's options keeps its file name and storage form under test; the folder
    // and the delay are all that change.
    auto options = StandaloneFilterApp::getPropertiesOptions();
    // An absolute path replaces the usual parent folder, so the file lands directly in the given
    // one, as Rumblix.settings.
    options.folderName = folder.getFullPathName();
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    return options;
}

// A file that cannot be read gives an empty block and no error, so a test that cares whether the
// file is there must check that separately.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Two levels deep, and written on one line in the XML writer's own spacing: the XML form stores it
// as elements and turns it back into text on reading, and the tests expect that text to be
// identical.
const juce::String deviceSetup { "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Out &amp; more\" "
                                 "audioDeviceRate=\"48000.0\"><MIDIINPUT name=\"Keys\" identifier=\"hw:2\"/></DEVICESETUP>" };

/** Every key the app writes, each with a value of the kind it writes there. */
Entries appValues()
{
    // 20,000 bytes become about 26,670 characters of base64, which takes the whole file past the
    // 24 KB the cut-short test needs.
    juce::MemoryBlock state (20000);
    for (size_t i = 0; i < state.getSize(); ++i)
        state[i] = (char) (i * 7);
    // The path holds characters that XML must escape and windowY is negative, so both have to
    // survive the round trip.
    return { { "audioSetup", deviceSetup },
             { "shouldMuteInput", "1" },
             { "filterState", state.toBase64Encoding() },
             { "lastStateFile", "/home/u/a & b <c>.state" },
             { "windowX", "12" },
             { "windowY", "-3" } };
}
} // namespace

// Each row is written as a file and then takes one of two ways: with a problem named it must be
// refused whole and moved aside, otherwise it is loaded, changed and saved again.
TEST (StandaloneSettingsFile, KeysTheAppDoesNotUseAreDroppedAndValuesItWouldNeverWriteRefused)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Rumblix.settings");
    const auto deep = nested (100000);
    const juce::String corner { "12" };

    struct Case
    {
        const char* what;
        Format format;
        Entries entries;
        const char* problem; // a part of the reason; null when the file reads
    };
    // The rows are sized to meet one limit at a time. A device setup 100,000 deep has 700,000
    // characters and fails on size; 1,000 deep has 7,000, passes the size limit and fails at 64
    // levels; 5 deep passes both and is still deeper than the app's. In the XML form an unused key
    // can matter too: with four brackets a level to escape, 1,000 levels make 4,000 references and
    // pass, while 100,000 make 400,000 and the file is refused.
    const Case cases[] = {
        { "an unused key of markup 100,000 deep, compressed", Format::storeAsCompressedBinary,
          { { "nested", deep }, { "windowX", corner } }, nullptr },
        { "an unused key of markup 100,000 deep, binary", Format::storeAsBinary,
          { { "windowX", corner }, { "nested", deep } }, nullptr },
        { "an unused key of escaped markup 1,000 deep", Format::storeAsXML,
          { { "nested", nested (1000) }, { "windowX", corner } }, nullptr },
        { "an unused key of escaped markup 100,000 deep", Format::storeAsXML,
          { { "nested", deep }, { "windowX", corner } }, "character references" },
        { "a device setup of markup 100,000 deep", Format::storeAsCompressedBinary,
          { { "audioSetup", deep } }, "larger than the 65536 bytes" },
        { "a device setup of markup 1,000 deep", Format::storeAsBinary,
          { { "audioSetup", nested (1000) } }, "nested more than 64 deep" },
        { "a device setup nested deeper than the app's", Format::storeAsXML,
          { { "audioSetup", nested (5) } }, "nested 5 deep" },
        { "the device setup the app writes", Format::storeAsXML, { { "audioSetup", deviceSetup } }, nullptr },
        { "markup in the instrument state", Format::storeAsBinary, { { "filterState", "<a/>" } }, "is markup" },
        { "a window corner of a hundred digits", Format::storeAsCompressedBinary,
          { { "windowX", juce::String::repeatedString ("9", 100) } }, "larger than the 64 bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto data = settingsBytes (c.format, c.entries);
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

        // The argument makes key lookup case-sensitive.
        juce::StringPairArray values (false);
        const auto problem = StandaloneSettingsFile::read (file, values);
        if (c.problem != nullptr)
        {
            EXPECT_TRUE (problem.contains (c.problem)) << problem;
            // A refused file yields nothing, not even its good entries, such as the valid windowX
            // beside the escaped markup.
            EXPECT_EQ (values.size(), 0);

            // The app moves such a file aside as it is, with one line.
            testing::internal::CaptureStderr();
            const auto aside = StandaloneFilterApp::setAsideIfUnreadable (file);
            const juce::String report (testing::internal::GetCapturedStderr());
            EXPECT_FALSE (file.exists());
            EXPECT_TRUE (bytesOf (aside) == data);
            EXPECT_EQ (report, "Rumblix: cannot read " + file.getFullPathName() + ": " + problem + "; moved aside to "
                                   + aside.getFullPathName() + ", running on the defaults\n");
            // Clears the folder for the next row; the rest of the loop is for files that read.
            aside.deleteFile();
            continue;
        }

        // Only the keys the app uses come in, and only they go out again.
        EXPECT_TRUE (problem.isEmpty()) << problem;
        // The options lead to the same Rumblix.settings that was just written, so the constructor
        // and read() can be compared on one file.
        StandaloneSettingsFile settings (optionsIn (scratch.folder));
        EXPECT_EQ (settings.getAllProperties().getAllKeys(), values.getAllKeys());
        EXPECT_FALSE (settings.containsKey ("nested"));
        // A dropped key reads as an empty string, like one that was not in the file.
        for (const auto& [key, value] : c.entries)
            EXPECT_EQ (settings.getValue (key), key == "nested" ? juce::String() : value) << key;

        // No row contains windowY, so this is a real change that makes saveIfNeeded write, and it
        // accounts for the one extra element counted below.
        settings.setValue ("windowY", 40);
        ASSERT_TRUE (settings.saveIfNeeded());
        // The nested text had at least 7,000 characters, so a file this small cannot still hold
        // it.
        EXPECT_LT (file.getSize(), 1024);
        // Parsing succeeds whichever form the row was read from, so a binary file becomes XML at
        // its first save.
        const auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getNumChildElements(), values.size() + 1);
        EXPECT_EQ (saved->toString().indexOf ("<a>"), -1);
    }
}

TEST (StandaloneSettingsFile, IsWrittenAsTheToolkitWritesItAndReadsEachOfItsForms)
{
    ScratchFolder scratch;
    const auto ours = scratch.folder.getChildFile ("ours");
    const auto theirs = scratch.folder.getChildFile ("theirs");
    ASSERT_TRUE (ours.createDirectory() && theirs.createDirectory());

    // The toolkit's own writer, in each form, beside ours in the XML form.
    const auto writtenByTheToolkit = [&] (Format format) {
        auto options = optionsIn (theirs);
        options.storageFormat = format;
        // PropertiesFile loads an existing file when constructed; deleting it first makes the
        // values set below the whole content.
        options.getDefaultFile().deleteFile();
        juce::PropertiesFile properties (options);
        for (const auto& [key, value] : appValues())
            properties.setValue (key, value);
        EXPECT_TRUE (properties.save());
        return options.getDefaultFile();
    };
    {
        StandaloneSettingsFile settings (optionsIn (ours));
        for (const auto& [key, value] : appValues())
            settings.setValue (key, value);
        ASSERT_TRUE (settings.save());
    }
    const auto xml = writtenByTheToolkit (Format::storeAsXML);
    // Equality of bytes covers the order of the entries, the escaping and the layout, not just the
    // values.
    EXPECT_TRUE (bytesOf (optionsIn (ours).getDefaultFile()) == bytesOf (xml));
    // The device setup has to be stored as child elements, not as escaped text.
    EXPECT_TRUE (juce::parseXML (xml)->getChildByAttribute ("name", "audioSetup")->getChildByName ("DEVICESETUP"));

    for (const auto format : { Format::storeAsXML, Format::storeAsBinary, Format::storeAsCompressedBinary })
    {
        writtenByTheToolkit (format);
        // The options name the app's form whatever was written, so the form must be recognised
        // from the file itself.
        const StandaloneSettingsFile settings (optionsIn (theirs));
        for (const auto& [key, value] : appValues())
            EXPECT_EQ (settings.getValue (key), value) << key << " in form " << format;
    }
}

TEST (StandaloneSettingsFile, ASaveCutShortKeepsTheEarlierFileByteForByteAndSaysSoInOneLine)
{
    ScratchFolder scratch;
    const auto options = optionsIn (scratch.folder);
    const auto file = options.getDefaultFile();

    // A file of the app's size, as a disk with 20 or 24 KB left cuts it.
    juce::MemoryBlock earlier;
    {
        StandaloneSettingsFile settings (options);
        for (const auto& [key, value] : appValues())
            settings.setValue (key, value);
        ASSERT_TRUE (settings.save());
        earlier = bytesOf (file);
    }
    const auto size = (juce::int64) earlier.getSize();
    // Keeps both fixed sizes below, 16,384 and 20,480 bytes, smaller than the file, so that each
    // of them cuts it.
    ASSERT_GT (size, 24 * 1024);

    // Six passes: three sizes, with and without an earlier file. The size one byte short checks
    // that even the smallest loss counts as a failed save.
    for (const bool hadFile : { true, false })
        for (const juce::int64 room : { (juce::int64) 16384, (juce::int64) 20480, size - 1 })
        {
            SCOPED_TRACE ((hadFile ? "over an earlier file, room " : "a first save, room ") + juce::String (room));
            if (hadFile)
                ASSERT_TRUE (file.replaceWithData (earlier.getData(), earlier.getSize()));
            else
                file.deleteFile();

            StandaloneSettingsFile settings (options, rumblix::test::ShortFileStream::opener (room));
            for (const auto& [key, value] : appValues())
                settings.setValue (key, value);
            // Over an earlier file the values above equal the loaded ones, so this is the change
            // that makes a save necessary. 13 is as long as 12, so the new file would have exactly
            // the size expected in the report, yet differ from the earlier one.
            settings.setValue ("windowX", 13);

            testing::internal::CaptureStderr();
            EXPECT_FALSE (settings.saveIfNeeded());
            const juce::String report (testing::internal::GetCapturedStderr());
            EXPECT_EQ (report, "Rumblix: could not save " + file.getFullPathName() + ": only " + juce::String (room) + " of "
                                   + juce::String (size) + " bytes reached the disk (is it full?)\n");
            // A failed first save must leave no file at all, not a partial one.
            EXPECT_EQ (file.exists(), hadFile);
            EXPECT_TRUE (! hadFile || bytesOf (file) == earlier);
            EXPECT_TRUE (settings.needsToBeSaved()); // tried again at the next change or at quit
            // The partly written temporary file must be gone as well, or failed saves would use up
            // a disk that is already full.
            EXPECT_TRUE (temporaryFilesIn (scratch.folder).isEmpty());
        }
}

TEST (StandaloneSettingsFile, AFailedSaveIsReportedInOneLineNamingTheFileAndWhy)
{
    ScratchFolder scratch;
    const auto plainFile = scratch.folder.getChildFile ("file");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    const auto taken = scratch.folder.getChildFile ("taken");
    // A folder takes the very name of the settings file, which blocks the save whatever the user's
    // rights.
    ASSERT_TRUE (taken.getChildFile ("Rumblix.settings").createDirectory().wasOk());

    // Places where nothing can be written, even by a user who may write anywhere.
    const std::tuple<const char*, juce::File, const char*> places[] = {
        { "a folder below a file", plainFile.getChildFile ("sub"), "does not exist" },
        { "a folder in place of the file", taken, "a folder has that name" },
        { "a writable folder", scratch.folder.getChildFile ("fine"), nullptr },
    };
    for (const auto& [what, folder, why] : places)
    {
        SCOPED_TRACE (what);
        StandaloneSettingsFile settings (optionsIn (folder));
        const auto target = settings.getFile();
        // Confirms that the folder made above really stands where this file would go.
        ASSERT_EQ (target, folder.getChildFile ("Rumblix.settings"));
        settings.setValue ("windowX", 12);

        testing::internal::CaptureStderr();
        const bool saved = settings.saveIfNeeded();
        const juce::String report (testing::internal::GetCapturedStderr());
        EXPECT_EQ (saved, why == nullptr);
        if (why != nullptr)
        {
            EXPECT_TRUE (report.startsWith ("Rumblix: could not save " + target.getFullPathName() + ": ")) << report;
            EXPECT_TRUE (report.contains (why)) << report;
            // The first line break is the last character, so the report is exactly one complete
            // line.
            EXPECT_EQ (report.indexOfChar ('\n'), report.length() - 1) << report;
        }
        else
        {
            EXPECT_EQ (report, "");
            EXPECT_TRUE (target.existsAsFile());
            EXPECT_TRUE (settings.saveIfNeeded()); // nothing changed since: nothing to save, nothing to say
        }
    }
}

TEST (StandaloneSettingsFile, AChangeIsSavedOnceTheDelayHasPassed)
{
    ScratchFolder scratch;
    // Waits 100 ms before a save instead of the helper's 3000, to keep the test short.
    StandaloneSettingsFile settings (optionsIn (scratch.folder, 100));
    settings.setValue ("windowX", 12);
    // Setting a value does not write at once; the file appears after the delay.
    EXPECT_FALSE (settings.getFile().exists());
    // Pumps for 400 ms, four times the delay, to leave room for a slow machine. The test makes no
    // save call of its own, so a clean state afterwards shows that the delayed save ran.
    StandaloneTestSupport::pump (400);
    EXPECT_FALSE (settings.needsToBeSaved());
    juce::StringPairArray values (false);
    EXPECT_EQ (StandaloneSettingsFile::read (settings.getFile(), values), "");
    EXPECT_EQ (values["windowX"], "12");
}
