#pragma once

#include "PackAlerts.h"
#include "PackLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    Everything runs synchronously on the message thread. A failed import leaves what
    it had added before the failing step; lastFailure names that step.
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

    /** Opens the file dialog; the chosen archive goes to importPackFile. */
    void importPack();

    /** True for an existing file (not a folder) with the extension "rumpack",
        "rumxpack" or "zip", in any letter case. */
    static bool isImportableFile (const juce::File& file);

    /** Imports one pack archive and shows the outcome; anything that is not an
        existing ".rumpack" or ".rumxpack" file is ignored without an alert. */
    void importPackFile (const juce::File& archive);

    /** The import itself; packName receives the pack's name once the manifest is
        read. True when every step succeeded. */
    bool importPackArchive (const juce::File& archive, juce::String& packName, bool isLegacy);

    /** The alert of a kind (nothing while quiet, nothing for unknown kinds). */
    void showResult (int kind, const juce::String& packName);

    /** Converts one ".velt" file into the preset file target. False only for a
        malformed block or a target that could not be written; a file that cannot be
        read or holds another document is skipped (true, nothing written). */
    bool convertLegacyPreset (const juce::File& source, const juce::File& target);

    /** The two pack pictures (248 x 248 and 576 x 256) made from the earlier
        family's 160 x 160 "bank.png" picture (resampled to that size first). */
    static std::pair<juce::Image, juce::Image> makePackPictures (const juce::Image& bank);

    /** Set by the caller of a multi-archive run: no alert is shown. */
    bool quiet = false;
    /** Where alerts go; an information alert window unless replaced. */
    PackAlerts::Shower showAlert = PackAlerts::showAlertWindow;
    /** The step the last failed import stopped at (empty after a success). */
    juce::String lastFailure;

private:
    bool fail (const juce::String& step);
    bool importSamples (const juce::File& unpackFolder, const std::vector<orv::SampleDescriptor>& samples,
                        const juce::String& folderName, const juce::File& sampleFolder);
    bool importPresets (const juce::File& unpackFolder, const juce::File& packFolder);
    bool importImages (const juce::File& unpackFolder, const juce::File& packFolder, bool isLegacy);
    bool importPackManifest (const juce::File& unpackFolder, const juce::File& packFolder,
                             const juce::String& packName);

    std::unique_ptr<PackLibrary> ownedLibrary;
    PackLibrary& library;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String expectedManifest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackImporter)
};
