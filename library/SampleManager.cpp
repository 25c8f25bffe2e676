#include "SampleManager.h"

#include "shared/files/GuardedXmlReader.h"
#include "OperationJournal.h"
#include "PersistentStore.h"
#include "Preset.h"
#include "PresetManager.h"
#include "SampleImportJob.h"
#include "shared/files/SafePaths.h"
#include "SampleLoadJob.h"
#include "SqlRecordSet.h"
#include "SqlTable.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/SampleManager.h"
#include "shared/identifiers/SettingsIDs.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace
{
/** Neighbouring rows of the list mostly have the same tag, source and note: the row
    takes the texts of the one before it, so that they are held once. */
void shareRepeatedTexts (const orv::SampleDescriptor& previous, orv::SampleDescriptor& row)
{
    for (auto member : { &orv::SampleDescriptor::primaryTag, &orv::SampleDescriptor::source,
                         &orv::SampleDescriptor::midiNote, &orv::SampleDescriptor::type })
        if (row.*member == previous.*member)
            row.*member = previous.*member;
}

/** The columns a list keeps no longer than a name: the name and primary tag it shows,
    and the tags text it shows nowhere. Cut inside the database, so that a sort holds no
    more of them either. */
const juce::StringArray& nameLengthColumns()
{
    static const juce::StringArray columns { "name", "primaryTag", "tags" };
    return columns;
}

/** A row as the lists keep it: as read, with the tags text cut like a name. */
orv::SampleDescriptor listedForm (orv::SampleDescriptor row)
{
    row.tags = SafePaths::limitName (row.tags);
    return row;
}

/** The columns of the samples table whose value in the edit differs from both readings
    of the stored row (as a whole row is read, and as the lists keep it): only those are
    the user's changes. A cell that a reading cut compares equal to its cut text, so it is
    never written back from what was kept of it. */
juce::StringArray changedColumns (const SqlFieldSet& fields, const orv::SampleDescriptor& edited,
                                  const orv::SampleDescriptor& stored)
{
    SqlRecord wanted (fields), whole (fields), listed (fields);
    PersistentStore::sampleToRecord (&wanted, edited);
    PersistentStore::sampleToRecord (&whole, stored);
    PersistentStore::sampleToRecord (&listed, listedForm (stored));

    const auto same = [] (const SqlValue& a, const SqlValue& b) { return a.isNull == b.isNull && a.text == b.text; };
    juce::StringArray columns;
    for (size_t i = 0; i < fields.fields.size(); ++i)
        if (fields.fields[i].use != SqlField::key && ! same (wanted.values[i], whole.values[i])
            && ! same (wanted.values[i], listed.values[i]))
            columns.add (fields.fields[i].name);

    return columns;
}

/** Why a file read for import is refused, or empty when all the audio it declares is there. */
juce::String importProblem (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader != nullptr && orv::SampleManager::lengthTheFileCanHold (*reader, file) < reader->lengthInSamples)
        return "the file is cut short (its header declares more audio than it holds)";

    return {};
}
} // namespace

SampleManager::SampleManager (int maxListedRows)
    : listBound (juce::jmax (1, maxListedRows)), tagBound (juce::jmin (listBound, maxListedTags))
{
    loadSampleList (orv::MessageBroadcaster::postedAndDirect);
    relocateSamples();
}

SampleManager::~SampleManager()
{
    // The jobs use the manager's members: none may run past this point.
    if (pool != nullptr)
        pool->removeAllJobs (true, -1);
    pool.reset();
    previewSample.store (nullptr);
}

juce::ThreadPool& SampleManager::getPool()
{
    const juce::ScopedLock lock (poolLock);
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool>();
    return *pool;
}

int SampleManager::getNumPoolJobs() const
{
    const juce::ScopedLock lock (poolLock);
    return pool != nullptr ? pool->getNumJobs() : 0;
}

PersistentStore* SampleManager::getStore() const
{
    // Null only while the store itself is being built.
    return PersistentStore::getInstance();
}

juce::File SampleManager::getSamplesFolder() const
{
    auto* files = FileManager::getInstance();
    return files != nullptr ? files->samplesFolder : juce::File();
}

