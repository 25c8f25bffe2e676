#include "StandaloneTestSupport.h"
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
