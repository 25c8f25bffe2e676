#include "engine/processor/FileManager.h"
#include "ui/editor/PluginEntry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

// Benchmarks build whole processors, which scan, create and write the library: they get
// a temporary data folder of their own unless one is given, never the user's.
int main (int argc, char** argv)
{
    juce::File folder;
    if (std::getenv ("RUMBLIX_DATA_DIR") == nullptr)
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("rumblix-bench-data-" + juce::String (::getpid()), {}, false);
        if (folder.createDirectory().wasOk())
            ::setenv ("RUMBLIX_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    // The GUI benchmarks open editors of the processors they make.
    registerEditorFactories();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    FileManager::deleteInstance();
    if (folder.isDirectory())
        folder.deleteRecursively();
    return 0;
}