//==============================================================================
void SampleManager::loadSampleList (int deliveryMode)
{
    std::vector<orv::SampleDescriptor> list;
    bool whole = false;

    if (auto* store = getStore(); store != nullptr && store->database.isOpen())
    {
        const auto fields = PersistentStore::createSamplesFieldSet();
        SqlRecordSet rows (store->database, *fields);
        bool cut = false;

        // Each row becomes its descriptor as it arrives; one row past the bound tells
        // that the list is cut, and the sort keeps no more than that many.
        const auto read = rows.queryEach ("SELECT " + rows.selectList (nameLengthColumns(), SafePaths::maxNameLength)
                                              + " FROM samples ORDER BY primaryTag, name LIMIT ?",
                                          { SqlValue::of (juce::String (listBound + 1), SqlField::integer) },
                                          [&] (const SqlRecord& row)
                                          {
                                              if ((int) list.size() >= listBound)
                                              {
                                                  cut = true;
                                                  return;
                                              }

                                              auto descriptor = listedForm (PersistentStore::sampleFromRecord (&row));
                                              if (! list.empty())
                                                  shareRepeatedTexts (list.back(), descriptor);
                                              list.push_back (std::move (descriptor));
                                          });
        if (! read)
            list.clear();
        else if (cut)
            reportCutList (*store, "samples", listBound, cutListReported);
        whole = read && ! cut;
    }

    {
        // Swapped in one step: a reader sees the old list or the new one, never an empty one.
        const juce::ScopedLock lock (listLock);
        sampleList.swap (list);
        listHoldsEveryRow = whole;
    }

    sendMessage (new orv::Message (MessageId::sampleListLoaded), deliveryMode);
}

void SampleManager::reportCutList (PersistentStore& store, const char* table, int bound, std::atomic<bool>& reported) const
{
    if (reported.exchange (true))
        return;

    juce::int64 total = 0;
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlRecordSet count (store.database, *fields);
    const bool counted = count.query ("SELECT count(*) FROM " + juce::String (table)) && ! count.records.empty()
                         && ! count.records.front().values.empty()
                         && count.records.front().values.front().parseInt64 (total) && total > bound;
    const juce::String listed (bound);

    const auto leftOut = total - bound;
    GuardedXmlReader::report ("the sample database holds " + (counted ? juce::String (total) : "more than " + listed)
                                  + " " + table,
                              "only the first " + listed + " are listed, "
                                  + (! counted ? juce::String ("the others are left out") : GuardedXmlReader::leftOut (leftOut))
                                  + " (no sample library holds that many); the file is left as it is");
}

orv::SampleDescriptor SampleManager::getSample (int index) const
{
    const juce::ScopedLock lock (listLock);
    if (juce::isPositiveAndBelow (index, (int) sampleList.size()))
        return sampleList[(size_t) index];
    return {};
}

int SampleManager::getNumSamples() const
{
    const juce::ScopedLock lock (listLock);
    return (int) sampleList.size();
}

int SampleManager::getIndexForUuid (const juce::String& uuid) const
{
    const juce::ScopedLock lock (listLock);
    for (size_t i = 0; i < sampleList.size(); ++i)
        if (sampleList[i].uuid == uuid)
            return (int) i;
    return -1;
}

juce::File SampleManager::getSampleFile (const orv::SampleDescriptor& descriptor) const
{
    if (descriptor.original_path.isNotEmpty())
        return juce::File::isAbsolutePath (descriptor.original_path) ? juce::File (descriptor.original_path) : juce::File();

    const auto samples = getSamplesFolder();
    const auto relative = descriptor.local_path.trimCharactersAtStart ("/\\");
    if (samples == juce::File() || relative.isEmpty())
        return {};

    // Resolved as a path below "Samples" ("..", if any, taken into account): whatever
    // leads elsewhere names no library file.
    const auto file = samples.getChildFile (relative);
    return file.isAChildOf (samples) ? file : juce::File();
}

