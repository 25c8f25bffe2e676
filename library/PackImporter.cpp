#include "PackImporter.h"

#include "ArchiveExtractor.h"
#include "BinaryData.h"
#include "BinaryXmlBlock.h"
#include "GuardedImageReader.h"
#include "OperationJournal.h"
#include "PackManifest.h"
#include "Preset.h"
#include "PresetFileNames.h"
#include "ProcessorPackLibrary.h"
#include "UniqueTempFolder.h"
#include "engine/parameters/XMLProvider.h"
#include "engine/processor/FileManager.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

#include <algorithm>
#include <functional>
#include <map>

namespace
{
bool hasExtension (const juce::File& file, const char* extension)
{
    return file.getFileExtension().equalsIgnoreCase (juce::String (".") + extension);
}

/** Top-level regular files of the unpack folder matching the pattern, in name order. */
juce::Array<juce::File> topLevelFiles (const juce::File& folder, const juce::String& pattern)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, pattern, juce::File::FollowSymlinks::no);
    files.sort();
    return files;
}

/** The first of "base 2", "base 3"... (the base cut to leave room for the number) that
    isTaken refuses; empty when every number up to 9999 is taken. */
juce::String firstFreeName (const juce::String& base, const std::function<bool (const juce::String&)>& isTaken)
{
    for (int number = 2; number < 10000; ++number)
    {
        const auto suffix = " " + juce::String (number);
        const auto name =
            SafePaths::toPathComponent (base.substring (0, SafePaths::maxComponentLength - suffix.length())) + suffix;
        if (! isTaken (name))
            return name;
    }
    return {};
}

/** Each preset of the unpack folder with the pack folder's file it becomes, in name
    order. A name that shows as an earlier one but is encoded otherwise (a composed or
    decomposed accent) gets " 2", " 3"... so that the browser never lists two presets
    of one name; a name repeated exactly names one file, and the later wins. */
std::vector<std::pair<juce::File, juce::File>> presetTargets (const juce::File& unpackFolder,
                                                              const juce::File& packFolder)
{
    std::vector<std::pair<juce::File, juce::File>> targets;
    std::map<juce::String, juce::String> taken; // compared form -> the name that has it

    for (const auto& file : topLevelFiles (unpackFolder, "*.velt;*.rumx"))
    {
        const auto isTaken = [&taken] (const juce::String& name)
        {
            const auto found = taken.find (PresetFileNames::decomposed (name));
            return found != taken.end() && found->second != name;
        };
        auto name = SafePaths::toPathComponent (file.getFileNameWithoutExtension());
        if (name.isEmpty())
            continue;
        if (isTaken (name))
            name = firstFreeName (name, isTaken);
        if (name.isEmpty())
            continue;

        taken[PresetFileNames::decomposed (name)] = name;
        targets.emplace_back (file, packFolder.getChildFile (name + ".rumx"));
    }
    return targets;
}

/** A copy of a regular file of bounded size, what it makes told to the recorder; why
    it was refused, empty when copied. */
juce::String copyFile (const juce::File& source, const juce::File& target, WriteRecorder* recorder)
{
    juce::String problem;
    if (SafePaths::copyRegularFile (source, target, SafePaths::maxCopyBytes, problem, CompleteFileWriter::Mode::replace,
                                    recorder))
        return {};
    return problem.isNotEmpty() ? problem : juce::String ("cannot copy");
}

/** Why a file of the archive may not be written over target inside folder (it is
    not a plain file, or target is no plain file of the folder); empty when it may. */
juce::String refusalToReplace (const juce::File& source, const juce::File& target, const juce::File& folder)
{
    if (!source.existsAsFile() || source.isSymbolicLink() || !SafePaths::isInside (target, folder) ||
        target.isDirectory())
        return "not a plain file in the pack";
    return {};
}

/** A copy that never writes through a link and only replaces a plain file; why it was
    refused, empty when copied. */
juce::String copyReplacing (const juce::File& source, const juce::File& target, const juce::File& folder,
                            WriteRecorder* recorder)
{
    if (const auto refused = refusalToReplace (source, target, folder); refused.isNotEmpty())
        return refused;
    return copyFile (source, target, recorder);
}

