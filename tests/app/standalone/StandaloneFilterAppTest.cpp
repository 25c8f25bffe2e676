#include "StandaloneTestSupport.h"
#include "support/RepeatedText.h"
#include "app/standalone/QuitSignalWatcher.h"
#include "app/standalone/StandaloneFilterApp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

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

    EXPECT_EQ (options.getDefaultFile(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Rumblix/Rumblix.settings"));
}

TEST (StandaloneFilterApp, APropertiesFileThatDoesNotReadIsMovedAsideUnchanged)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rumblix-props", {}, false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("Rumblix.settings");

    const auto deep = "<PROPERTIES>" + rumblix::test::repeat ("<VALUE>", 100000);
    for (const auto& text : { deep, juce::String ("<PROPERTIES><VALUE name=\"a\"") })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        const auto aside = StandaloneFilterApp::setAsideIfUnreadable (file);
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (aside.getFileName(), "Rumblix (unreadable).settings");
        EXPECT_EQ (aside.loadFileAsString(), text);
        aside.deleteFile();
    }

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
        file.deleteFile();
        auto options = StandaloneFilterApp::getPropertiesOptions();
        options.storageFormat = format;
        juce::PropertiesFile properties (file, options);
        properties.setValue ("filterState", "VkMyIQ==");
        properties.setValue ("audioSetup", "<DEVICESETUP/>");
        EXPECT_TRUE (properties.save());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };
    const auto plain = written (juce::PropertiesFile::storeAsBinary);
    const auto compressed = written (juce::PropertiesFile::storeAsCompressedBinary);
    ASSERT_EQ (juce::String (static_cast<const char*> (plain.getData()), 4), "PROP");
    ASSERT_EQ (juce::String (static_cast<const char*> (compressed.getData()), 4), "CPRP");

    auto bytes = [] (std::initializer_list<const char*> parts, int count)
    {
        juce::MemoryOutputStream out;
        out.write ("PROP", 4);
        out.writeInt (count);
        for (const auto* part : parts)
            out.write (part, std::strlen (part) + 1);
        return out.getMemoryBlock();
    };
    auto garbageAfter = [] (const char* header)
    {
        juce::MemoryBlock block (504);
        std::memcpy (block.getData(), header, 4);
        juce::Random random (57);
        for (size_t i = 4; i < block.getSize(); ++i)
            block[i] = (char) random.nextInt (256);
        return block;
    };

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

    for (const auto& good : { plain, compressed, bytes ({}, 0) })
    {
        ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
        EXPECT_EQ (StandaloneFilterApp::setAsideIfUnreadable (file), juce::File());
        EXPECT_TRUE (file.existsAsFile());
    }
    folder.deleteRecursively();
}

TEST (QuitSignalWatcher, TerminationSignalBecomesOneQuitRequestOnTheMessageThread)
{
    int requests = 0;
    bool onMessageThread = false;
    {
        QuitSignalWatcher watcher ([&] {
            ++requests;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        EXPECT_FALSE (QuitSignalWatcher::hasQuitSignalArrived());

        std::raise (SIGTERM);
        EXPECT_TRUE (QuitSignalWatcher::hasQuitSignalArrived());
        StandaloneTestSupport::pump (350);
    }
    EXPECT_EQ (requests, 1);
    EXPECT_TRUE (onMessageThread);
}
} // namespace