bool SampleManager::updateSample (const orv::SampleDescriptor& descriptor)
{
    bool updated = false;

    // An empty uuid names no sample (rows without one would all match).
    if (auto* store = getStore(); store != nullptr && store->database.isOpen() && descriptor.uuid.isNotEmpty())
    {
        const auto fields = PersistentStore::createSamplesFieldSet();
        SqlTable table (store->database, "samples", *fields);
        SqlRecord record (table.recordSet.fields);
        PersistentStore::sampleToRecord (&record, descriptor);

        const auto* keyField = table.recordSet.fields.getKeyField();
        if (const auto* row = table.findFirst ("uuid", descriptor.uuid); row != nullptr && keyField != nullptr)
        {
            // Only what the edit changed is written: every other cell keeps what the
            // database holds, whole, though the descriptor may hold it cut.
            const auto columns = changedColumns (table.recordSet.fields, descriptor, PersistentStore::sampleFromRecord (row));
            juce::int64 rowId = 0;
            if (const auto* key = row->getValue (keyField->name); key == nullptr || ! key->parseInt64 (rowId))
                rowId = 0;
            record.setString (keyField->name, juce::String (rowId));
            updated = columns.isEmpty() || table.updateColumns (record, columns);
        }
    }

    loadSampleList (orv::MessageBroadcaster::postedAndDirect);
    return updated;
}

juce::Result SampleManager::deleteSample (const orv::SampleDescriptor& descriptor, bool deleteFile)
{
    // An empty uuid names no sample: "uuid = ''" would remove every row without one.
    if (descriptor.uuid.isEmpty())
        return juce::Result::fail ("The sample has no uuid; nothing was deleted");

    auto result = juce::Result::ok();

    if (deleteFile)
    {
        const auto file = getSampleFile (descriptor);
        const auto samples = getSamplesFolder();
        const auto name = descriptor.name.quoted();

        // Only the library's own copies go; a user's original file (even one that lies
        // inside "Samples"), a file reached through a link, or a folder never does.
        if (file == juce::File() || samples == juce::File() || descriptor.original_path.isNotEmpty()
            || ! SafePaths::isInside (file, samples))
            result = juce::Result::fail ("The file of " + name + " is not in the sample library and was kept");
        else if (file.isDirectory())
            result = juce::Result::fail ("The file of " + name + " is a folder and was kept");
        else if (file.existsAsFile() && ! file.deleteFile())
            result = juce::Result::fail ("The file of " + name + " could not be deleted");
    }

    if (auto* store = getStore(); store != nullptr && store->database.isOpen())
    {
        const auto fields = PersistentStore::createSamplesFieldSet();
        SqlTable table (store->database, "samples", *fields);
        if (! table.deleteWhere ("uuid", descriptor.uuid) && result.wasOk())
            result = juce::Result::fail ("The sample could not be removed from the database: " + table.lastError);
    }

    sampleNotFound = false;
    loadSampleList (orv::MessageBroadcaster::postedAndDirect);
    removeFromCurrentPreset (descriptor.uuid);
    return result;
}

void SampleManager::removeFromCurrentPreset (const juce::String& uuid)
{
    auto* presets = engine.presets;
    if (presets == nullptr || presets->currentPack == nullptr)
        return;

    const auto preset = presets->getCurrentPreset();
    if (preset == nullptr)
        return;

    const auto sampleOf = [] (const juce::ValueTree& tree)
    { return tree.getChildWithName ("SYNTH").getChildWithName ("Sample"); };

    {
        // Only a reference to the deleted sample goes; another sample's stays.
        const juce::ScopedLock lock (preset->stateLock);
        auto sample = sampleOf (preset->state);
        if (! sample.isValid() || sample["uuid"].toString() != uuid)
            return;
        sample.getParent().removeChild (sample, nullptr);
    }

    // Written back only to the preset's own file in the library; no file is created.
    // After a restored state the tree may name a sample the file does not: the file
    // is rewritten only when it names the deleted sample too, so that it never loses
    // its own.
    auto* files = FileManager::getInstance();
    const auto file = preset->presetFile;
    if (files == nullptr || ! file.existsAsFile() || ! SafePaths::isInside (file, files->presetsFolder)
        || sampleOf (Preset::readTree (file))["uuid"].toString() != uuid)
        return;

    preset->saveToFile (file);

    presets->scanPresetFolder();
    presets->updateFilteredList();
    presets->updateCurrentPack();
    presets->updateCurrentFilteredPack();
    presets->sendActionMessage ("PresetManager::updateFilteredList");
    presets->sendMessage (new orv::Message (MessageId::presetListChanged), orv::MessageBroadcaster::direct);
}

