#pragma once

#include "AudioAnalyzer.h"
#include "engine/processor/MessageBroadcaster.h"
#include "engine/voice/Sample.h"
#include "engine/voice/SampleDescriptor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

class OperationJournal;
class PresetManager;
class PersistentStore;
class WriteRecorder;
class SynthManager;
class XMLProvider;

/** The running instrument's view of the sample library: the list of every row of the
    "samples" table, the audio file of each, updates and deletions, tags, the sample
    the sampler plays, imports of files and folders (each analysed for pitch), and the
    preview that the audio callback mixes into the output. Sends bus message 17 after
    every reload of the list.

    Files live below the data folder's "Samples" folder ("/" + tag + "/" + file name);
    a row whose original path is set names a file outside the library, which is read
    where it lies and never deleted or overwritten.

    Threads: everything on the message thread, except the jobs of the "Pool" thread
    pool (folder imports "Sample Importer", previews "Sample Loader"), which reload
    the list and hand over previews; mixPreview runs on the audio thread and only
    try-enters previewLock. The list is swapped whole under listLock; readers copy.
*/
class SampleManager : public orv::MessageBroadcaster
{
public:
    /** The parts of the engine the library works with; any may be null. */
    struct Engine
    {
        SynthManager* synth = nullptr;     ///< gets the first sample of a file import
        XMLProvider* settings = nullptr;   ///< "GlobalSettings": "copyImportedSamples"
        PresetManager* presets = nullptr;  ///< its current preset loses a deleted sample
    };

    struct WaveformRange
    {
        float zoom = 1.0f;
        float start = 0.0f;
        float end = 0.0f;
        bool set = false;
    };

    /** Loads the list from the database and moves rows whose local path is still an
        absolute path into the library folder; a file that is not copied (not a regular
        file, too large, the copy failed) is reported in one line and the row kept. The
        lists of the library hold at most maxListedRows rows each (tests lower it). */
    explicit SampleManager (int maxListedRows = maxListedSamples);
    /** Stops the pool's jobs (waiting for running ones) before anything else goes. */
    ~SampleManager() override;

    void setEngine (const Engine& engineToUse) { engine = engineToUse; }

    //==============================================================================
    /** The most samples the list holds. A real library has some thousands; fifty
        thousand list in about half a second and tens of MB, and each sample menu holds
        an entry per row, while a damaged database of millions of rows would hold the
        start for a minute and gigabytes. */
    static constexpr int maxListedSamples = 50000;
    /** The most tags listed. Each tag is an entry of every sample menu, and its popup
        makes a component for each entry as it opens, hit-tests them all twenty times a
        second while open and asks the window system about each one as it closes: fifty
        thousand tags took half a second to show and a fifth of the message thread while
        open. A tag is a folder imported at once or a pack's tag; a large library has
        hundreds. */
    static constexpr int maxListedTags = 2000;
    /** The bound this manager's lists keep to. */
    const int listBound;
    /** The bound of its tag list: maxListedTags, or listBound when that is lower. */
    const int tagBound;

    /** Rebuilds the list from the "samples" table (ordered by primary tag and name, at
        most listBound rows: the rest are left out, reported once in one line with
        their number, and stay in the database untouched), then sends message 17 with the
        delivery mode, also when the database cannot be read (the list is then empty).
        The list keeps the tags text, which it shows nowhere, cut like a name.
        Message thread or a pool thread. */
    void loadSampleList (int deliveryMode);

    /** A copy of the list entry at index; a default descriptor outside the list. */
    orv::SampleDescriptor getSample (int index) const;
    int getNumSamples() const;

    /** The index of the first entry with that uuid (case-sensitive), -1 when none. */
    int getIndexForUuid (const juce::String& uuid) const;

    /** The sample's audio file: the original path when set (absolute only), else the
        local path inside "Samples". A local path that leads outside "Samples" (or to
        the folder itself) gives an empty File: the sample counts as missing. */
    juce::File getSampleFile (const orv::SampleDescriptor& descriptor) const;

