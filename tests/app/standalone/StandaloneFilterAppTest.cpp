#include "StandaloneTestSupport.h"
#include "support/RepeatedText.h"
#include "app/standalone/QuitSignalWatcher.h"
#include "app/standalone/StandaloneFilterApp.h"

#include <gtest/gtest.h>

#include <csignal>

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
