#pragma once

#include "engine/processor/FileManager.h"
#include "library/PersistentStore.h"


/** A sample library at a bound, written into the benchmark's data folder: `rows` samples
    named "Sample 000001" ..., all favourites, spread over `tags` tags ("T000001" ...;
    0: each sample under a tag of its own, as a folder import per sample makes them),
    with tagsBytes of text in each row's "tags" and, when withFiles, an (empty) file for
    each, which is all the menus look at. Extra tags and recent uses can be added.
    Everything goes again at the end.

    Message thread.
*/
class BoundSampleLibrary
{
public:
    BoundSampleLibrary (int rows, bool withFiles, int tagsBytes = 0, int tags = 0)
    {
        clear();
        tags = tags > 0 ? tags : rows;
        run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
             "INSERT INTO samples (local_path, hash, uuid, midiNote, name, tags, primaryTag, source, is_favorite) "
             "SELECT printf('/T%06d/%06d.wav', 1 + (x - 1) % ?, x), '', 'u' || x, '36', printf('Sample %06d', x), "
             "printf('%.*c', ?, 't'), printf('T%06d', 1 + (x - 1) % ?), 'user', 1 FROM n",
             { rows, tags, tagsBytes, tags });
        run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
             "INSERT INTO tags (name) SELECT printf('T%06d', x) FROM n",
             { tags });

        if (withFiles)
        {
            for (int i = 1; i <= rows; ++i)
            {
                const auto folder = samplesFolder().getChildFile ("T" + juce::String (1 + (i - 1) % tags).paddedLeft ('0', 6));
                folder.createDirectory();
                folder.getChildFile (juce::String (i).paddedLeft ('0', 6) + ".wav").create();
            }
        }
    }

    ~BoundSampleLibrary()
    {
        clear();
        for (const auto& folder : samplesFolder().findChildFiles (juce::File::findDirectories, false, "T*"))
            folder.deleteRecursively();
    }

    /** Tags besides those of the samples, named "X0000001" ... */
    void addTags (int count)
    {
        run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
             "INSERT INTO tags (name) SELECT printf('X%07d', x) FROM n",
             { count });
    }

    /** Uses of the samples, one a second, oldest first. */
    void addRecentUses (int count, int samples)
    {
        run ("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
             "INSERT INTO recent_samples (uuid, name, primaryTag, midiNote, lastUsed) "
             "SELECT 'u' || (1 + x % ?), printf('Sample %06d', 1 + x % ?), printf('T%06d', 1 + x % ?), '36', "
             "1700000000 + x FROM n",
             { count, samples, samples, samples });
    }

private:
    static juce::File samplesFolder() { return FileManager::getInstance()->samplesFolder; }

    static void run (const juce::String& sql, std::initializer_list<int> numbers)
    {
        std::vector<SqlValue> parameters;
        for (auto number : numbers)
            parameters.push_back (SqlValue::of (juce::String (number), SqlField::integer));
        PersistentStore::getInstance()->database.run (sql, parameters, {});
    }

    static void clear()
    {
        run ("DELETE FROM samples", {});
        run ("DELETE FROM recent_samples", {});
        run ("DELETE FROM tags WHERE name <> 'Imported'", {});
    }
};
