#pragma once

#include "engine/processor/FileManager.h"
#include "library/BinaryXmlBlock.h"
#include "library/PackManifest.h"
#include "shared/files/SafePaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <utility>
#include <vector>

/** Small archives and files built by the pack tests themselves. */
namespace PackFixtures
{
/** One zip entry: stored name and content. */
using Entry = std::pair<juce::String, juce::MemoryBlock>;

inline juce::MemoryBlock bytesOf (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

/** Writes a zip of the entries (in order, deflate level 4 unless another is given, 0
    storing them) to file; also adds any files given (a symbolic link stays a link
    entry). */
inline void writeZip (const juce::File& file, const std::vector<Entry>& entries,
                      const std::vector<std::pair<juce::File, juce::String>>& files = {}, int compression = 4)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), compression, name, juce::Time::getCurrentTime());
    for (const auto& [source, name] : files)
        builder.addFile (source, 4, name);

    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
}

/** Sets a 32-bit field (at offset within the record) of the named entry's record in
    the central directory, as a crafted archive would: 24 the declared size, 38 the
    external attributes. Returns the number of records changed. */
inline int setDirectoryField (const juce::File& archive, const juce::String& entryName, size_t offset,
                              juce::uint32 value)
{
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    int patched = 0;
    for (size_t i = 0; i + 46 < bytes.getSize(); ++i)
        if (juce::ByteOrder::littleEndianInt (data + i) == 0x02014b50 &&
            juce::String::fromUTF8 (reinterpret_cast<const char*> (data + i + 46),
                                    juce::ByteOrder::littleEndianShort (data + i + 28)) == entryName)
        {
            for (size_t b = 0; b < 4; ++b)
                data[i + offset + b] = (juce::uint8) (value >> (8 * b)); // little-endian
            ++patched;
        }
    archive.replaceWithData (bytes.getData(), bytes.getSize());
    return patched;
}

/** A folder of the test's own below the system's temporary folder, removed afterwards. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("rumblix-pack-test", {}, false);
};

/** A file beside the data folder that no pack operation may change, and a name
    beside it that no pack operation may create. */
struct Canary
{
    Canary() { file.replaceWithText (content); }
    ~Canary()
    {
        file.deleteFile();
        escape.deleteRecursively();
    }

    bool untouched() const { return file.loadFileAsString() == content && !file.isSymbolicLink() && !escape.exists(); }

    const juce::String stem = "rumblix-canary-" + juce::String (juce::Time::getHighResolutionTicks());
    const juce::File file = FileManager::getInstance()->dataFolder.getSiblingFile (stem + ".txt");
    const juce::File escape = FileManager::getInstance()->dataFolder.getSiblingFile (stem + "-escaped.txt");
    const juce::String content{"canary"};
};
/** A manifest block naming the pack and its samples. */
inline juce::MemoryBlock manifestBlock (const juce::String& packName,
                                        const std::vector<orv::SampleDescriptor>& samples = {})
{
    PackManifest manifest;
    manifest.packName = packName;
    manifest.samples = samples;
    return BinaryXmlBlock::write (*manifest.toXml());
}

/** A user sample record as an export writes it. */
inline orv::SampleDescriptor exportedSample (const juce::String& uuid, const juce::String& packName,
                                             const juce::String& fileName)
{
    orv::SampleDescriptor s;
    s.name = fileName.upToLastOccurrenceOf (".", false, false);
    s.uuid = uuid;
    s.local_path = "/" + packName + "/" + fileName;
    s.midiNote = "36";
    s.primaryTag = packName;
    s.source = PackManifest::exportedSource;
    return s;
}

/** A preset file's text that plays the sample with that uuid (none when empty). */
inline juce::String presetText (const juce::String& name, const juce::String& sampleUuid)
{
    juce::String synth = sampleUuid.isEmpty()
                             ? juce::String ("<SYNTH/>")
                             : "<SYNTH><Sample name=\"s\" uuid=\"" + sampleUuid + "\" note=\"36\"/></SYNTH>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESET name=\"" + name + "\" uuid=\"p-" + name +
           "\"><PARAMS/>" + synth + "</PRESET>\n";
}

/** A preset file's text without the attributes that make its identity and star:
    what a copy shares with the preset it was made from. */
inline juce::String withoutIdentity (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return {};
    for (const auto* name : {"uuid", "pack", "favorited"})
        xml->removeAttribute (name);
    return xml->toString();
}

/** PNG bytes of a picture of one colour with a differently coloured centre. */
inline juce::MemoryBlock pngBytes (int width, int height, juce::Colour background, juce::Colour centre)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), background);
    image.setPixelAt (width / 2, height / 2, centre);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** The number of files and folders below a folder (0 when it is missing). */
/** The entries directly in a folder, every name counted: JUCE's folder walk skips
    names made only of dots. */
inline int countBelow (const juce::File& folder)
{
    if (!folder.isDirectory())
        return 0;
    std::error_code error;
    const std::filesystem::directory_iterator entries (folder.getFullPathName().toStdString(), error);
    return error ? -1 : (int)std::distance (std::filesystem::begin (entries), std::filesystem::end (entries));
}
} // namespace PackFixtures
