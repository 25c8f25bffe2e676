#include "engine/processor/FileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
/** Points the data folder of the whole test run at a fresh temporary folder, so no
    test reads or writes the user's own library. Runs before the first test. */
class TemporaryDataFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // ctest runs many test processes at once: each gets a folder of its own.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("rumblix-test-data-" + juce::String (::getpid()), {}, false);
        const auto created = folder.createDirectory();
        if (created.failed())
            std::cerr << "cannot create the test data folder: " << created.getErrorMessage() << "\n";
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