/** A writer of trees whose temporary files are told to a recorder (which may be null). */
class RecordedTreeWriter : public XMLProvider
{
public:
    RecordedTreeWriter (const juce::String& type, WriteRecorder* recorderToTell)
        : XMLProvider (type), recorder (recorderToTell)
    {
    }

    /** Saves the tree as target, which when new is told to the recorder; why it
        failed, empty when written. */
    juce::String save (const juce::File& target)
    {
        const bool isNew = !target.exists() && !target.isSymbolicLink();
        const auto saved = saveToFile (target);
        if (!saved)
            return "cannot write " + target.getFullPathName() + ": " + saved.problem;
        if (isNew && recorder != nullptr && !recorder->recordCreatedFile (target))
        {
            target.deleteFile();
            return recorder->getProblem();
        }
        return {};
    }

protected:
    std::unique_ptr<juce::OutputStream> createOutputStream (const juce::File& temporaryFile) override
    {
        return WriteRecorder::openerFor (recorder) (temporaryFile);
    }

private:
    WriteRecorder* recorder;
};

/** Writes a preset tree as target; with a new pack name the preset becomes one of that
    pack, with an identity of its own, so that nothing done to it reaches the preset it
    was copied from. Why it failed, empty when written. */
juce::String savePreset (juce::ValueTree preset, const juce::File& target, const juce::String& newPackName,
                         WriteRecorder* recorder)
{
    if (newPackName.isNotEmpty())
    {
        preset.setProperty ("uuid", juce::Uuid().toString(), nullptr);
        preset.setProperty ("pack", newPackName, nullptr);
    }

    RecordedTreeWriter writer ("PRESET", recorder);
    writer.state = preset;
    return writer.save (target);
}

/** An archive's preset file into the pack folder, made one of the new pack when one is
    named; why it was refused, empty when written. */
juce::String copyPreset (const juce::File& source, const juce::File& target, const juce::File& packFolder,
                         const juce::String& newPackName, WriteRecorder* recorder)
{
    if (newPackName.isEmpty())
        return copyReplacing (source, target, packFolder, recorder);
    if (const auto refused = refusalToReplace (source, target, packFolder); refused.isNotEmpty())
        return refused;

    // A file that is no preset has no identity to give; it comes over as it is.
    const auto preset = Preset::readTree (source);
    return preset.isValid() ? savePreset (preset, target, newPackName, recorder) : copyFile (source, target, recorder);
}

/** Writes a picture as a PNG file, whole or not at all, keeping an earlier one when it
    cannot; why it was not written, empty when it was. */
juce::String writePicture (const juce::Image& image, const juce::File& target, WriteRecorder* recorder)
{
    juce::MemoryOutputStream png;
    if (!juce::PNGImageFormat().writeImageToStream (image, png))
        return "cannot encode it";

    const auto written = WriteRecorder::write (
        recorder, target, [&png] (juce::OutputStream& out) { return out.write (png.getData(), png.getDataSize()); });
    return written.problem;
}
} // namespace

/** An archive unpacked into a working folder of its own, with what its manifest says. */
struct PackImporter::Unpacked
{
    Unpacked (const juce::File& parent, const juce::String& prefix) : work (parent, prefix) {}

    const juce::File& getFolder() const noexcept { return work.getFolder(); }

    UniqueTempFolder work;
    juce::File archive;
    PackManifest manifest;
    juce::String folderName; ///< the pack's folder in "Samples" and "Presets", and its tag
    bool isLegacy = false;
    bool renamed = false; ///< comes in under a free name beside an existing pack
    bool quiet = false;   ///< the importer's quiet flag when the import began
};

PackImporter::PackImporter (RumblixAudioProcessor& processor)
    : ownedLibrary (std::make_unique<ProcessorPackLibrary> (processor)), library (*ownedLibrary)
{
    // What a killed or crashed import or export left goes when the instrument starts;
    // the list read meanwhile may still hold rows of such an import.
    if (removeTempLeftovers())
        library.reloadSampleList();
}

