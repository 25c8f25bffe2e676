/*
 * Checks where the standalone app keeps its properties file, which such files
 * `setAsideIfUnreadable` refuses, and how a termination signal becomes a quit request. The file
 * tests share one pattern: write a settings file into a temporary folder, call
 * `setAsideIfUnreadable`, then look at both the old path and the returned one. A refused file has
 * to turn up under the "(unreadable)" name; an accepted one stays where it is and the call returns
 * a default `juce::File`. The signal test instead needs the message loop to run, since the request
 * arrives through it.
 */
#include "StandaloneTestSupport.h"
#include "support/RepeatedText.h"
#include "support/ScratchFolder.h"
#include "app/standalone/QuitSignalWatcher.h"
#include "app/standalone/StandaloneFilterApp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

namespace
{
TEST (StandaloneFilterApp, PropertiesFileIsXmlInTheHomeFolderSavedThreeSecondsAfterAChange)
{
    const auto options = StandaloneFilterApp::getPropertiesOptions();
    EXPECT_EQ (options.applicationName, "Rumblix");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_TRUE (options.folderName.isEmpty());
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);

    // With an empty folder name the toolkit takes a dot plus the application name on Linux, so
    // "Rumblix" gives the folder ".Rumblix". A change to the name, suffix or folder option
    // therefore moves the file away from the settings a user already has.
    EXPECT_EQ (options.getDefaultFile(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Rumblix/Rumblix.settings"));
}

TEST (StandaloneFilterApp, APropertiesFileThatDoesNotReadIsMovedAsideUnchanged)
{
    // A new folder of its own, so no leftover can already hold the fixed "(unreadable)" name that
    // the checks expect.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rumblix-props", {}, false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("Rumblix.settings");

    // 100,000 opening tags, none of them closed: a parser that recurses once per level would go
    // that deep before it reached the end of the text. The second text is just cut off inside a
    // tag, so both deep and shallow broken XML are covered.
    const auto deep = "<PROPERTIES>" + rumblix::test::repeat ("<VALUE>", 100000);
    for (const auto& text : { deep, juce::String ("<PROPERTIES><VALUE name=\"a\"") })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        const auto aside = StandaloneFilterApp::setAsideIfUnreadable (file);
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (aside.getFileName(), "Rumblix (unreadable).settings");
        EXPECT_EQ (aside.loadFileAsString(), text);
        // Deleted in each pass so that the next text finds the name free and gets the same one.
        aside.deleteFile();
    }

    // The well-formed counterpart: the default `juce::File` is the sign that nothing was moved.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));
    EXPECT_EQ (StandaloneFilterApp::setAsideIfUnreadable (file), juce::File());
    EXPECT_TRUE (file.existsAsFile());
    folder.deleteRecursively();
}

TEST (StandaloneFilterApp, ABinaryPropertiesFileIsMovedAsideOnlyWhenItsEntriesDoNotMatchItsCount)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rumblix-props", {}, false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("Rumblix.settings");

    // The toolkit's own binary forms: a count, then 0-ended names and values.
    auto written = [&file] (juce::PropertiesFile::StorageFormat format)
    {
        // `PropertiesFile` reads an existing file when it is constructed, so the one left by the
        // call before has to go first.
        file.deleteFile();
        auto options = StandaloneFilterApp::getPropertiesOptions();
        options.storageFormat = format;
        juce::PropertiesFile properties (file, options);
        properties.setValue ("filterState", "VkMyIQ==");
        properties.setValue ("audioSetup", "<DEVICESETUP/>");
        // `save()` writes at once. Without it the change would wait for the 3000 ms timer and the
        // load below would find no file.
        EXPECT_TRUE (properties.save());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };
    const auto plain = written (juce::PropertiesFile::storeAsBinary);
    const auto compressed = written (juce::PropertiesFile::storeAsCompressedBinary);
    ASSERT_EQ (juce::String (static_cast<const char*> (plain.getData()), 4), "PROP");
    ASSERT_EQ (juce::String (static_cast<const char*> (compressed.getData()), 4), "CPRP");

    // Builds an uncompressed file by hand: the 4-byte tag, the count, then each string with its
    // closing 0, hence `strlen + 1`. The count is passed apart from the strings so that the two
    // can disagree: `bytes ({ "a", "1" }, 3)` gives 4 + 4 + 2 + 2 = 12 bytes that hold one pair
    // but claim three.
    auto bytes = [] (std::initializer_list<const char*> parts, int count)
    {
        juce::MemoryOutputStream out;
        out.write ("PROP", 4);
        out.writeInt (count);
        for (const auto* part : parts)
            out.write (part, std::strlen (part) + 1);
        return out.getMemoryBlock();
    };
    // A real 4-byte tag followed by 500 pseudo-random bytes. The fixed seed gives the same bytes
    // on each run, so a failure can be repeated.
    auto garbageAfter = [] (const char* header)
    {
        juce::MemoryBlock block (504);
        std::memcpy (block.getData(), header, 4);
        juce::Random random (57);
        for (size_t i = 4; i < block.getSize(); ++i)
            block[i] = (char) random.nextInt (256);
        return block;
    };