juce::StringArray SampleManager::getTagNames() const
{
    juce::StringArray names;
    auto* store = getStore();
    if (store == nullptr || ! store->database.isOpen())
        return names;

    const auto fields = PersistentStore::createTagsFieldSet();
    SqlRecordSet rows (store->database, *fields);
    bool cut = false;
    const auto read = rows.queryEach ("SELECT " + rows.selectList ({ "name" }, SafePaths::maxNameLength)
                                          + " FROM tags ORDER BY name LIMIT ?",
                                      { SqlValue::of (juce::String (tagBound + 1), SqlField::integer) },
                                      [&] (const SqlRecord& row)
                                      {
                                          if (names.size() >= tagBound)
                                              cut = true;
                                          else if (const auto* name = row.getValue ("name"))
                                              names.add (SafePaths::limitName (name->text));
                                      });
    if (! read)
        names.clear();
    else if (cut)
        reportCutList (*store, "tags", tagBound, cutTagsReported);

    return names;
}

std::vector<orv::SampleDescriptor> SampleManager::getRecentSamples() const
{
    auto* store = getStore();
    return store != nullptr ? store->getRecentSamples() : std::vector<orv::SampleDescriptor>();
}

std::vector<orv::SampleDescriptor> SampleManager::getFavouriteSamples (int most) const
{
    most = most > 0 ? juce::jmin (most, listBound) : listBound;
    std::vector<orv::SampleDescriptor> favourites;
    bool fromList = false;
    {
        // A list of every row holds every favourite: they are its rows, in the order of
        // the table (their row ids), and share its texts instead of reading it again.
        const juce::ScopedLock lock (listLock);
        fromList = listHoldsEveryRow;
        if (fromList)
            for (const auto& row : sampleList)
                if (row.is_favorite)
                    favourites.push_back (row);
    }
    if (fromList)
    {
        std::stable_sort (favourites.begin(), favourites.end(),
                          [] (const orv::SampleDescriptor& a, const orv::SampleDescriptor& b) { return a.id < b.id; });
        if ((int) favourites.size() > most)
            favourites.resize ((size_t) most);
        return favourites;
    }

    auto* store = getStore();
    if (store == nullptr || ! store->database.isOpen())
        return favourites;

    // Favourites are rows of the list: more of them than it holds means the list was
    // cut, which is reported already.
    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlRecordSet rows (store->database, *fields);
    if (! rows.queryEach ("SELECT " + rows.selectList (nameLengthColumns(), SafePaths::maxNameLength)
                              + " FROM samples WHERE is_favorite = 1 LIMIT ?",
                          { SqlValue::of (juce::String (most), SqlField::integer) },
                          [&] (const SqlRecord& row)
                          { favourites.push_back (listedForm (PersistentStore::sampleFromRecord (&row))); }))
        favourites.clear();

    return favourites;
}

bool SampleManager::addRecentSample (const orv::SampleDescriptor& descriptor)
{
    auto* store = getStore();
    return store != nullptr && store->addRecentSample (descriptor);
}

void SampleManager::relocateSamples()
{
    const auto samples = getSamplesFolder();
    if (samples == juce::File())
        return;

    std::vector<orv::SampleDescriptor> list;
    {
        const juce::ScopedLock lock (listLock);
        list = sampleList;
    }

    for (auto& descriptor : list)
    {
        // A local path that is still a full path: copy the file into the library. A
        // library path ("/tag/name") is rarely a file at the root, so this test comes
        // first: one look at the disk for most rows.
        const auto& path = descriptor.local_path;
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
            continue;

        const auto file = getSampleFile (descriptor);
        if (file != juce::File() && file.exists())
            continue;

        auto tag = makeTagName (descriptor.primaryTag);
        if (tag.isEmpty())
            tag = "Imported";

        juce::String problem;
        const auto copy = copyIntoFolder (juce::File (path), samples.getChildFile (tag), &problem);
        if (copy == juce::File())
        {
            // The row keeps naming the file where it lies.
            GuardedXmlReader::report ("did not copy " + path + " into the sample library", problem);
            continue;
        }

        descriptor.local_path = "/" + tag + "/" + copy.getFileName();
        updateSample (descriptor);
    }
}

