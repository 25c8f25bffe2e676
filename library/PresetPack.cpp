#include "PresetPack.h"

#include "GuardedImageReader.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"
#include "BinaryData.h"

#include "shared/identifiers/ThemePalette.h"

const juce::Colour PresetPack::defaultPackColour { 0xfffcc400 };

namespace
{
// The manifest's text as a tree; invalid, with the reason in problem, when it does not read.
juce::ValueTree readManifest (const juce::File& manifest, juce::String& problem)
{
    const auto text = GuardedXmlReader::loadText (manifest, PresetPack::maxManifestBytes, problem);
    if (problem.isEmpty())
        problem = GuardedXmlReader::findProblem (text);
    XMLProvider reader ("PACK");
    if (problem.isEmpty() && ! reader.setState (text))
        problem = "not XML, or cut off part-way";
    return problem.isEmpty() ? reader.state : juce::ValueTree();
}

juce::Array<juce::ValueTree> blobChildren (const juce::ValueTree& tree)
{
    juce::Array<juce::ValueTree> blobs;
    for (const auto& child : tree)
        if (child.hasType ("BLOB_CONFIG"))
            blobs.add (child);
    return blobs;
}

juce::ValueTree lastBlobWithChildren (const juce::ValueTree& tree)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType ("BLOB_CONFIG") && child.getNumChildren() > 0)
            return child;
    }
    return {};
}

bool sameBlobs (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const auto first = blobChildren (a), second = blobChildren (b);
    if (first.size() != second.size())
        return false;
    for (int i = 0; i < first.size(); ++i)
        if (! first[i].isEquivalentTo (second[i]))
            return false;
    return true;
}

PresetPack::Picture findPackImage (const juce::File& folder, const juce::String& baseName,
                                   GuardedImageReader::Header* headerRead = nullptr)
{
    juce::File found;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, baseName + ".*"))
    {
        const auto extension = file.getFileExtension().toLowerCase();
        if (extension == ".png" || extension == ".jpg" || extension == ".jpeg")
            found = file;
    }

    // A refused picture stands for a missing one.
    GuardedImageReader::Header header;
    if (found == juce::File() || ! GuardedImageReader::readHeader (found, header))
        return {};
    if (headerRead != nullptr)
        *headerRead = header;
    return { found, header.width, header.height };
}
} // namespace

PresetPack::PresetPack() : XMLProvider ("PACK") {}

PresetPack::PresetPack (const juce::File& packFolder, bool createIfMissing)
    : XMLProvider ("PACK"), folder (packFolder)
{
    const auto manifest = folder.getChildFile ("pack.xml");
    if (manifest.existsAsFile())
    {
        // Unreadable: listed with an empty name.
        const auto read = readManifest (manifest, readProblem);

        // Only the corner is read: the picture itself is decoded when it is drawn. The
        // colour comes from "pack_rectangle.png" alone, whichever picture is shown.
        GuardedImageReader::Header rectangle;
        rectanglePicture = findPackImage (folder, "pack_rectangle", &rectangle);
        squarePicture = findPackImage (folder, "pack_square");
        const auto png = folder.getChildFile ("pack_rectangle.png");
        if (rectanglePicture.file != png && ! GuardedImageReader::readHeader (png, rectangle))
            rectangle = {};
        colour = rectangle.hasCorner ? rectangle.corner : defaultPackColour;

        const auto selectColour = read["pack_select_color"].toString();
        if (selectColour.isNotEmpty())
            colour = juce::Colour ((juce::uint32) selectColour.getHexValue32());

        // Only what the pack list shows and uses stays: the name, the colours (cut to
        // the length of a name) and the blob. The rest of the manifest stays in the
        // file, and a save changes only what changed here.
        if (read.isValid())
        {
            juce::ValueTree kept ("PACK");
            if (read.hasProperty ("name"))
                kept.setProperty ("name", SafePaths::limitName (read["name"].toString()), nullptr);
            for (const auto* key : { "color", "pack_select_color" })
                if (read.hasProperty (key))
                    kept.setProperty (key, read[key].toString().substring (0, SafePaths::maxNameLength), nullptr);
            if (const auto blob = lastBlobWithChildren (read); blob.isValid())
                kept.appendChild (blob.createCopy(), nullptr);
            if (const auto xml = kept.createXml())
                setState (*xml);
        }
        asRead = state.createCopy();
        name = getName();
        loaded = true;
    }
    else if (createIfMissing && ! manifest.exists())
    {
        state.setProperty ("name", folder.getFileNameWithoutExtension(), nullptr);
        state.setProperty ("color", juce::String::toHexString ((int) defaultPackColour.getARGB()), nullptr);
        saveManifest();
    }
}