    /** Writes to the row with the descriptor's uuid the columns in which the descriptor
        differs from what reading that row gives (whole, or as the lists keep it), then
        reloads. The other cells stay as stored, so a cell that was read cut is never
        written back cut. True when such a row exists and took the changes (or there were
        none); an empty uuid changes nothing. */
    bool updateSample (const orv::SampleDescriptor& descriptor);

    /** Removes the sample's row and, when asked, its file: only a file strictly inside
        "Samples" reached without a symbolic link, never a folder nor a file named by
        the original path. The current preset's reference to this sample is removed.
        Fails (the row still removed) when the file was kept or could not be deleted;
        fails doing nothing for an empty uuid. */
    juce::Result deleteSample (const orv::SampleDescriptor& descriptor, bool deleteFile);

    /** Every tag name, in name order, at most tagBound of them (the rest left out
        and reported once, as for the list); empty when the database is not open. */
    juce::StringArray getTagNames() const;

    /** Up to 10 recently used samples, most recent first, one per uuid. */
    std::vector<orv::SampleDescriptor> getRecentSamples() const;
    /** The rows marked as favourites, in the order of the table, at most `most` of them
        (0: listBound, which is also the most), kept as the list keeps its rows: the
        list's own rows when it holds the whole table, else read from it. Empty when the
        database is not open. */
    std::vector<orv::SampleDescriptor> getFavouriteSamples (int most = 0) const;
    /** Records one use of the sample now. */
    bool addRecentSample (const orv::SampleDescriptor& descriptor);

    //==============================================================================
    /** A new Sample of the file (at most 20 s, two channels), named after the file;
        null when it cannot be read or holds no audio, with the reason in problem when
        given. */
    std::unique_ptr<orv::Sample> readSampleFile (const juce::File& file, juce::String* problem = nullptr);

    /** A newly loaded sample of list entry index (root note from its MIDI note text,
        markers found), or null: for an index outside the list, a missing file, or a
        file without audio it can play (reported in one line). The last two set
        sampleNotFound and missingSampleUuid: the sample shows as missing. */
    std::unique_ptr<orv::Sample> createSampleAt (int index);

    /** Makes a loaded sample the current one. */
    void makeCurrent (std::unique_ptr<orv::Sample> sample, int index);

    //==============================================================================
    /** Imports audio files on this thread (message thread): one entry per path that
        is not a folder, in order, null for a file that was refused (its reason in
        lastImportProblems). Each file is analysed, copied into "Samples/Imported"
        unless "copyImportedSamples" is "0" (under a new name when another file has
        that name; a failed copy adds no row) and added to the database. The copy and
        its row are recorded while they are made (OperationJournal): a start after a
        kill takes back a file's import that had not ended. The first path's sample
        becomes current and is owned by the manager; the others belong to the caller. */
    juce::Array<orv::Sample*> importSampleFile (const juce::StringArray& paths);

    /** Imports every WAV/AIFF file below the folder (extensions "wav", "wave", "aif"
        and "aiff" in any letter case) on the pool under one tag made from the folder's
        name; nothing when the tag exists, an import of that tag is still running, or
        the folder has no file directly inside. The last job of the import adds the tag
        and reloads the list. What the jobs add is recorded until then
        (OperationJournal): a start after a kill takes back the whole import.
        Message thread. */
    void importDirOfSamples (const juce::File& folder);

    /** The tag for a folder name: spaces removed, punctuation and path characters
        replaced by "_". */
    static juce::String makeTagName (const juce::String& folderName);

    /** Copies a regular file of at most SafePaths::maxCopyBytes into the folder
        (created when missing) under its own name, or under a new name when a file of
        that name exists; the copy is written whole or not at all and never replaces a
        file. The folder must lie inside "Samples" with no symbolic link on the way
        (SafePaths::isInside). What the copy makes is told to the recorder when one is
        given. The copy, or an empty File (the reason in problem when given) when the
        source or the folder is refused or the copy failed. Any thread. */
    static juce::File copyIntoFolder (const juce::File& source, const juce::File& folder,
                                      juce::String* problem = nullptr, WriteRecorder* recorder = nullptr);

