#include "FileManager.h"

#include "shared/files/GuardedXmlReader.h"

#include <iostream>

JUCE_IMPLEMENT_SINGLETON (FileManager)

FileManager::FileManager()
    : dataFolder (findDataFolder()), presetsFolder (dataFolder.getChildFile ("Presets")),
      samplesFolder (dataFolder.getChildFile ("Samples"))
{
    // Below a data folder that cannot be made, nothing else can be: one report is enough.
    if (!createFolder (dataFolder))
    {
        dataFolderFailed = true;
        return;
    }

    createFolder (presetsFolder);

    if (!samplesFolder.isDirectory() && createFolder (samplesFolder))
        createFolder (samplesFolder.getChildFile ("Imported"));
}

FileManager::~FileManager()
{
    clearSingletonInstance();
}

bool FileManager::isBelowMissingDataFolder (const juce::File& file)
{
    const auto* files = getInstanceWithoutCreating();
    return files != nullptr && files->dataFolderFailed.load() && !files->dataFolder.isDirectory()
           && file.isAChildOf (files->dataFolder);
}

juce::File FileManager::findDataFolder()
{
    // An explicit folder may be relative to the working folder.
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("RUMBLIX_DATA_DIR", {});
    if (overridden.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (overridden);

    // XDG_DATA_HOME counts only when absolute.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base =
        juce::File::isAbsolutePath (dataHome)
            ? juce::File (dataHome)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    return base.getChildFile ("ORV").getChildFile ("Rumblix");
}

juce::File FileManager::getImpulsesFolder()
{
    const auto folder = getInstance()->dataFolder.getChildFile ("Impulses");
    createFolder (folder);
    return folder;
}

bool FileManager::createFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    // Below a data folder that could not be made, its own report says it all.
    if (isBelowMissingDataFolder (folder))
        return false;

    const auto result = folder.createDirectory();
    if (result.wasOk() && folder.isDirectory())
        return true;

    // Once per folder and process: its users ask for it again and again (each pedal
    // for the impulse folder), and the reason does not change in between.
    if (! GuardedXmlReader::isFirstReport ("folder|" + folder.getFullPathName()))
        return false;

    const auto reason = result.failed() ? result.getErrorMessage() : juce::String ("a file of that name exists");
    std::cerr << "Rumblix: cannot create folder " << folder.getFullPathName() << " (" << reason << ")" << std::endl;
    return false;
}
