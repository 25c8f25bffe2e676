#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_data_structures/juce_data_structures.h>

/** The standalone app's settings file (on Linux ~/.Rumblix/Rumblix.settings), handed
    to the window and the plug-in holder as their juce::PropertySet.

    It keeps only the keys the app uses (the six below). The file is read at
    construction in any of the toolkit's three forms: XML, and the binary "PROP" and
    compressed "CPRP" forms that earlier builds could leave. Keys the app does not use
    are dropped as they are read, and nothing of the file reaches the toolkit's parser
    before GuardedXmlReader has checked it.

    It is written in the toolkit's XML form, byte for byte as juce::PropertiesFile
    writes it ("PROPERTIES" with a "VALUE" per key carrying "name" and "val"; a value
    that is markup, the device setup, as a child element), whole or not at all
    (CompleteFileWriter): a save cut short by a full disk keeps the earlier file.
    Saved the options' delay (3000 ms) after a change and by saveIfNeeded; a failed
    save is one line on standard error. Nothing is saved on destruction: the owner
    saves first, as the app does at shutdown.

    Message thread only (the save timer runs there).
*/
class StandaloneSettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    static constexpr const char* audioSetupKey = "audioSetup";
    static constexpr const char* shouldMuteInputKey = "shouldMuteInput";
    static constexpr const char* filterStateKey = "filterState";
    static constexpr const char* lastStateFileKey = "lastStateFile";
    static constexpr const char* windowXKey = "windowX";
    static constexpr const char* windowYKey = "windowY";

    /** Most keys a file may hold, used or not. The toolkit takes each key it reads with
        a search through those before it, so a file of hundreds of thousands would take
        minutes to load and to save. */
    static constexpr int maxKeys = 64;
    /** Largest value a file may hold, in bytes: the largest the app writes is
        "filterState", an instrument state of at most Preset::maxFileBytes as text of
        about 4/3 its size. */
    static constexpr juce::int64 maxValueBytes = 2 * 1024 * 1024;

    /** Reads options.getDefaultFile(); the delay and the case of key names come from
        the options, the form written is always XML. openStream is how the file is
        opened for writing (CompleteFileWriter's file stream unless given). */
    explicit StandaloneSettingsFile (const juce::PropertiesFile::Options& options,
                                     CompleteFileWriter::StreamOpener openStream = {});
    ~StandaloneSettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Puts into values the keys the app uses that the file holds. Empty when the file
        reads as the app's own (or is missing); otherwise why not, and values is left
        empty: a text file that is not a settings document or is refused by
        GuardedXmlReader, a binary one whose entries do not match its count or leave
        bytes over, one of more than maxKeys keys or a value larger than maxValueBytes,
        or a value of a used key that the app would never write: far larger than its
        own, or markup where it writes none or nested deeper than its own. */
    static juce::String read (const juce::File& file, juce::StringPairArray& values);

    bool needsToBeSaved() const noexcept { return needsWriting; }

    /** Writes the file now. */
    CompleteFileWriter::Outcome save();

    /** Saves when something changed since the last save; a failed save is reported in
        one line naming the file and why. False when it failed. */
    bool saveIfNeeded();

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    juce::String createDocumentText();

    const juce::File file;
    const int millisecondsBeforeSaving;
    const CompleteFileWriter::StreamOpener openStream;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSettingsFile)
};