    /** The text of "copyImportedSamples" ("1" when there are no settings). Any thread. */
    juce::String getCopySetting() const;

    /** Reasons the last importSampleFile refused files, one "name: reason" each. */
    juce::StringArray lastImportProblems;

    //==============================================================================
    /** Loads up to 2 s of the sample on the pool, resampled to rate (0: as it is, up
        to 20 s), and plays it as the preview; seconds > 0 limits the preview to
        (int) (rate x seconds) samples. Stops the running preview at once. */
    void loadSampleForPreview (orv::SampleDescriptor descriptor, int sampleRate, double seconds);

    /** Plays a sample as a preview, whole (mixed into the output by the audio
        callback); the manager keeps it. Any thread but the audio thread. */
    void startPreview (std::unique_ptr<orv::Sample> sample);
    /** Lets a playing preview fade out over 10 ms from now. Any thread. */
    void fadeOutPreview() noexcept { previewStopCountdown.store (0); }
    /** Stops a playing preview at once. Any thread. */
    void stopPreview() noexcept { previewSample.exchange (nullptr); }

    /** Audio thread: mixes the playing preview into the first two channels of a
        block (a mono preview on both). Skips the block when the preview is being
        changed; never waits. Counts previewSamplesLeft down when it is not negative
        and ends the preview at 0 or at the end of the sample. */
    void mixPreview (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& scratch, double sampleRate) noexcept;

    //==============================================================================
    std::vector<orv::SampleDescriptor> sampleList;
    juce::CriticalSection listLock;

    std::unique_ptr<orv::Sample> currentSample;
    int currentIndex = -1;
    std::atomic<bool> sampleNotFound { false };
    juce::String missingSampleUuid;
    WaveformRange waveformRange;

    // The preview as the audio thread sees it (null when none plays), exchanged
    // under previewLock, which the audio thread only try-enters.
    std::atomic<orv::Sample*> previewSample { nullptr };
    juce::SpinLock previewLock;
    int previewPosition = 0;
    std::atomic<int> previewSamplesLeft { -1 };
    std::atomic<int> previewStopCountdown { -1 };

    AudioAnalyzer analyzer;

    /** The "Pool" thread pool (one thread per core) of the import and preview jobs,
        started on first use: a manager that never runs a job starts no threads. */
    juce::ThreadPool& getPool();
    /** Jobs queued or running in the pool; 0 before it started. */
    int getNumPoolJobs() const;

private:
    friend class SampleImportJob;

    PersistentStore* getStore() const;
    /** Reports, once per manager and table, how many rows a list cut at bound leaves out. */
    void reportCutList (PersistentStore& store, const char* table, int bound, std::atomic<bool>& reported) const;
    juce::File getSamplesFolder() const;
    void relocateSamples();
    void installPreview (std::unique_ptr<orv::Sample> sample);
    void removeFromCurrentPreset (const juce::String& uuid);
    /** Reads, analyses and stores one file of a folder import, recording what it adds
        (pool thread). */
    std::unique_ptr<orv::Sample> importFromFolder (const juce::File& file, const juce::String& tag,
                                                   OperationJournal& record);

    Engine engine;
    std::unique_ptr<orv::Sample> previewOwned;
    juce::CriticalSection poolLock;
    std::unique_ptr<juce::ThreadPool> pool;
    // Tags of folder imports still running: a second drop of the same folder is refused
    // before the first import has added its tag.
    juce::CriticalSection importingLock;
    juce::StringArray importingTags;
    mutable std::atomic<bool> cutListReported { false }, cutTagsReported { false };
    // The list holds every row of the table (read whole, not cut); under listLock.
    bool listHoldsEveryRow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