std::shared_ptr<PresetPack> PresetPack::createFilteredCopy (const PresetPack& source)
{
    std::shared_ptr<PresetPack> copy (new PresetPack());
    copy->state = source.state.createCopy();
    copy->folder = source.folder;
    copy->name = source.name;
    copy->colour = source.colour;
    copy->squarePicture = source.squarePicture;
    copy->rectanglePicture = source.rectanglePicture;
    copy->loaded = source.loaded;
    copy->readProblem = source.readProblem;
    copy->asRead = source.asRead.createCopy();
    return copy;
}

CompleteFileWriter::Outcome PresetPack::saveManifest (const CompleteFileWriter::StreamOpener& openStream)
{
    // A manifest that did not read is the user's to mend: it is never replaced.
    if (readProblem.isNotEmpty())
        return { "it could not be read (" + readProblem + "), so it is never written over" };

    // Made here, or gone since: what this pack holds is the whole manifest.
    const auto manifest = folder.getChildFile ("pack.xml");
    if (! manifest.exists())
    {
        auto outcome = saveToFile (manifest, CompleteFileWriter::Mode::replace, openStream);
        if (outcome)
            asRead = state.createCopy();
        return outcome;
    }

    // The file keeps what was never read into memory; what changed here goes over it.
    juce::String problem;
    XMLProvider onDisk ("PACK");
    onDisk.state = readManifest (manifest, problem);
    if (! onDisk.state.isValid())
        return { "it could not be read again (" + problem + ")" };

    for (int i = 0; i < state.getNumProperties(); ++i)
        if (const auto key = state.getPropertyName (i); ! asRead.hasProperty (key) || asRead[key] != state[key])
            onDisk.state.setProperty (key, state[key], nullptr);

    if (! sameBlobs (state, asRead))
    {
        for (const auto& blob : blobChildren (onDisk.state))
            onDisk.state.removeChild (blob, nullptr);
        for (const auto& blob : blobChildren (state))
            onDisk.state.appendChild (blob.createCopy(), nullptr);
    }

    auto outcome = onDisk.saveToFile (manifest, CompleteFileWriter::Mode::replace, openStream);
    if (outcome)
        asRead = state.createCopy();
    return outcome;
}

void PresetPack::loadPackImages()
{
    squarePicture = findPackImage (folder, "pack_square");
    rectanglePicture = findPackImage (folder, "pack_rectangle");
}

juce::Image PresetPack::getDefaultImage()
{
    // The embedded picture, decoded once and kept by the image cache.
    constexpr juce::int64 key = 0x52756d626c697850; // constant cache key
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isNull())
    {
        image = juce::ImageFileFormat::loadFrom (BinaryData::preset_pack_default_image_png,
                                                 (size_t) BinaryData::preset_pack_default_image_pngSize);
        if (image.isNull())
        {
            image = juce::Image (juce::Image::ARGB, 64, 64, false);
            image.clear (image.getBounds(), ThemePalette::accent);
        }
        juce::ImageCache::addImageToCache (image, key);
    }
    return image;
}

juce::ValueTree findBlobConfigChild (const PresetPack& pack)
{
    return lastBlobWithChildren (pack.state);
}
