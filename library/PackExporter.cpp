#include "PackExporter.h"

#include "BinaryXmlBlock.h"
#include "shared/files/GuardedXmlReader.h"
#include "PackManifest.h"
#include "ProcessorPackLibrary.h"
#include "shared/files/SafePaths.h"
#include "UniqueTempFolder.h"
#include "engine/processor/FileManager.h"

namespace
{
/** The regular file a path stands for (links resolved), or an empty file. */
juce::File regularFileOf (juce::File file)
{
    for (int depth = 0; depth < 8 && file.isSymbolicLink(); ++depth)
        file = file.getLinkedTarget();
    return file.existsAsFile() && !file.isSymbolicLink() ? file : juce::File();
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

    auto* files = FileManager::getInstance();
    const UniqueTempFolder work (files != nullptr ? files->dataFolder.getChildFile ("Temp") : juce::File(), "Export");
    if (!work.isValid())
    {
        showError (cannotCreateTemp);
        return cannotCreateTemp;
    }

    const auto entries = writeManifest (packName, work.getFolder());
    if (!std::any_of (entries.begin(), entries.end(),
                      [] (const Entry& e) { return e.name.endsWithIgnoreCase (".rumx"); }))
    {
        showError (noPresets);
        return noPresets;
    }

    if (target.isDirectory())
    {
        showError (cannotWrite);
        return cannotWrite;
    }

    juce::ZipFile::Builder builder;
    for (const auto& entry : entries)
        builder.addFile (entry.file, 4, entry.name);

    // Written beside the target and moved over it only when complete.
    const juce::TemporaryFile partial (target);
    bool written = false;
    {
        juce::FileOutputStream out (partial.getFile(), 32768);
        written = out.openedOk() && builder.writeToStream (out, nullptr);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (!written || !partial.overwriteTargetFileWithTemporary())
    {
        showError (cannotWrite);
        return cannotWrite;
    }

    if (showAlert != nullptr)
        showAlert (" \"" + packName + "\" Pack Exported!", "You can find it here: " + target.getFullPathName());
    return exported;
}

std::vector<PackExporter::Entry> PackExporter::writeManifest (const juce::String& packName,
                                                              const juce::File& workFolder)
{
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

    const auto manifestFile = workFolder.getChildFile (PackManifest::exportFileName);
    const auto block = BinaryXmlBlock::write (*manifest.toXml());
    manifestFile.replaceWithData (block.getData(), block.getSize());
    entries.push_back ({manifestFile, manifestFile.getFileName()});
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