//==============================================================================
std::unique_ptr<orv::Sample> SampleManager::readSampleFile (const juce::File& file, juce::String* problem)
{
    auto refuse = [problem] (const juce::String& why) -> std::unique_ptr<orv::Sample>
    {
        if (problem != nullptr)
            *problem = why;
        return nullptr;
    };

    if (file == juce::File() || ! file.existsAsFile())
        return refuse ("no such file");
    if (! SafePaths::isRegularFile (file))
        return refuse ("not a regular file");
    if (file.getSize() == 0)
        return refuse ("the file is empty");

    // A reader of its own: this may run on several threads at once.
    orv::SampleManager fileReader;
    auto sample = fileReader.readSampleFile (file.getFullPathName());
    if (sample == nullptr)
        return refuse ("not a readable audio file (unknown format, damaged, or too large)");
    if (sample->audio == nullptr || sample->length <= 0 || sample->audio->getNumChannels() <= 0)
        return refuse ("no audio in the file (empty, or a damaged header)");

    sample->descriptor.name = file.getFileName();
    return sample;
}

std::unique_ptr<orv::Sample> SampleManager::createSampleAt (int index)
{
    orv::SampleDescriptor descriptor;
    {
        const juce::ScopedLock lock (listLock);
        if (! juce::isPositiveAndBelow (index, (int) sampleList.size()))
            return nullptr;
        descriptor = sampleList[(size_t) index];
    }

    const auto file = getSampleFile (descriptor);
    if (file == juce::File() || ! file.existsAsFile())
    {
        missingSampleUuid = descriptor.uuid;
        sampleNotFound = true;
        return nullptr;
    }

    // A file that cannot be played is shown as missing too: the user can relink it.
    juce::String problem;
    auto sample = readSampleFile (file, &problem);
    if (sample == nullptr)
    {
        GuardedXmlReader::report ("cannot play the sample " + file.getFullPathName(), problem);
        missingSampleUuid = descriptor.uuid;
        sampleNotFound = true;
        return nullptr;
    }

    sample->descriptor = descriptor;
    sample->setRootNote (descriptor.midiNote.getIntValue());
    orv::Sample::findZeroCrossings (*sample);
    return sample;
}

void SampleManager::makeCurrent (std::unique_ptr<orv::Sample> sample, int index)
{
    currentSample = std::move (sample);
    currentIndex = index;
    sampleNotFound = false;
    missingSampleUuid.clear();
}

//==============================================================================
juce::String SampleManager::getCopySetting() const
{
    if (engine.settings == nullptr)
        return "1";

    const juce::ScopedLock lock (engine.settings->stateLock);
    return engine.settings->state.getProperty (SettingsIDs::copyImportedSamples, "1").toString();
}

juce::String SampleManager::makeTagName (const juce::String& folderName)
{
    auto tag = folderName.removeCharacters (" ");
    for (const auto c : juce::String ("-()[]{}!?#$%^&*+=|\\/`~@'\",.;:<>"))
        tag = tag.replaceCharacter (c, '_');
    return tag;
}

