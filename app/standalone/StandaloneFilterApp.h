#pragma once

#include "StandaloneFilterWindow.h"

#include <memory>

class QuitSignalWatcher;

/** The application object of the desktop program: keeps the standalone properties
    file (on Linux ~/.Rumblix/Rumblix.settings, XML, saved 3000 ms after a change and
    at shutdown), builds the one main window and turns a quit request (the window's
    close button, or SIGTERM / SIGINT from the session or a terminal) into an orderly
    stop that first saves the processor state.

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

    /** Most keys a properties file may hold: the app writes six ("audioSetup",
        "shouldMuteInput", "filterState", "lastStateFile", "windowX", "windowY"). The
        toolkit takes each key it reads with a search through those before it, so a file
        of hundreds of thousands would take minutes to load and to save. */
    static constexpr int maxSettingsKeys = 64;
    /** Largest value a properties file may hold, in bytes: the largest the app writes
        is "filterState", an instrument state of at most Preset::maxFileBytes as text of
        about 4/3 its size. */
    static constexpr juce::int64 maxSettingsValueBytes = 2 * 1024 * 1024;

    /** Moves a properties file that does not read aside to "<name> (unreadable)<ext>",
        so that it is neither parsed nor saved over, and reports it in one line: a text
        file that is not XML (or is refused by GuardedXmlReader), or a binary one ("PROP"
        or compressed "CPRP") whose entries do not match its count or leave bytes over;
        in either form, one of more than maxSettingsKeys keys or with a value larger than
        maxSettingsValueBytes. The new place, or an empty File when the file reads (or is
        missing, or could not be moved). */
    static juce::File setAsideIfUnreadable (const juce::File& file);

    /** Saves the properties that changed; a save that fails is reported in one line
        naming the file. False when it failed. */
    static bool saveSettings (juce::ApplicationProperties& properties);

    /** Retry interval of a quit request while modal components close, in ms. */
    static constexpr int quitRetryMs = 100;

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<QuitSignalWatcher> quitSignals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterApp)
};