PackImporter::PackImporter (PackLibrary& libraryToUse) : library (libraryToUse) {}

PackImporter::~PackImporter() = default;

bool PackImporter::isImportableFile (const juce::File& file)
{
    return file.existsAsFile() &&
           (hasExtension (file, "rumpack") || hasExtension (file, "rumxpack") || hasExtension (file, "zip"));
}

void PackImporter::importPackFile (const juce::File& archive)
{
    if (archive == juce::File() || !archive.existsAsFile() ||
        !(hasExtension (archive, "rumpack") || hasExtension (archive, "rumxpack")))
        return;

    juce::WeakReference<PackImporter> self (this);
    importPackArchiveAsking (archive, hasExtension (archive, "rumpack"),
                             [self] (Outcome outcome, const juce::String& packName)
                             {
                                 if (self != nullptr && outcome != Outcome::cancelled)
                                     self->showResult (outcome == Outcome::imported ? imported : failed, packName);
                             });
}

void PackImporter::showResult (int kind, const juce::String& packName)
{
    if (quiet || showAlert == nullptr)
        return;

    const juce::String notImported ("We were not able to import the pack. ");

    switch (kind)
    {
        case failed:
            showAlert (PackMessages::failureTitle, PackMessages::failureMessage (notImported));
            break;
        case imported:
            showAlert (" \"" + packName + "\" Pack Imported!",
                       "You can find the sounds in the browser, just click on the tag with the name of the Pack");
            break;
        case manifestMissing:
            showAlert (PackMessages::failureTitle,
                       PackMessages::failureMessage (notImported + "Seem's that " + expectedManifest + " is missing. "));
            break;
        case sampleFolderFailed:
            showAlert (PackMessages::failureTitle,
                       PackMessages::failureMessage (notImported +
                                                   "Seem's that we couldn't create the sample folder for the pack. "));
            break;
        default:
            break;
    }
}

bool PackImporter::fail (const juce::String& step)
{
    lastFailure = step;
    return false;
}

void PackImporter::reportFailure (const juce::File& archive) const
{
    GuardedXmlReader::report ("did not import " + archive.getFullPathName(), lastFailure);
}

bool PackImporter::importPackArchive (const juce::File& archive, juce::String& packName, bool isLegacy)
{
    bool ok = false;
    if (const auto unpacked = unpack (archive, packName, isLegacy))
        ok = install (*unpacked, packName);

    if (!ok)
        reportFailure (archive);
    removeTempLeftovers();
    return ok;
}

void PackImporter::importPackArchiveAsking (const juce::File& archive, bool isLegacy, Done done)
{
    juce::String packName;
    auto unpacked = unpack (archive, packName, isLegacy);

    if (unpacked == nullptr || askAboutExistingPack == nullptr || !wouldReplaceFiles (*unpacked))
    {
        const bool ok = unpacked != nullptr && install (*unpacked, packName);
        if (!ok)
            reportFailure (archive);
        unpacked.reset();
        removeTempLeftovers();
        if (done != nullptr)
            done (ok ? Outcome::imported : Outcome::failed, packName);
        return;
    }

    // The unpacked archive waits for the one answer; when the question goes unanswered,
    // it goes with the question.
    auto waiting = std::make_shared<std::unique_ptr<Unpacked>> (std::move (unpacked));
    const auto freeName = findFreeName ((*waiting)->folderName);
    juce::WeakReference<PackImporter> self (this);

    askAboutExistingPack (packName, freeName,
                          [self, waiting, done] (Existing choice)
                          {
                              if (self == nullptr || *waiting == nullptr)
                                  return;
                              self->answered (std::move (*waiting), choice, done);
                          });
}

