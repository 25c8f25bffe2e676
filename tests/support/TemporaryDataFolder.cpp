#include "engine/processor/FileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
/** Gives the whole test run a folder of its own, holding the data folder and the
    temporary folder (TMPDIR, which JUCE's temporary-folder lookup reads), so no test
    reads or writes the user's own library, and tests of processes that ctest runs at
    the same time never pick the same temporary names. Runs before the first test. */
class TemporaryDataFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("rumblix-test-" + juce::String (::getpid()));
        folder.deleteRecursively();
        const auto data = folder.getChildFile ("data"), temporary = folder.getChildFile ("tmp");
        for (const auto& f : { data, temporary })
            if (const auto created = f.createDirectory(); created.failed())
                std::cerr << "cannot create the test folder " << f.getFullPathName() << ": " << created.getErrorMessage() << "\n";
        ::setenv ("RUMBLIX_DATA_DIR", data.getFullPathName().toRawUTF8(), 1);
        ::setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);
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
