#include "StandaloneFilterApp.h"

#include "JackMessageSilencer.h"
#include "QuitSignalWatcher.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/ThemePalette.h"

StandaloneFilterApp::StandaloneFilterApp()
{
    const auto options = getPropertiesOptions();
    setAsideIfUnreadable (options.getDefaultFile());
    settings = std::make_unique<StandaloneSettingsFile> (options);
}

juce::File StandaloneFilterApp::setAsideIfUnreadable (const juce::File& file)
{
    if (! file.exists())
        return {};

    juce::StringPairArray values (false);
    const auto problem = StandaloneSettingsFile::read (file, values);
    if (problem.isEmpty())
        return {};

    // Unread, the file would be saved over at quit: it is kept under another name.
    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + " (unreadable)" + file.getFileExtension())
                           .getNonexistentSibling (false);
    const bool moved = file.moveFileTo (aside);
    GuardedXmlReader::report ("cannot read " + file.getFullPathName(),
                              problem + (moved ? "; moved aside to " + aside.getFullPathName() + ", running on the defaults"
                                               : "; it could not be moved aside"));
    return moved ? aside : juce::File();
}

StandaloneFilterApp::~StandaloneFilterApp()
{
    quitSignals = nullptr;
    mainWindow = nullptr;
}

juce::PropertiesFile::Options StandaloneFilterApp::getPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rumblix";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    return new StandaloneFilterWindow (getApplicationName(), ThemePalette::windowBackground,
                                       settings.get(), false, {}, nullptr, {}, false);
}

void StandaloneFilterApp::initialise (const juce::String&)
{
    // On Linux the session (logout) and the terminal ask a program to quit by signal.
    quitSignals = std::make_unique<QuitSignalWatcher> ([this] { systemRequestedQuit(); });

    // The window's device scan asks for a JACK server; without one libjack would print
    // a screenful at every start.
    JackMessageSilencer::install();

    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

void StandaloneFilterApp::shutdown()
{
    quitSignals = nullptr;
    mainWindow = nullptr;
    settings->saveIfNeeded();
}

void StandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Dismissed components go on the next message loop turns; ask again shortly.
        juce::Timer::callAfterDelay (quitRetryMs, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    juce::JUCEApplicationBase::quit();
}
