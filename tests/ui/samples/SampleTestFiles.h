#pragma once

#include "support/WavTestFile.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/PersistentStore.h"
#include "library/SampleManager.h"
#include "library/SqlRecordSet.h"
#include "library/SqlTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <unistd.h>

namespace rumblix::test
{
/** Source files for the sample views' tests, in a temporary folder of their own:
    good WAV files and the hostile kinds a user may drop or choose. Removes the
    folder, and the library rows the test names, when it ends. */
struct SampleSources
{
    SampleSources()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rumblix-sample-sources", {}, false);
        folder.createDirectory();
    }

    ~SampleSources()
    {
        folder.deleteRecursively();
        if (auto* store = PersistentStore::getInstance())
            for (const auto& uuid : rowsToRemove)
            {
                const auto fields = PersistentStore::createSamplesFieldSet();
                SqlTable (store->database, "samples", *fields).deleteWhere ("uuid", uuid);
            }
    }

    /** A one-second 16-bit sine WAV. */
    juce::File wav (const juce::String& relativePath, double frequency = 110.0, double seconds = 1.0)
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        const double rate = 44100.0;
        rumblix::test::writeWavFile (file, rumblix::test::sineBuffer ((int) (rate * seconds), frequency, rate), rate);
        return file;
    }

    /** Hostile inputs: each must be refused without a trace. */
    juce::Array<juce::File> hostileFiles()
    {
        juce::Array<juce::File> files;
        auto text = folder.getChildFile ("renamed text.wav");
        text.replaceWithText ("this is plain text, not RIFF audio\n");
        files.add (text);

        auto empty = folder.getChildFile ("empty.wav");
        empty.create();
        files.add (empty);

        // The first 40 bytes of a real WAV: the header stops before the data chunk.
        const auto whole = wav ("whole.wav");
        juce::MemoryBlock bytes;
        whole.loadFileAsData (bytes);
        whole.deleteFile();
        auto truncated = folder.getChildFile ("truncated.wav");
        truncated.replaceWithData (bytes.getData(), 40);
        files.add (truncated);

        auto dir = folder.getChildFile ("folder.wav");
        dir.createDirectory();
        files.add (dir);

        auto link = folder.getChildFile ("link to text.wav");
        if (symlink (text.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0)
            files.add (link);

        auto dangling = folder.getChildFile ("dangling.wav");
        if (symlink (folder.getChildFile ("nowhere.wav").getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()) == 0)
            files.add (dangling);
        return files;
    }

    /** Adds a library row (removed again when the test ends). */
    orv::SampleDescriptor addRow (const juce::String& uuid, const juce::String& localPath, const juce::String& tag = "Imported")
    {
        orv::SampleDescriptor d;
        d.uuid = uuid;
        d.name = uuid + ".wav";
        d.local_path = localPath;
        d.primaryTag = tag;
        d.midiNote = "45";
        PersistentStore::getInstance()->addSample (d);
        rowsToRemove.add (uuid);
        return d;
    }

    juce::File folder;
    juce::StringArray rowsToRemove;
};

/** What a refused input must leave alone: the database rows, the files below
    "Samples" with their sizes, and the sampler's sample. */
inline juce::String libraryState (SampleManager& samples, SynthManager& synth)
{
    juce::StringArray lines;
    if (auto* store = PersistentStore::getInstance())
    {
        const auto fields = PersistentStore::createSamplesFieldSet();
        SqlRecordSet rows (store->database, *fields);
        if (rows.query ("SELECT * FROM samples ORDER BY uuid"))
            for (auto& row : rows.records)
            {
                const auto d = PersistentStore::sampleFromRecord (&row);
                lines.add ("row " + d.uuid + " " + d.local_path + " " + d.original_path + " " + d.primaryTag);
            }
    }

    const auto library = FileManager::getInstance()->samplesFolder;
    for (const auto& file : library.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        lines.add ("file " + file.getRelativePathFrom (library) + " " + juce::String (file.getSize()));
    lines.sort (false);

    lines.add ("sampler " + juce::String (synth.sampler != nullptr && synth.sampler->hasSampleLoaded() ? 1 : 0) + " "
               + juce::String::toHexString ((juce::pointer_sized_int) samples.currentSample.get()));
    return lines.joinIntoString ("\n");
}
} // namespace rumblix::test
