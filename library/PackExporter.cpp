#include "PackExporter.h"

#include "BinaryXmlBlock.h"
#include "OperationJournal.h"
#include "PackManifest.h"
#include "ProcessorPackLibrary.h"
#include "UniqueTempFolder.h"
#include "engine/processor/FileManager.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

namespace
{
/** The regular file a path stands for (links resolved), or an empty file. */
juce::File regularFileOf (juce::File file)
{
    for (int depth = 0; depth < 8 && file.isSymbolicLink(); ++depth)
        file = file.getLinkedTarget();
    return file.existsAsFile() && !file.isSymbolicLink() ? file : juce::File();
}

/** The opener the export writes through: the test's, or a file stream with a 32 KB buffer. */
CompleteFileWriter::StreamOpener openerOf (const PackExporter::FileOpener& openForWriting)
{
    if (openForWriting != nullptr)
        return openForWriting;
    return [] (const juce::File& file) -> std::unique_ptr<juce::OutputStream>
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);
        return stream->openedOk() ? std::move (stream) : nullptr;
    };
}

/** Writes a file, which is a temporary one of ours, through a stream of the opener,
    and checks that every byte reached the disk: the stream's status after its flush
    (which syncs), then the size the file has once closed. The problem, or an empty
    text when written. */
juce::String writeChecked (const juce::File& file, const PackExporter::FileOpener& openForWriting,
                           const std::function<bool (juce::OutputStream&)>& write)
{
    auto stream = openerOf (openForWriting) (file);
    auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream.get());
    if (stream == nullptr || (fileStream != nullptr && fileStream->failedToOpen()))
        return "cannot open " + file.getFullPathName() +
               (fileStream != nullptr ? " (" + fileStream->getStatus().getErrorMessage() + ")" : juce::String());

    const auto written = write (*stream);
    stream->flush();
    const auto status = fileStream != nullptr ? fileStream->getStatus() : juce::Result::ok();
    const auto length = stream->getPosition();
    stream.reset();

    if (status.failed())
        return "cannot write " + file.getFullPathName() + " (" + status.getErrorMessage() + ")";
    if (!written)
        return "cannot write " + file.getFullPathName();
    // A write cut short by a full disk sets no error of its own.
    if (file.getSize() != length)
        return "cannot write " + file.getFullPathName() + " (" + juce::String (file.getSize()) + " of " +
               juce::String (length) + " bytes written)";
    return {};
}

/** The uuid of the first "Sample" inside the first "SYNTH" that has one ("none" when absent). */
juce::String sampleUuidOf (const juce::XmlElement& preset)
{
    for (const auto* synth : preset.getChildWithTagNameIterator ("SYNTH"))
        if (const auto* sample = synth->getChildByName ("Sample"))
            return sample->getStringAttribute ("uuid", "none");
    return "none";
}
} // namespace

PackExporter::PackExporter (RumblixAudioProcessor& processor)
    : ownedLibrary (std::make_unique<ProcessorPackLibrary> (processor)), library (*ownedLibrary)
{
}

PackExporter::PackExporter (PackLibrary& libraryToUse) : library (libraryToUse) {}

PackExporter::~PackExporter() = default;

