#include "PresetPack.h"

#include "GuardedImageReader.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"
#include "BinaryData.h"

#include "shared/identifiers/ThemePalette.h"

const juce::Colour PresetPack::defaultPackColour { 0xfffcc400 };

namespace
{
PresetPack::Picture findPackImage (const juce::File& folder, const juce::String& baseName)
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
        constexpr juce::int64 maxManifestBytes = 16 * 1024 * 1024;
        const auto text = GuardedXmlReader::loadText (manifest, maxManifestBytes, readProblem);
        if (readProblem.isEmpty())
            readProblem = GuardedXmlReader::findProblem (text);
        if (readProblem.isEmpty() && ! setState (text))
            readProblem = "not XML, or cut off part-way";
        if (const auto stated = getName(), shown = SafePaths::limitName (stated); shown != stated)
            state.setProperty ("name", shown, nullptr);
        name = getName();

        // Only the corner is read: the picture itself is decoded when it is drawn.
        colour = defaultPackColour;
        if (GuardedImageReader::Header header; GuardedImageReader::readHeader (folder.getChildFile ("pack_rectangle.png"), header)
                                               && header.hasCorner)
            colour = header.corner;

        const auto selectColour = state["pack_select_color"].toString();
        if (selectColour.isNotEmpty())
            colour = juce::Colour ((juce::uint32) selectColour.getHexValue32());

        loadPackImages();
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
    return copy;
}

bool PresetPack::saveManifest()
{
    // A manifest that did not read is the user's to mend: it is never replaced.
    return readProblem.isEmpty() && saveToFile (folder.getChildFile ("pack.xml"));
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
    for (int i = pack.state.getNumChildren(); --i >= 0;)
    {
        const auto child = pack.state.getChild (i);
        if (child.hasType ("BLOB_CONFIG") && child.getNumChildren() > 0)
            return child;
    }
    return {};
}