juce::File SampleManager::copyIntoFolder (const juce::File& source, const juce::File& folder, juce::String* problem,
                                          WriteRecorder* recorder)
{
    juce::String why;
    const auto fail = [&] (const juce::String& reason)
    {
        if (problem != nullptr)
            *problem = reason;
        return juce::File();
    };

    // Only a regular file of bounded size: a device or a pipe would never end.
    if (! SafePaths::isRegularFile (source))
        return fail (source.exists() ? "not a regular file" : "missing");
    if (source.getSize() > SafePaths::maxCopyBytes)
        return fail ("larger than " + juce::String (SafePaths::maxCopyBytes / (1024 * 1024)) + " MB");

    // Only into the library, never through a symbolic link: a tag folder that is a
    // link would put the copy (and the folders made for it) elsewhere.
    auto* files = FileManager::getInstance();
    const auto library = files != nullptr ? files->samplesFolder : juce::File();
    const auto outsideLibrary = [&] { return fail (folder.getFullPathName() + " is not a folder of the sample library"); };
    if (! SafePaths::isInside (folder, library))
        return outsideLibrary();

    // Choosing a free name and copying are one step for every thread of the process.
    static juce::CriticalSection copyLock;
    const juce::ScopedLock lock (copyLock);

    const auto madeFolder = [&]
    {
        return recorder != nullptr ? WriteRecorder::createFolder (recorder, folder)
                                   : FileManager::createFolder (folder);
    };
    if (! folder.isDirectory() && ! madeFolder())
        return fail ("the folder " + folder.getFullPathName() + " cannot be made");

    // A name another process takes meanwhile is never replaced: the copy is made new,
    // under the next free name.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto target = folder.getChildFile (source.getFileName());
        if (target.exists() || target.isSymbolicLink())
            target = folder.getNonexistentChildFile (source.getFileNameWithoutExtension(), source.getFileExtension(),
                                                     false);

        if (! target.isAChildOf (folder))
            return fail ("no usable name in " + folder.getFullPathName());
        if (! SafePaths::isInside (target, library))
            return outsideLibrary();
        if (SafePaths::copyRegularFile (source, target, SafePaths::maxCopyBytes, why,
                                        CompleteFileWriter::Mode::createNew, recorder))
            return target;
        if (! target.exists())
            break; // not a name taken meanwhile: the copy itself failed
    }

    return fail (why); // nothing of a failed copy is left
}

juce::Array<orv::Sample*> SampleManager::importSampleFile (const juce::StringArray& paths)
{
    juce::Array<orv::Sample*> result;
    lastImportProblems.clear();
    const auto samplesFolder = getSamplesFolder();

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto& path = paths[i];
        const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        if (file.isDirectory())
            continue;

        auto refuse = [&] (const juce::String& why)
        {
            GuardedXmlReader::report ("did not import " + path, why);
            lastImportProblems.add (file.getFileName() + ": " + why);
            result.add (nullptr);
        };

        juce::String problem;
        auto sample = readSampleFile (file, &problem);
        if (sample != nullptr)
            problem = importProblem (file);
        if (problem.isNotEmpty())
        {
            refuse (problem);
            continue;
        }

        analyzer.analyze (*sample);
        orv::Sample::findZeroCrossings (*sample);

        auto& descriptor = sample->descriptor;
        const auto tag = descriptor.primaryTag;
        auto localName = file.getFileName();
        juce::File copy;

        // A copy and its row are recorded while they are made, so that a start after a
        // kill takes back what this file's import left; a row alone needs no record.
        std::optional<OperationJournal> record;
        if (getCopySetting() != "0")
        {
            record.emplace();
            if (! record->isValid())
            {
                refuse ("cannot record the import under way: " + record->getProblem());
                continue;
            }

            juce::String why;
            if (samplesFolder != juce::File())
                copy = copyIntoFolder (file, samplesFolder.getChildFile (tag), &why, &*record);
            if (copy == juce::File())
            {
                refuse ("could not be copied into the sample library"
                        + (why.isNotEmpty() ? " (" + why + ")" : juce::String()));
                continue;
            }
            localName = copy.getFileName();
        }
        else
        {
            descriptor.original_path = file.getFullPathName();
        }

        descriptor.local_path = "/" + tag + "/" + localName;

        if (record.has_value() && ! record->recordSample (descriptor))
        {
            copy.deleteFile();
            refuse ("cannot record the import under way: " + record->getProblem());
            continue;
        }

        auto* store = getStore();
        if (store == nullptr || ! store->addSample (descriptor))
        {
            copy.deleteFile();
            refuse ("could not be stored in the sample database");
            continue;
        }
        record.reset(); // the file's import is complete

        loadSampleList (orv::MessageBroadcaster::postedToBoth);

        auto* loaded = sample.get();
        if (i == 0)
        {
            if (engine.synth != nullptr)
                engine.synth->setSample (loaded, false);
            currentIndex = getIndexForUuid (descriptor.uuid);
            currentSample = std::move (sample);
            sampleNotFound = false;
            missingSampleUuid.clear();
        }
        else
        {
            sample.release(); // the caller's
        }

        result.add (loaded);
    }

    return result;
}

