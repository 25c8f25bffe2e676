#pragma once

#include "PackLibrary.h"
#include "PackMessages.h"
#include "engine/processor/MessageBroadcaster.h"
#include "shared/files/CompleteFileWriter.h"

class RumblixAudioProcessor;

/** Writes one pack of the library as a ".rumxpack" archive: every file below the
    pack folder "Presets"/pack, the sample file of each preset and the manifest
    "exported-pack.xml" describing those samples, flat, deflate level 4.

    The archive is written to a hidden temporary file beside the chosen one, which it
    replaces only when complete (CompleteFileWriter); a failed export leaves the
    chosen place as it was. The manifest is staged beside it too, under a hidden
    temporary name, so that nothing but a small record is written into the library:
    a library that is read-only or full is still exported. The record
    (OperationJournal) names the export's temporary files while it runs, so that a
    start after a kill removes them. Every write is checked (the bytes, the flush to
    the disk and the size the file has afterwards): a failure shows the failure alert,
    never the success one, and is reported as one line on standard error. Sends no
    messages.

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

    /** The archive's entries in order, the manifest (written as manifestFile, stored
        as "exported-pack.xml") last; only the manifest when the pack has no folder
        "Presets"/packName. A sample is stored under the file name its manifest record
        names. When the manifest cannot be written, no entries, and problem says why. */
    std::vector<Entry> writeManifest (const juce::String& packName, const juce::File& manifestFile,
                                      juce::String& problem);

    void showError (int kind);

    /** Where alerts go (the editor shows them in alert windows); empty: nowhere. */
    PackMessages::Shower showAlert;

    using FileOpener = CompleteFileWriter::StreamOpener;
    /** Opens the files the export writes (the staged manifest, the archive's
        temporary file); empty: the files themselves. Tests hand a stream of a failing
        disk here. */
    FileOpener openForWriting;

private:
    std::unique_ptr<PackLibrary> ownedLibrary;
    PackLibrary& library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackExporter)
};