void PackImporter::answered (std::unique_ptr<Unpacked> unpacked, Existing choice, const Done& done)
{
    juce::String packName = unpacked->folderName;
    auto outcome = Outcome::cancelled;

    if (choice == Existing::keepBoth)
    {
        unpacked->folderName = findFreeName (unpacked->folderName);
        unpacked->renamed = true;
    }
    if (choice != Existing::cancel)
    {
        // A run that began quiet stays quiet after the question.
        const juce::ScopedValueSetter<bool> quietAsBegun (quiet, unpacked->quiet);
        outcome = install (*unpacked, packName) ? Outcome::imported : Outcome::failed;
        if (outcome == Outcome::failed)
            reportFailure (unpacked->archive);
    }

    unpacked.reset();
    removeTempLeftovers();
    if (done != nullptr)
        done (outcome, packName);
}

std::unique_ptr<PackImporter::Unpacked> PackImporter::unpack (const juce::File& archive, juce::String& packName,
                                                              bool isLegacy)
{
    lastFailure.clear();
    const auto refuse = [this] (const juce::String& step)
    {
        fail (step);
        return nullptr;
    };

    auto* files = FileManager::getInstance();
    if (files == nullptr)
        return refuse ("data folder");

    // 1, 2: a working folder of this import's own inside the data folder, filled entry by entry.
    const auto importFolder = files->dataFolder.getChildFile ("Temp").getChildFile ("Import");
    if (!SafePaths::isInside (importFolder, files->dataFolder))
        return refuse ("unpack folder");

    auto unpacked = std::make_unique<Unpacked> (importFolder, archive.getFileNameWithoutExtension());
    unpacked->archive = archive;
    unpacked->isLegacy = isLegacy;
    unpacked->quiet = quiet;
    if (!unpacked->work.isValid())
        return refuse ("unpack folder: " + unpacked->work.getProblem());

    const auto& unpackFolder = unpacked->getFolder();
    const auto extracted = ArchiveExtractor::extract (archive, unpackFolder);
    if (extracted.failed())
        return refuse ("unpack: " + extracted.getErrorMessage());

    // 3, 4: the manifest and the pack's name.
    expectedManifest = isLegacy ? PackManifest::legacyFileName : PackManifest::exportFileName;
    std::unique_ptr<juce::XmlElement> document;
    juce::String problem;
    const auto read = BinaryXmlBlock::readFile (unpackFolder.getChildFile (expectedManifest), document, &problem);
    if (read != BinaryXmlBlock::FileResult::ok)
    {
        if (read == BinaryXmlBlock::FileResult::unreadable)
            showResult (manifestMissing, {});
        if (unpackFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            return refuse (ArchiveExtractor::noEntriesProblem);
        return refuse ("manifest " + expectedManifest + ": " + (problem.isNotEmpty() ? problem : "missing"));
    }

    unpacked->manifest = PackManifest::fromXml (*document);
    packName = unpacked->manifest.packName;

    // The name becomes folder names: one legal component inside "Samples" and "Presets".
    unpacked->folderName = SafePaths::toPathComponent (unpacked->manifest.packName);
    if (unpacked->folderName.isEmpty())
        return refuse ("pack name \"" + ArchiveExtractor::quoteName (unpacked->manifest.packName) +
                       "\": not usable as a folder name");

    packName = unpacked->folderName;
    return unpacked;
}

bool PackImporter::wouldReplaceFiles (const Unpacked& unpacked) const
{
    const auto packFolder = FileManager::getInstance()->presetsFolder.getChildFile (unpacked.folderName);
    if (!packFolder.isDirectory())
        return false;

    // Each file the import writes into the pack's folder, with the archive's file it
    // copies (none for what is converted or made).
    const auto& folder = unpacked.getFolder();
    std::vector<std::pair<juce::File, juce::File>> writes;

    for (const auto& [file, target] : presetTargets (folder, packFolder))
        writes.emplace_back (target, hasExtension (file, "velt") ? juce::File() : file);

    const auto carried = folder.getChildFile ("pack.xml");
    writes.emplace_back (packFolder.getChildFile ("pack.xml"), carried.existsAsFile() ? carried : juce::File());

    for (const auto& file : topLevelFiles (folder, "*.bmp;*.png"))
    {
        if (const auto name = SafePaths::toPathComponent (file.getFileName()); name.isNotEmpty())
            writes.emplace_back (packFolder.getChildFile (name), file);
        if (unpacked.isLegacy && file.getFileName() == "bank.png")
            for (const auto* picture : {"pack_square.png", "pack_rectangle.png"})
                writes.emplace_back (packFolder.getChildFile (picture), juce::File());
    }

    // A file that would only get its own bytes again loses nothing.
    return std::any_of (writes.begin(), writes.end(),
                        [] (const auto& write)
                        {
                            const auto& [target, source] = write;
                            return (target.exists() || target.isSymbolicLink()) &&
                                   (source == juce::File() || !target.existsAsFile() ||
                                    !target.hasIdenticalContentTo (source));
                        });
}

juce::String PackImporter::findFreeName (const juce::String& folderName)
{
    const auto presets = FileManager::getInstance()->presetsFolder;
    return firstFreeName (folderName, [&presets] (const juce::String& name)
                          {
                              const auto folder = presets.getChildFile (name);
                              return folder.exists() || folder.isSymbolicLink();
                          });
}

bool PackImporter::removeTempLeftovers()
{
    auto* files = FileManager::getInstance();
    if (files == nullptr)
        return false;

    // Only below a "Temp" that is a folder of the data folder itself, never through a link.
    const auto temp = files->dataFolder.getChildFile ("Temp");
    const auto importFolder = temp.getChildFile ("Import");
    if (!SafePaths::isInside (temp, files->dataFolder))
        return false;

    // The record of an operation cut short is played back before its folder goes; the
    // unpack folders below "Import" hold archives' files, never a record.
    bool rowsRemoved = false;
    UniqueTempFolder::removeLeftovers (temp,
                                       [&rowsRemoved] (const juce::File& folder)
                                       {
                                           const auto undone = OperationJournal::undo (folder);
                                           rowsRemoved = rowsRemoved || undone.samples > 0;
                                           return undone.complete;
                                       });
    if (SafePaths::isInside (importFolder, files->dataFolder) && importFolder.isDirectory())
    {
        UniqueTempFolder::removeLeftovers (importFolder);
        UniqueTempFolder::removeIfEmpty (importFolder);
    }

    // "Temp" is made by the operations that work in it; left empty, it goes.
    UniqueTempFolder::removeIfEmpty (temp);
    return rowsRemoved;
}

bool PackImporter::install (const Unpacked& unpacked, juce::String& packName)
{
    auto* files = FileManager::getInstance();
    if (files == nullptr || unpacked.folderName.isEmpty())
        return fail ("pack name");

    const auto& dataFolder = files->dataFolder;
    const auto& unpackFolder = unpacked.getFolder();
    const auto& folderName = unpacked.folderName;
    packName = folderName;

    const auto sampleFolder = files->samplesFolder.getChildFile (folderName);
    const auto packFolder = files->presetsFolder.getChildFile (folderName);
    if (!SafePaths::isInside (sampleFolder, files->samplesFolder) ||
        !SafePaths::isInside (packFolder, files->presetsFolder))
        return fail ("pack name");

    // Everything the import adds is recorded as it goes, so that a start after a kill
    // takes it back; the record goes when the import ends, whatever its outcome.
    OperationJournal record;
    if (!record.isValid())
        return fail ("cannot record the import under way: " + record.getProblem());
    const juce::ScopedValueSetter<OperationJournal*> recording (journal, &record);

    // 5: the tag and the pack's sample folder.
    if (!library.tagExists (packName) && !record.recordTag (packName))
        return fail ("tag: " + record.getProblem());
    library.ensureTag (packName);
    if (!WriteRecorder::createFolder (journal, sampleFolder))
    {
        showResult (sampleFolderFailed, packName);
        return fail ("sample folder");
    }

    // 6, 7: samples.
    if (!importSamples (unpackFolder, unpacked.manifest.samples, folderName, sampleFolder))
        return false;
    library.reloadSampleList();

    // 8 to 12: the pack folder, presets, manifest, third-party files and images.
    if (!WriteRecorder::createFolder (journal, packFolder))
        return fail ("pack folder");

    // A pack kept beside the one of its name has presets of its own.
    if (!importPresets (unpackFolder, packFolder, unpacked.renamed ? packName : juce::String()) ||
        !importPackManifest (unpackFolder, packFolder, packName, unpacked.renamed))
        return false;

    const auto thirdParty = unpackFolder.getChildFile ("ThirdParty");
    const auto thirdPartyTarget = dataFolder.getChildFile ("ThirdParty");
    if (thirdParty.isDirectory() && !thirdParty.isSymbolicLink() && SafePaths::isInside (thirdPartyTarget, dataFolder))
        SafePaths::copyRegularFiles (thirdParty, thirdPartyTarget, journal);

    if (!importImages (unpackFolder, packFolder, unpacked.isLegacy))
        return false;

    // 13, 14: the library sees the pack; the working folder goes with its owner.
    library.rescanPresets();
    return true;
}

bool PackImporter::importSamples (const juce::File& unpackFolder, const std::vector<orv::SampleDescriptor>& samples,
                                  const juce::String& folderName, const juce::File& sampleFolder)
{
    for (auto sample : samples)
    {
        // Where the archive says the file came from is never a destination.
        sample.original_path.clear();

        const auto entryName = SafePaths::lastPathComponent (sample.local_path);
        const auto source = unpackFolder.getChildFile (entryName);
        const auto fileName = SafePaths::toPathComponent (entryName);
        if (fileName.isEmpty() || !SafePaths::isInside (source, unpackFolder) || !source.existsAsFile())
            return fail ("sample " + sample.local_path + ": not in the archive");

        auto destination = sampleFolder.getChildFile (fileName);
        if (!SafePaths::isInside (destination, sampleFolder))
            return fail ("sample " + sample.local_path + ": names a place outside the pack's folder");

        orv::SampleDescriptor known;
        if (library.findSample (sample.uuid, known))
        {
            // A known sample keeps its file and its record. Only a missing file is put
            // back: where its record names it when that is inside "Samples", else
            // into the pack's folder; an existing file is never replaced.
            const auto knownFile = library.getSampleFile (known);
            if (knownFile.existsAsFile())
                continue;

            const auto samplesFolder = sampleFolder.getParentDirectory();
            const auto target = SafePaths::isInside (knownFile, samplesFolder) ? knownFile : destination;
            if (target.exists())
                continue;

            if (!SafePaths::isInside (target, samplesFolder) ||
                !WriteRecorder::createFolder (journal, target.getParentDirectory()) ||
                !SafePaths::isInside (target, samplesFolder))
                return fail ("sample " + sample.local_path + ": cannot create its folder");
            if (const auto problem = copyFile (source, target, journal); problem.isNotEmpty())
                return fail ("sample " + sample.local_path + ": " + problem);
            continue;
        }

        // A new sample never replaces a file of another one.
        if (destination.exists())
            destination = destination.getNonexistentSibling (false);

        if (const auto problem = copyFile (source, destination, journal); problem.isNotEmpty())
            return fail ("sample " + sample.local_path + ": " + problem);

        sample.local_path = "/" + folderName + "/" + destination.getFileName();
        if (journal != nullptr && !journal->recordSample (sample))
        {
            destination.deleteFile();
            return fail ("sample record " + sample.uuid + ": " + journal->getProblem());
        }
        if (!library.addSample (sample))
        {
            destination.deleteFile();
            return fail ("sample record " + sample.uuid);
        }
    }

    return true;
}

bool PackImporter::importPresets (const juce::File& unpackFolder, const juce::File& packFolder,
                                  const juce::String& newPackName)
{
    for (const auto& [file, target] : presetTargets (unpackFolder, packFolder))
    {
        if (!SafePaths::isInside (target, packFolder) || target.isDirectory())
            return fail ("preset " + file.getFileName());

        if (hasExtension (file, "velt"))
        {
            if (!convertLegacyPreset (file, target, newPackName))
                return fail ("preset " + file.getFileName());
        }
        else if (const auto problem = copyPreset (file, target, packFolder, newPackName, journal); problem.isNotEmpty())
        {
            return fail ("preset " + file.getFileName() + ": " + problem);
        }
    }

    return true;
}

bool PackImporter::importPackManifest (const juce::File& unpackFolder, const juce::File& packFolder,
                                       const juce::String& packName, bool renamed)
{
    const auto target = packFolder.getChildFile ("pack.xml");
    const auto carried = unpackFolder.getChildFile ("pack.xml");
    std::unique_ptr<juce::XmlElement> manifest;

    if (carried.existsAsFile())
    {
        if (!renamed)
        {
            const auto problem = copyReplacing (carried, target, packFolder, journal);
            return problem.isEmpty() || fail ("pack.xml: " + problem);
        }

        // Beside a pack of the archive's name: the carried manifest under the new name.
        manifest = GuardedXmlReader::parseFile (carried);
        if (manifest != nullptr && !manifest->hasTagName ("PACK"))
            manifest.reset();
    }

    if (manifest == nullptr)
        manifest = juce::parseXML (juce::String::fromUTF8 (BinaryData::pack_xml, BinaryData::pack_xmlSize));
    if (manifest == nullptr || !SafePaths::isInside (target, packFolder) || target.isDirectory())
        return fail ("pack.xml");

    manifest->setAttribute ("name", packName);
    RecordedTreeWriter writer ("PACK", journal);
    writer.setState (*manifest);
    const auto problem = writer.save (target);
    return problem.isEmpty() || fail ("pack.xml: " + problem);
}

bool PackImporter::importImages (const juce::File& unpackFolder, const juce::File& packFolder, bool isLegacy)
{
    for (const auto& file : topLevelFiles (unpackFolder, "*.bmp;*.png"))
    {
        const auto name = SafePaths::toPathComponent (file.getFileName());
        if (name.isEmpty())
            return fail ("image " + file.getFileName());
        if (const auto problem = copyReplacing (file, packFolder.getChildFile (name), packFolder, journal);
            problem.isNotEmpty())
            return fail ("image " + file.getFileName() + ": " + problem);

        if (isLegacy && file.getFileName() == "bank.png")
        {
            const auto bank = GuardedImageReader::loadFrom (file);
            if (bank.isValid())
            {
                const auto [square, rectangle] = makePackPictures (bank);
                for (const auto& [picture, name] : {std::pair (square, "pack_square.png"),
                                                    std::pair (rectangle, "pack_rectangle.png")})
                    if (const auto problem = writePicture (picture, packFolder.getChildFile (name), journal);
                        problem.isNotEmpty())
                        return fail (juce::String ("image ") + name + ": cannot write it: " + problem);
            }
        }
    }

    return true;
}

std::pair<juce::Image, juce::Image> PackImporter::makePackPictures (const juce::Image& bank)
{
    constexpr int side = 160;
    auto picture = bank.convertedToFormat (juce::Image::ARGB);
    if (picture.getWidth() != side || picture.getHeight() != side)
        picture = picture.rescaled (side, side, juce::Graphics::highResamplingQuality);

    const auto background = picture.getPixelAt (0, 0);

    const auto framed = [&] (int width, int height, int x, int y)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        image.clear (image.getBounds(), background);
        for (int py = 0; py < side; ++py)
            for (int px = 0; px < side; ++px)
                image.setPixelAt (x + px, y + py, picture.getPixelAt (px, py));
        return image;
    };

    return {framed (248, 248, 44, 44), framed (576, 256, 208, 48)};
}

bool PackImporter::convertLegacyPreset (const juce::File& source, const juce::File& target,
                                        const juce::String& newPackName)
{
    std::unique_ptr<juce::XmlElement> legacy;
    const auto read = BinaryXmlBlock::readFile (source, legacy);
    if (read == BinaryXmlBlock::FileResult::unreadable)
        return true;
    if (read == BinaryXmlBlock::FileResult::malformed)
        return false;
    if (!legacy->hasTagName (LegacyPresetConverter::legacyRootTag))
        return true;

    const auto preset =
        LegacyPresetConverter::convert (*legacy, LegacyPresetConverter::createBasePreset(),
                                        library.getParameterLookup(), target.getFileNameWithoutExtension());
    return preset.isValid() && savePreset (preset, target, newPackName, journal).isEmpty();
}
