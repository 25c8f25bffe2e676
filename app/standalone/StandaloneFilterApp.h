#pragma once

#include "StandaloneFilterWindow.h"
#include "StandaloneSettingsFile.h"

#include <memory>

class QuitSignalWatcher;

/** The application object of the desktop program: keeps the standalone properties
    file (StandaloneSettingsFile: on Linux ~/.Rumblix/Rumblix.settings, XML, saved 3000
    ms after a change and at shutdown), builds the one main window and turns a quit
    request (the window's close button, or SIGTERM / SIGINT from the session or a
    terminal) into an orderly stop that first saves the processor state.

    Message thread only.
*/
class StandaloneFilterApp : public juce::JUCEApplication
{
public:
    StandaloneFilterApp();
    ~StandaloneFilterApp() override;

    const juce::String getApplicationName() override { return "Rumblix"; }
    const juce::String getApplicationVersion() override { return "1.0.8"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    /** A new main window, owned by the caller. */
    virtual StandaloneFilterWindow* createWindow();

    /** The options of the standalone properties file. */
    static juce::PropertiesFile::Options getPropertiesOptions();

    /** Bounds of a properties file, as StandaloneSettingsFile::read applies them. */
    static constexpr int maxSettingsKeys = StandaloneSettingsFile::maxKeys;
    static constexpr juce::int64 maxSettingsValueBytes = StandaloneSettingsFile::maxValueBytes;

    /** Moves a properties file that does not read (StandaloneSettingsFile::read) aside
        to "<name> (unreadable)<ext>", so that it is neither parsed nor saved over, and
        reports it in one line. The new place, or an empty File when the file reads (or
        is missing, or could not be moved). */
    static juce::File setAsideIfUnreadable (const juce::File& file);

    /** Retry interval of a quit request while modal components close, in ms. */
    static constexpr int quitRetryMs = 100;

private:
    std::unique_ptr<StandaloneSettingsFile> settings;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<QuitSignalWatcher> quitSignals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterApp)
};