int PackExporter::exportPackTo (const juce::String& packName, const juce::File& target)
{
    if (target == juce::File())
        return cancelled;

    const auto failed = [this, &packName] (int kind, const juce::String& problem)
    {
        GuardedXmlReader::report ("did not export pack \"" + packName + "\"", problem);
        showError (kind);
        return kind;
    };

    if (target.isDirectory())
        return failed (cannotWrite, target.getFullPathName() + " is a folder");

    // Where the export writes is remembered in the data folder while it runs, so that a
    // start after a kill removes its temporary files. A library that cannot keep the
    // record (read-only, full) is still exported: the export writes nothing else there.
    auto* files = FileManager::getInstance();
    const auto temp = files != nullptr ? files->dataFolder.getChildFile ("Temp") : juce::File();
    // Runs after the record went, whatever the outcome: a "Temp" left empty goes too.
    const juce::ScopeGuard removeEmptyTemp{[&temp] { UniqueTempFolder::removeIfEmpty (temp); }};
    OperationJournal record;
    auto* recorder = record.isValid() ? &record : nullptr;

    // The manifest is staged beside the archive, under a hidden temporary name.
    const juce::TemporaryFile staging (target.getSiblingFile (PackManifest::exportFileName),
                                       juce::TemporaryFile::useHiddenFile);
    if (recorder != nullptr)
        recorder->recordTemporaryFile (staging.getFile());

    juce::String problem;
    const auto entries = writeManifest (packName, staging.getFile(), problem);
    if (problem.isNotEmpty())
        return failed (cannotWrite, problem);

    if (!std::any_of (entries.begin(), entries.end(),
                      [] (const Entry& e) { return e.name.endsWithIgnoreCase (".rumx"); }))
    {
        showError (noPresets);
        return noPresets;
    }

    juce::ZipFile::Builder builder;
    for (const auto& entry : entries)
        builder.addFile (entry.file, 4, entry.name);

    // Written beside the target and moved over it only when complete; what was written
    // of a failed archive goes with the temporary file.
    bool unreadable = false;
    const auto written = CompleteFileWriter::write (
        target,
        [&builder, &unreadable] (juce::OutputStream& out)
        {
            unreadable = !builder.writeToStream (out, nullptr);
            return !unreadable;
        },
        CompleteFileWriter::Mode::replace, WriteRecorder::openerFor (recorder, openerOf (openForWriting)));
    if (!written)
        return failed (cannotWrite, unreadable ? juce::String ("cannot read a file of the pack")
                                               : "cannot write " + target.getFullPathName() + ": " + written.problem);

    if (showAlert != nullptr)
        showAlert (" \"" + packName + "\" Pack Exported!", "You can find it here: " + target.getFullPathName());
    return exported;
}

std::vector<PackExporter::Entry> PackExporter::writeManifest (const juce::String& packName,
                                                              const juce::File& manifestFile, juce::String& problem)
{
    problem.clear();
    std::vector<Entry> entries;
    PackManifest manifest;
    manifest.packName = packName;

    auto* files = FileManager::getInstance();
    const auto packFolder = files != nullptr ? files->presetsFolder.getChildFile (packName) : juce::File();

    // Only a pack whose folder is "Presets"/name itself; a name that leads elsewhere has none.
    if (files != nullptr && SafePaths::toPathComponent (packName) == packName &&
        SafePaths::isInside (packFolder, files->presetsFolder) && packFolder.isDirectory())
    {
        for (const auto& found :
             packFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        {
            const auto file = regularFileOf (found);
            if (file == juce::File())
                continue;

            if (!found.hasFileExtension ("rumx"))
            {
                entries.push_back ({file, found.getFileName()});
                continue;
            }

            if (const auto preset = GuardedXmlReader::parseFile (file))
            {
                orv::SampleDescriptor sample;
                if (!library.findSample (sampleUuidOf (*preset), sample))
                    sample = {};

                const auto sampleFile = regularFileOf (library.getSampleFile (sample));
                if (sampleFile != juce::File())
                {
                    const auto exported = PackManifest::asExported (sample, packName);
                    const auto name = SafePaths::lastPathComponent (exported.local_path);
                    entries.push_back ({sampleFile, name.isNotEmpty() ? name : sampleFile.getFileName()});
                    manifest.samples.push_back (exported);
                }
            }

            entries.push_back ({file, found.getFileName()});
        }
    }

    const auto block = BinaryXmlBlock::write (*manifest.toXml());
    manifestFile.deleteFile();
    problem =
        writeChecked (manifestFile, openForWriting,
                      [&block] (juce::OutputStream& out) { return out.write (block.getData(), block.getSize()); });
    if (problem.isNotEmpty())
        return {};

    entries.push_back ({manifestFile, PackManifest::exportFileName});
    return entries;
}

void PackExporter::showError (int kind)
{
    if (showAlert == nullptr)
        return;

    switch (kind)
    {
        case cannotWrite:
            showAlert (
                PackMessages::failureTitle,
                PackMessages::failureMessage ("We were not able to write the pack archive to the place you chose. "));
            break;
        case cannotCreateTemp:
            showAlert (
                PackMessages::failureTitle,
                PackMessages::failureMessage ("We were not able to export the pack. Seem's something is blocking us "
                                            "from writing to the hard-disk. "));
            break;
        case noPresets:
            showAlert (PackMessages::failureTitle,
                       PackMessages::failureMessage ("The pack you are exporting contains no presets. "));
            break;
        default:
            break;
    }
}
