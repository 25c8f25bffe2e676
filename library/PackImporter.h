#pragma once

#include "PackLibrary.h"
#include "PackMessages.h"

#include <juce_graphics/juce_graphics.h>

class OperationJournal;
class RumblixAudioProcessor;

/** Brings a pack archive into the library: ".rumxpack" (this instrument's) or the
    earlier family's ".rumpack", whose presets are converted.

    The archive is unpacked into a working folder of its own below "Temp"/"Import"
    (removed afterwards, whatever the outcome); the pack's name becomes one legal
    folder name; samples are copied into "Samples"/pack and registered in the sample
    database (a sample already known by its uuid never has a file overwritten, and
    no path from the archive is used as a destination); presets are copied or
    converted into "Presets"/pack; the pack gets its "pack.xml", images and the
    archive's "ThirdParty" files; the preset manager rescans.

    When the pack's folder exists and the archive would replace files in it, an
    asking import puts the question to askAboutExistingPack (supplied by the editor)
    before anything is written: replace those files, keep both (the archive comes in
    under a free name such as "MyPack 2", its presets with new uuids and that name, so
    that the copy is a pack of its own), or cancel (nothing changes). The unpacked
    archive waits in its working folder meanwhile.

    Everything an import adds (the tag, sample files and rows, folders, presets,
    pictures and other files) is recorded as it goes (OperationJournal), so that what
    a killed import added is taken back at the next start. After each import, and
    when the instrument starts, what earlier imports and exports left below "Temp"
    goes (removeTempLeftovers).

    Everything runs on the message thread; the import itself is synchronous. A failed
    import leaves what it had added before the failing step; lastFailure names that step
    and why, and is reported as one line on standard error naming the archive.
*/
class PackImporter
{
public:
    explicit PackImporter (RumblixAudioProcessor& processor);
    explicit PackImporter (PackLibrary& library);
    ~PackImporter();

    /** Result kinds of showResult. */
    enum Kind
    {
        failed = 0,
        imported = 1,
        manifestMissing = 6,
        sampleFolderFailed = 7
    };

    /** What to do with an archive whose pack folder exists and holds files it would replace. */
    enum class Existing
    {
        replace,  ///< the archive's files replace those of the same name
        keepBoth, ///< the archive becomes a new pack under a free name
        cancel    ///< nothing is imported
    };

    /** Asks about the existing pack packName; keepBoth would import as freeName. The
        answer is given once, on the message thread, at once or later. */
    using ExistingPackQuestion = std::function<void (const juce::String& packName, const juce::String& freeName,
                                                     std::function<void (Existing)> answer)>;

    /** How an asking import ended. */
    enum class Outcome
    {
        imported,
        failed,
        cancelled
    };

    /** Told the outcome and the pack's name (empty when the manifest was not read). */
    using Done = std::function<void (Outcome, const juce::String& packName)>;

    /** True for an existing file (not a folder) with the extension "rumpack",
        "rumxpack" or "zip", in any letter case. */
    static bool isImportableFile (const juce::File& file);

    /** Imports one pack archive, asking first about an existing pack, and shows the
        outcome (nothing after a cancel); anything that is not an existing ".rumpack" or
        ".rumxpack" file is ignored without an alert. */
    void importPackFile (const juce::File& archive);

    /** The import itself, replacing the files of an existing pack without asking;
        packName receives the pack's name once the manifest is read. True when every
        step succeeded. */
    bool importPackArchive (const juce::File& archive, juce::String& packName, bool isLegacy);

    /** The import, asking askAboutExistingPack first when the pack's folder exists and
        the archive would replace files in it (without a question installed, they are
        replaced). done is called once when the import ended: at once when nothing was
        asked, else after the answer. */
    void importPackArchiveAsking (const juce::File& archive, bool isLegacy, Done done);

    /** Removes what earlier imports and exports left below the data folder's "Temp":
        working folders that no running operation holds (the records of operations cut
        short played back first, OperationJournal), and an empty "Temp"/"Import" and
        "Temp". No symbolic link is followed. True when sample rows were taken back:
        the sample list is then out of date. */
    static bool removeTempLeftovers();

    /** The alert of a kind (nothing while quiet, nothing for unknown kinds). */
    void showResult (int kind, const juce::String& packName);

    /** Converts one ".velt" file into the preset file target. False only for a
        malformed block or a target that could not be written; a file that cannot be
        read or holds another document is skipped (true, nothing written). With a new
        pack name, the preset gets a new uuid and that pack's name. */
    bool convertLegacyPreset (const juce::File& source, const juce::File& target, const juce::String& newPackName = {});

    /** The two pack pictures (248 x 248 and 576 x 256) made from the earlier
        family's 160 x 160 "bank.png" picture (resampled to that size first). */
    static std::pair<juce::Image, juce::Image> makePackPictures (const juce::Image& bank);

    /** Set by the caller of a multi-archive run: no alert is shown. */
    bool quiet = false;
    /** Where alerts go (the editor shows them in alert windows); empty: nowhere. */
    PackMessages::Shower showAlert;
    /** Asked before an import replaces files of an existing pack; empty: replace. */
    ExistingPackQuestion askAboutExistingPack;
    /** The step the last failed import stopped at (empty after a success). */
    juce::String lastFailure;

private:
    struct Unpacked;

    /** Steps 1 to 4: the archive unpacked and its manifest read; null on failure. */
    std::unique_ptr<Unpacked> unpack (const juce::File& archive, juce::String& packName, bool isLegacy);
    /** True when the pack's folder exists and a file in it would be replaced by different content. */
    bool wouldReplaceFiles (const Unpacked& unpacked) const;
    /** "<name> 2", "<name> 3", ...: the first that names no folder in "Presets". */
    static juce::String findFreeName (const juce::String& folderName);
    /** The rest of the import into the unpacked pack's folder name. */
    bool install (const Unpacked& unpacked, juce::String& packName);
    void answered (std::unique_ptr<Unpacked> unpacked, Existing choice, const Done& done);

    bool fail (const juce::String& step);
    /** One line on standard error: the archive and lastFailure. */
    void reportFailure (const juce::File& archive) const;
    bool importSamples (const juce::File& unpackFolder, const std::vector<orv::SampleDescriptor>& samples,
                        const juce::String& folderName, const juce::File& sampleFolder);
    /** The archive's presets into the pack folder; with a new pack name (a pack kept
        beside the one of its name) each gets a new uuid and that pack's name. */
    bool importPresets (const juce::File& unpackFolder, const juce::File& packFolder, const juce::String& newPackName);
    bool importImages (const juce::File& unpackFolder, const juce::File& packFolder, bool isLegacy);
    bool importPackManifest (const juce::File& unpackFolder, const juce::File& packFolder,
                             const juce::String& packName, bool renamed);

    std::unique_ptr<PackLibrary> ownedLibrary;
    PackLibrary& library;
    juce::String expectedManifest;
    /** The record of the import being installed; null outside one. */
    OperationJournal* journal = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PackImporter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackImporter)
};
