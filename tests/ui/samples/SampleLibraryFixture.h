#pragma once

#include "support/WavTestFile.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/PersistentStore.h"
#include "library/SampleManager.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace rumblix::test
{
/** A GUI fixture over a real processor whose sample library starts empty (only the
    tag "Imported"); rows are added with WAV files written into "Samples". The
    library is emptied again at the end. */
class SampleLibraryFixture : public GuiFixture
{
protected:
    SampleLibraryFixture() { emptyLibrary(); }
    ~SampleLibraryFixture() override
    {
        deleteEditor();
        emptyLibrary();
        for (auto& f : writtenFiles)
            f.deleteFile();
    }

    RumblixAudioProcessorEditor& ed() { return static_cast<RumblixAudioProcessorEditor&> (editor()); }
    SampleManager& samples() { return processor().getSampleManager(); }
    SynthManager& synth() { return processor().getSynthManager(); }
    static PersistentStore& store() { return *PersistentStore::getInstance(); }
    static juce::File samplesFolder() { return FileManager::getInstance()->samplesFolder; }

    static void sql (const juce::String& statement)
    {
        ASSERT_TRUE (store().database.run (statement, {}, {}).succeeded()) << statement;
    }

    static void emptyLibrary()
    {
        sql ("DELETE FROM samples");
        sql ("DELETE FROM recent_samples");
        sql ("DELETE FROM tags WHERE name <> 'Imported'");
    }

    /** A 0.2 s mono sine WAV at path. */
    juce::File writeWav (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        rumblix::test::writeWavFile (file, rumblix::test::sineBuffer (8820, 110.0, 44100.0), 44100.0);
        writtenFiles.add (file);
        return file;
    }

    /** A library row with the name, tag and uuid; its file is written unless missing. */
    orv::SampleDescriptor addSample (const juce::String& name, const juce::String& tag, bool fileExists = true,
                                     bool favourite = false, const juce::String& midiNote = "36")
    {
        if (tag != "Imported")
            store().ensureTag (tag);
        orv::SampleDescriptor d;
        d.uuid = "uuid-" + tag + "-" + name + "-" + juce::String (++rowCounter);
        d.name = name;
        d.primaryTag = tag;
        d.local_path = "/" + tag + "/" + d.uuid + ".wav";
        d.midiNote = midiNote;
        d.is_favorite = favourite;
        if (fileExists)
            writeWav (samplesFolder().getChildFile (tag).getChildFile (d.uuid + ".wav"));
        EXPECT_TRUE (store().addSample (d));
        return d;
    }

    void reloadList() { samples().loadSampleList (orv::MessageBroadcaster::direct); }

    /** The uuid of the sample the sampler holds now ("" when none is loaded). */
    juce::String loadedUuid()
    {
        auto* sampler = synth().sampler;
        if (! sampler->hasSampleLoaded())
            return {};
        const juce::ScopedLock sl (sampler->getSampleLock());
        return sampler->getSampleRecord().descriptor.uuid;
    }

    juce::Array<juce::File> writtenFiles;
    int rowCounter = 0;
};
} // namespace rumblix::test