void SampleManager::importDirOfSamples (const juce::File& folder)
{
    if (! folder.isDirectory() || folder.getNumberOfChildFiles (juce::File::findFiles, "*") == 0)
        return;

    // Extensions in any letter case, as the same file imported alone is taken.
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (entry.getFile().hasFileExtension ("wav;aif;aiff;wave"))
            files.add (entry.getFile());
    const auto tag = makeTagName (folder.getFileName());
    auto* store = getStore();
    if (tag.isEmpty() || store == nullptr || store->tagExists (tag))
        return;

    // A folder without audio files leaves no trace in the library.
    if (files.isEmpty())
        return;

    {
        // Reserved until the import's last job has added the tag.
        const juce::ScopedLock lock (importingLock);
        if (importingTags.contains (tag))
            return;
        importingTags.add (tag);
    }

    // What the jobs add is recorded until the last one has added the tag, so that a
    // start after a kill takes back the whole import.
    auto record = std::make_shared<OperationJournal>();
    if (! record->isValid())
    {
        GuardedXmlReader::report ("did not import " + folder.getFullPathName(),
                                  "cannot record the import under way: " + record->getProblem());
        const juce::ScopedLock lock (importingLock);
        importingTags.removeString (tag);
        return;
    }

    if (const auto samplesFolder = getSamplesFolder(); getCopySetting() == "1" && samplesFolder != juce::File())
        if (const auto tagFolder = samplesFolder.getChildFile ("Imported").getChildFile (tag);
            SafePaths::isInside (tagFolder, samplesFolder))
            if (! WriteRecorder::createFolder (record.get(), tagFolder))
                FileManager::createFolder (tagFolder); // reports why it cannot be made

    // The import's own count of jobs still to finish: the last one adds the tag and
    // reloads the list, whatever else the pool runs.
    auto outstanding = std::make_shared<std::atomic<int>> (files.size());
    for (const auto& file : files)
    {
        getPool().addJob (new SampleImportJob (*this, tag, file, record,
                                          [this, tag, outstanding, record] (std::unique_ptr<orv::Sample> sample)
                                          {
                                              sample.reset(); // the audio is not kept
                                              if (outstanding->fetch_sub (1) != 1)
                                                  return;
                                              if (auto* tagStore = getStore())
                                              {
                                                  if (! tagStore->tagExists (tag))
                                                      record->recordTag (tag);
                                                  tagStore->ensureTag (tag);
                                              }
                                              {
                                                  const juce::ScopedLock lock (importingLock);
                                                  importingTags.removeString (tag);
                                              }
                                              loadSampleList (orv::MessageBroadcaster::postedToBoth);
                                          }),
                     true);
    }
}

std::unique_ptr<orv::Sample> SampleManager::importFromFolder (const juce::File& file, const juce::String& tag,
                                                             OperationJournal& record)
{
    juce::String problem;
    const auto skip = [&] (const juce::String& why)
    {
        GuardedXmlReader::report ("skipped " + file.getFullPathName(), why);
        return nullptr;
    };

    auto sample = readSampleFile (file, &problem);
    if (sample != nullptr)
        problem = importProblem (file);
    if (problem.isNotEmpty())
        return skip (problem);

    analyzer.analyze (*sample);

    auto& descriptor = sample->descriptor;
    descriptor.primaryTag = tag;

    if (getCopySetting() == "1")
    {
        const auto samplesFolder = getSamplesFolder();
        if (samplesFolder == juce::File())
            return nullptr;
        const auto copy =
            copyIntoFolder (file, samplesFolder.getChildFile ("Imported").getChildFile (tag), &problem, &record);
        if (copy == juce::File())
            return skip ("not copied into the sample library (" + problem + ")");
        descriptor.local_path = "/Imported/" + tag + "/" + copy.getFileName();
    }
    else
    {
        descriptor.original_path = file.getFullPathName();
        descriptor.local_path = file.getFullPathName();
    }

    if (! record.recordSample (descriptor))
        return skip ("cannot record the import under way: " + record.getProblem());

    auto* store = getStore();
    if (store == nullptr || ! store->addSample (descriptor))
        return nullptr;

    return sample;
}

