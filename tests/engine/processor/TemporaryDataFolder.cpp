#include "engine/processor/FileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Points the data folder of the whole test run at a fresh temporary folder, so no
    test reads or writes the user's own library. Runs before the first test. */
class TemporaryDataFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("rumblix-test-data", {}, false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ::setenv ("RUMBLIX_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        FileManager::deleteInstance();
    }

    void TearDown() override
    {
        FileManager::deleteInstance();
        folder.deleteRecursively();
    }

private:
    juce::File folder;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TemporaryDataFolder());
} // namespace
