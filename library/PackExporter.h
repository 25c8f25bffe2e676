#pragma once

#include "PackLibrary.h"
#include "PackMessages.h"
#include "engine/processor/MessageBroadcaster.h"

class RumblixAudioProcessor;

/** Writes one pack of the library as a ".rumxpack" archive: every file below the
    pack folder "Presets"/pack, the sample file of each preset and the manifest
    "exported-pack.xml" describing those samples, flat, deflate level 4.

    The archive is written to a temporary file beside the chosen one, which it
    replaces only when complete; a failed export leaves the chosen place as it was.
    The manifest is built in a working folder of the export's own below "Temp",
    removed afterwards with "Temp" itself when that is left empty. Every write is
    checked (the bytes, the flush to the disk and the size the file has afterwards): a
    failure shows the failure alert, never the success one, and is reported as one line
    on standard error. Sends no messages.

    Message thread: the dialog's callback runs the export, blocking while it writes.
*/
class PackExporter : public orv::MessageBroadcaster
{
public:
    explicit PackExporter (RumblixAudioProcessor& processor);
    explicit PackExporter (PackLibrary& library);
    ~PackExporter() override;

    /** Failure kinds of showError (0 is success). */
    enum Kind
    {
        exported = 0,
        cannotWrite = 2,
        cannotCreateTemp = 4,
        noPresets = 8,
        cancelled = -1
    };

    /** The export to a chosen file (an empty file: cancelled, nothing happens); shows
        the success alert or the failure's, and returns the kind. */
    int exportPackTo (const juce::String& packName, const juce::File& target);

    /** One archive entry: the file and the bare name it is stored under. */
    struct Entry
    {
        juce::File file;
        juce::String name;
    };

    /** The archive's entries in order, the manifest (written into workFolder) last;
        only the manifest when the pack has no folder "Presets"/packName. A sample is
        stored under the file name its manifest record names. When the manifest
        cannot be written, no entries, and problem says why. */
    std::vector<Entry> writeManifest (const juce::String& packName, const juce::File& workFolder,
                                      juce::String& problem);

    void showError (int kind);

    /** Where alerts go (the editor shows them in alert windows); empty: nowhere. */
    PackMessages::Shower showAlert;

    using FileOpener = std::function<std::unique_ptr<juce::FileOutputStream> (const juce::File&)>;
    /** Opens the files the export writes (the manifest, the archive); empty: the
        files themselves. Tests hand a stream of a failing disk here. */
    FileOpener openForWriting;

private:
    std::unique_ptr<PackLibrary> ownedLibrary;
    PackLibrary& library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackExporter)
};