//==============================================================================
void SampleManager::loadSampleForPreview (orv::SampleDescriptor descriptor, int sampleRate, double seconds)
{
    previewSample.store (nullptr); // the running preview stops at once

    const double limit = (double) sampleRate * seconds;
    previewSamplesLeft.store (seconds > 0.0 ? (int) juce::jlimit (0.0, (double) INT_MAX, limit) : -1);

    getPool().addJob (new SampleLoadJob (juce::jmax (0, sampleRate), 0, getSampleFile (descriptor),
                                    [this] (std::unique_ptr<orv::Sample> sample, int)
                                    { installPreview (std::move (sample)); }),
                 true);
}

void SampleManager::startPreview (std::unique_ptr<orv::Sample> sample)
{
    previewSamplesLeft.store (-1);
    installPreview (std::move (sample));
}

void SampleManager::installPreview (std::unique_ptr<orv::Sample> sample)
{
    std::unique_ptr<orv::Sample> previous;
    {
        // The audio thread holds the lock only for the length of one mix.
        const juce::SpinLock::ScopedLockType lock (previewLock);
        previewSample.store (nullptr);
        previous = std::move (previewOwned);
        previewOwned = std::move (sample);
        previewPosition = 0;
        previewStopCountdown.store (-1);
        previewSample.store (previewOwned.get());
    }
    // The old preview is freed outside the lock.
}

void SampleManager::mixPreview (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& scratch,
                                double sampleRate) noexcept
{
    if (! previewLock.tryEnter())
        return; // being changed: skipped for this block, never waited for

    auto* sample = previewSample.load();
    const int total = output.getNumSamples();
    const int chunk = scratch.getNumChannels() >= 2 ? scratch.getNumSamples() : 0; // both sides are built there
    const int fadeLength = (int) (0.01 * sampleRate) < 2 ? 1 : (int) (0.01 * sampleRate);
    bool ended = sample == nullptr;

    // In pieces of the scratch size, so a host block longer than prepared still plays whole.
    for (int start = 0; ! ended && chunk > 0 && start < total; start += chunk)
    {
        const int n = juce::jmin (chunk, total - start);
        scratch.clear (0, n);
        ended = true;
        if (sample->audio != nullptr && sample->audio->getNumChannels() > 0 && sample->length > 0)
        {
            const auto& audio = *sample->audio;
            const int playable = juce::jmin (sample->length, audio.getNumSamples());
            int m = juce::jlimit (0, n, playable - previewPosition);
            const int left = previewSamplesLeft.load();
            if (left >= 0)
                m = juce::jmin (m, left);

            for (int ch = 0; ch < 2; ++ch)
                scratch.addFrom (ch, 0, audio, juce::jmin (ch, audio.getNumChannels() - 1), previewPosition, m);
            previewPosition += m;
            ended = previewPosition >= playable;

            if (left >= 0)
            {
                previewSamplesLeft.store (left - m);
                ended = ended || left - m <= 0;
            }
        }

        if (const int c = previewStopCountdown.load(); c >= 0)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                float* data = scratch.getWritePointer (ch);
                for (int i = 0; i < n; ++i)
                    data[i] *= juce::jlimit (0.0f, 1.0f, (float) (c - i) / (float) fadeLength);
            }
            previewStopCountdown.store (juce::jmax (c - n, 0));
            ended = ended || n >= c;
        }

        for (int ch = 0; ch < juce::jmin (2, output.getNumChannels()); ++ch)
            output.addFrom (ch, start, scratch, ch, 0, n);
    }

    if (ended && sample != nullptr)
        previewSample.store (nullptr);

    previewLock.exit();
}