    // Taking 3 bytes off `plain` removes the closing 0 and the last two characters of its final
    // string. The bytes 0xff and 0xfe occur nowhere in valid UTF-8.
    const std::pair<const char*, juce::MemoryBlock> damaged[] = {
        { "garbage after the header", garbageAfter ("PROP") },
        { "a header alone", juce::MemoryBlock ("PROP", 4) },
        { "fewer entries than counted", bytes ({ "a", "1" }, 3) },
        { "more bytes than counted", bytes ({ "a", "1", "b", "2" }, 1) },
        { "a negative count", bytes ({}, -1) },
        { "a name cut off", juce::MemoryBlock (plain.getData(), plain.getSize() - 3) },
        { "an empty name", bytes ({ "", "1" }, 1) },
        { "text that is not UTF-8", bytes ({ "a", "\xff\xfe" }, 1) },
        { "compressed garbage", garbageAfter ("CPRP") },
    };
    for (const auto& [what, data] : damaged)
    {
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        const auto aside = StandaloneFilterApp::setAsideIfUnreadable (file);
        EXPECT_FALSE (file.exists()) << what;
        EXPECT_EQ (aside.getFileName(), "Rumblix (unreadable).settings") << what;
        juce::MemoryBlock kept;
        EXPECT_TRUE (aside.loadFileAsData (kept) && kept == data) << what;
        aside.deleteFile();
    }

    // A count of 0 with nothing behind it is a complete, empty settings file of 8 bytes, unlike
    // the refused header alone, which has no count.
    for (const auto& good : { plain, compressed, bytes ({}, 0) })
    {
        ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
        EXPECT_EQ (StandaloneFilterApp::setAsideIfUnreadable (file), juce::File());
        EXPECT_TRUE (file.existsAsFile());
    }
    folder.deleteRecursively();
}

using StandaloneTestSupport::settingsBytes;

TEST (StandaloneFilterApp, ASettingsFileOfFarMoreKeysOrLargerValuesThanTheAppWritesIsMovedAside)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Rumblix.settings");

    // Makes "key0" = "0", "key1" = "1" and so on. The names have to differ, because equal ones
    // would collapse into a single property and the count would be too low.
    auto keys = [] (int count)
    {
        std::vector<std::pair<juce::String, juce::String>> entries;
        entries.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
            entries.emplace_back ("key" + juce::String (i), juce::String (i));
        return entries;
    };
    // Each limit is tested on both sides: a value of exactly `maxSettingsValueBytes` stays, one
    // more "A" is refused. "A" is one byte in UTF-8, so characters and bytes agree here.
    const auto largest = juce::String::repeatedString ("A", (int) StandaloneFilterApp::maxSettingsValueBytes);
    const std::vector<std::pair<juce::String, juce::String>> atTheLimits[] = {
        keys (StandaloneFilterApp::maxSettingsKeys),
        { { "filterState", largest } },
    };
    const std::vector<std::pair<juce::String, juce::String>> overTheLimits[] = {
        keys (StandaloneFilterApp::maxSettingsKeys + 1),
        { { "filterState", largest + "A" } },
    };

    // The same entries go through each format, so the limits have to apply to keys and decoded
    // values, not to the size on disk: a long run of "A" shrinks to very little once compressed.
    for (const auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsBinary,
                               juce::PropertiesFile::storeAsCompressedBinary })
    {
        for (const auto& entries : overTheLimits)
        {
            const auto data = settingsBytes (format, entries);
            ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
            const auto aside = StandaloneFilterApp::setAsideIfUnreadable (file);
            EXPECT_FALSE (file.exists()) << format << " " << entries.size();
            EXPECT_EQ (aside.getFileName(), "Rumblix (unreadable).settings") << format << " " << entries.size();
            aside.deleteFile();
        }

        for (const auto& entries : atTheLimits)
        {
            const auto data = settingsBytes (format, entries);
            ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
            EXPECT_EQ (StandaloneFilterApp::setAsideIfUnreadable (file), juce::File())
                << format << " " << entries.size();

            // What stays is what the toolkit reads.
            juce::PropertiesFile::Options options;
            options.storageFormat = format;
            juce::PropertiesFile read (file, options);
            // An accepted file has to load whole. Comparing the last entry as well as the count
            // catches a value that was cut short.
            EXPECT_EQ (read.getAllProperties().size(), (int) entries.size()) << format;
            EXPECT_EQ (read.getValue (entries.back().first), entries.back().second) << format;
        }
    }

    // The file that took minutes before the window showed: a compressed binary file of
    // 200,000 keys, refused by its count.
    const auto many = settingsBytes (juce::PropertiesFile::storeAsCompressedBinary, keys (200000));
    ASSERT_TRUE (file.replaceWithData (many.getData(), many.getSize()));
    // The report goes to standard error, so the capture has to start before the call and be
    // collected before the text is compared.
    testing::internal::CaptureStderr();
    const auto aside = StandaloneFilterApp::setAsideIfUnreadable (file);
    const juce::String report (testing::internal::GetCapturedStderr());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (report, "Rumblix: cannot read " + file.getFullPathName()
                           + ": a binary settings file of 200000 keys, more than the 64 the app keeps; moved aside to "
                           + aside.getFullPathName() + ", running on the defaults\n");
}

TEST (QuitSignalWatcher, TerminationSignalBecomesOneQuitRequestOnTheMessageThread)
{
    // Both variables are declared outside the watcher's scope because its callback holds them by
    // reference.
    int requests = 0;
    bool onMessageThread = false;
    {
        QuitSignalWatcher watcher ([&] {
            ++requests;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        EXPECT_FALSE (QuitSignalWatcher::hasQuitSignalArrived());

        // `raise` returns only after the handler has run, so the flag can be checked on the next
        // line with no messages pumped. The callback has to wait for the message loop.
        std::raise (SIGTERM);
        EXPECT_TRUE (QuitSignalWatcher::hasQuitSignalArrived());
        // Gives the loop 350 ms to deliver the request. The count is read after the watcher is
        // gone, so a second request made on destruction would be noticed too.
        StandaloneTestSupport::pump (350);
    }
    EXPECT_EQ (requests, 1);
    EXPECT_TRUE (onMessageThread);
}
} // namespace
