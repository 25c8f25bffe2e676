// Writes the triode table files of the tube circuit into a data folder's "Models".
//
//   rumblix_make_tube_tables [data folder] [--all]
//
// Without a folder it writes into the program's data folder. By default it writes the
// pair the tube distortion reads (variant "b" at 192000 Hz); --all writes every variant
// at every model rate.

#include "engine/effects/TubeTableStore.h"
#include "engine/processor/FileManager.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::File folder = FileManager::findDataFolder();
    bool all = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--all")
            all = true;
        else if (arg.startsWith ("-"))
        {
            std::cerr << "usage: rumblix_make_tube_tables [data folder] [--all]\n";
            return 2;
        }
        else
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    for (int rateIndex : { 2, 0, 1, 3 })
        for (int variant = 0; variant < 4; ++variant)
        {
            if (! all && (rateIndex != 2 || variant != 1))
                continue;
            const auto result = orvdsp::TubeTableStore::writeFiles (folder, rateIndex, variant);
            if (result.failed())
            {
                std::cerr << result.getErrorMessage() << "\n";
                return 1;
            }
            for (int which = 0; which < 2; ++which)
                std::cout << folder.getChildFile (orvdsp::TubeTableStore::fileName (rateIndex, variant, which)).getFullPathName() << "\n";
        }
    return 0;
}
