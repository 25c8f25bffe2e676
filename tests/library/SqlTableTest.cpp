/*
 * Takes a table through its life: creating it, adding, finding, updating and deleting rows, with
 * awkward texts and bad input on the way. Calls return success or a pointer to a row, and leave
 * details in the table's resultCode and lastError. Reads fill the table's recordSet, which is a
 * snapshot: open loads all rows, findFirst replaces them with its own result, and an insert does
 * not touch them. Tests therefore call open again before they count what is stored.
 */
#include "TemporaryDatabase.h"

#include "library/SqlTable.h"

namespace
{
const SqlField thingColumns[] = {
    { "_ID", SqlField::key, SqlField::integer, -1, SqlField::primaryKey },
    { "name", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    { "level", SqlField::ordinary, SqlField::real, -1, 0 },
    { "flag", SqlField::ordinary, SqlField::boolean, -1, 0 },
    { "note", SqlField::ordinary, SqlField::text, -1, 0 },
    SqlField::endMarker(),
};

// Texts that would break or change a statement if they were ever spliced into it.
const char* const hostileTexts[] = {
    "a'); DROP TABLE things;--",
    "100%_",
    "it's",
    "semi;colon",
    "SELECT * FROM things",
    "\"double\" quotes",
    "",
    "line\nbreak",
    "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xb8",
    "' OR '1'='1",
};

class SqlTableTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so each test can rely on an empty
    // things table.
    void SetUp() override { ASSERT_TRUE (table.create()) << table.lastError; }

    // Leaves _ID and note null, so SQLite picks the key. The level is passed as text, which lets
    // tests hand in something that is not a number.
    bool add (const juce::String& name, const juce::String& level = "0.5")
    {
        SqlRecord record (fields);
        record.setString ("name", name);
        record.setString ("level", level);
        record.setString ("flag", "1");
        return table.addRecord (&record);
    }

    // Declared in the order of need: the table is constructed from the database and the fields
    // above it.
    TemporaryDatabase temporary;
    SqlFieldSet fields { thingColumns };
    SqlTable table { temporary.database, "things", fields };
};
} // namespace

TEST_F (SqlTableTest, ExistsOnlyOnceCreatedWithTheDefinedColumns)
{
    SqlTable missing (temporary.database, "missing", fields);
    EXPECT_FALSE (missing.exists());
    // A table that is not there is an answer, not an error, so the result code stays ok.
    EXPECT_EQ (missing.resultCode, SqlDatabase::resultOk);
    EXPECT_TRUE (table.exists());

    SqlRecordSet schema (temporary.database, fields);
    ASSERT_TRUE (schema.query ("select sql from sqlite_master where name = 'things'"));
    ASSERT_EQ (schema.records.size(), 1u);
    // Cells follow field positions, so the sql text lands in the cell of the _ID field. Reading it
    // by index avoids that misleading name.
    EXPECT_EQ (schema.records[0].values[0].text,
               "CREATE TABLE \"things\" (\"_ID\" INTEGER PRIMARY KEY, \"name\" TEXT NOT NULL, \"level\" REAL, "
               "\"flag\" INTEGER, \"note\" TEXT)");
}

TEST_F (SqlTableTest, StoresHostileTextsAndReadsThemBackUnchanged)
{
    for (auto* text : hostileTexts)
        ASSERT_TRUE (add (juce::String::fromUTF8 (text))) << text << ": " << table.lastError;

    ASSERT_TRUE (table.open()) << table.lastError;
    ASSERT_EQ (table.recordSet.records.size(), std::size (hostileTexts));
    // Comparing by index also checks that open returns these rows in the order they were added.
    for (size_t i = 0; i < std::size (hostileTexts); ++i)
        EXPECT_EQ (table.recordSet.records[i].getValue ("name")->text, juce::String::fromUTF8 (hostileTexts[i]));

    for (auto* text : hostileTexts)
    {
        const auto* found = table.findFirst ("name", juce::String::fromUTF8 (text));
        ASSERT_NE (found, nullptr) << text;
        EXPECT_EQ (found->getValue ("name")->text, juce::String::fromUTF8 (text));
    }

    // "100%_" is not a pattern: it finds nothing but itself.
    EXPECT_EQ (table.findFirst ("name", "100%"), nullptr);

    // Removes one row of ten and leaves nine. Placed directly into the statement, this text would
    // close the quote and drop the table.
    ASSERT_TRUE (table.deleteWhere ("name", juce::String::fromUTF8 (hostileTexts[0])));
    ASSERT_TRUE (table.open());
    EXPECT_EQ (table.recordSet.records.size(), std::size (hostileTexts) - 1);
    EXPECT_TRUE (table.exists());
}

TEST_F (SqlTableTest, NullKeyGetsTheNextRowIdAndUpdateFindsItsRow)
{
    ASSERT_TRUE (add ("first"));
    ASSERT_TRUE (add ("second"));

    auto* second = table.findFirst ("name", "second");
    ASSERT_NE (second, nullptr);
    // A null in an INTEGER PRIMARY KEY column makes SQLite assign the next row id, so the two
    // inserts get 1 and 2.
    EXPECT_EQ (second->getValue ("_ID")->text, "2");

    SqlRecord changed (fields);
    changed.setString ("_ID", "2");
    changed.setString ("name", "renamed");
    changed.setString ("level", "440.125");
    changed.setString ("flag", "0");
    EXPECT_TRUE (table.updateRecord (changed)) << table.lastError;

    // Looks the row up by key, since its name has changed; the row must be the same one, not a new
    // insert.
    auto* renamed = table.findFirst ("_ID", "2");
    ASSERT_NE (renamed, nullptr);
    EXPECT_EQ (renamed->getValue ("name")->text, "renamed");
    EXPECT_EQ (renamed->getValue ("level")->text, "440.125");
    EXPECT_TRUE (renamed->getValue ("note")->isNull);
    // The update must be limited to its key: without that, this row would have been renamed as
    // well.
    ASSERT_NE (table.findFirst ("name", "first"), nullptr);

    // No row id, or a row that is not there: nothing is written and the caller is told.
    changed.getValue ("_ID")->isNull = true;
    EXPECT_FALSE (table.updateRecord (changed));
    changed.setString ("_ID", "99");
    EXPECT_FALSE (table.updateRecord (changed));
    EXPECT_TRUE (table.lastError.isNotEmpty());
}

TEST_F (SqlTableTest, AnUpdateOfSomeColumnsLeavesTheOthersAsStored)
{
    ASSERT_TRUE (add ("kept", "0.25"));
    SqlRecord changed (fields);
    changed.setString ("_ID", "1");
    changed.setString ("flag", "0"); // every other cell null: written, they would be lost

    EXPECT_TRUE (table.updateColumns (changed, { "flag" })) << table.lastError;
    const auto* row = table.findFirst ("_ID", "1");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getValue ("flag")->text, "0");
    EXPECT_EQ (row->getValue ("name")->text, "kept");
    EXPECT_EQ (row->getValue ("level")->text, "0.25");

    // Nothing to write, the key, or a name that is no column: refused, the row unchanged.
    for (const auto& columns : { juce::StringArray(), juce::StringArray { "_ID" }, juce::StringArray { "flag", "x=1, name" } })
    {
        SCOPED_TRACE (columns.joinIntoString (",").toStdString());
        // The stored flag is 0, so a refused update that still wrote something would show up as 1.
        changed.setString ("flag", "1");
        EXPECT_FALSE (table.updateColumns (changed, columns));
        // Checked before the findFirst below, which sets the result code itself.
        EXPECT_EQ (table.resultCode, SqlDatabase::resultMisuse);
        EXPECT_EQ (table.findFirst ("_ID", "1")->getValue ("flag")->text, "0");
    }
}

TEST_F (SqlTableTest, SameRealCellStoresAsANumberOrAsText)
{
    ASSERT_TRUE (table.open() && table.recordSet.records.empty());
    ASSERT_TRUE (add ("n", "440.5"));
    auto* row = table.findFirst ("name", "n");
    ASSERT_NE (row, nullptr);
    // Copies the cell, so it stays usable after later reads replace the rows in the record set.
    const auto level = *row->getValue ("level");
    EXPECT_EQ (level.type, SqlField::real);

    // The copied cell is typed real but goes into note, a TEXT column, and must arrive there as
    // the text 440.5. The level of this record is never set, so it is stored as null.
    SqlRecord copy (fields);
    copy.setString ("name", "copy");
    *copy.getValue ("note") = level;
    ASSERT_TRUE (table.addRecord (&copy));

    SqlRecordSet types (temporary.database, fields);
    ASSERT_TRUE (types.query ("select typeof(level), typeof(note), note from things where name = ?", { SqlValue::of ("copy", SqlField::text) }));
    ASSERT_EQ (types.records.size(), 1u);
    EXPECT_EQ (types.records[0].values[0].text, "null");
    EXPECT_EQ (types.records[0].values[1].text, "text");
    EXPECT_EQ (types.records[0].values[2].text, "440.5");

    // The counterpart: the same value added through the REAL column is stored as a number.
    ASSERT_TRUE (types.query ("select typeof(level) from things where name = 'n'"));
    EXPECT_EQ (types.records[0].values[0].text, "real");
}

TEST_F (SqlTableTest, ReportsFailuresInsteadOfWritingBadRows)
{
    // A null record is refused with false, so callers may pass one without crashing.
    EXPECT_FALSE (table.addRecord (nullptr));

    // A number column given text that is not a number.
    EXPECT_FALSE (add ("bad", ""));
    // An empty text is not taken as 0 or null for a number column; it is a mismatch.
    EXPECT_EQ (table.resultCode, SqlDatabase::resultMismatch);
    EXPECT_FALSE (add ("bad", "1); DROP TABLE things;--"));

    // NOT NULL is enforced and reported.
    SqlRecord nameless (fields);
    EXPECT_FALSE (table.addRecord (&nameless));
    EXPECT_TRUE (table.lastError.isNotEmpty());

    EXPECT_EQ (table.findFirst ("no_such_column", "x"), nullptr);
    // Used as part of the statement, this column name would make the condition true for every row.
    // It has to be refused as an unknown column.
    EXPECT_FALSE (table.deleteWhere ("name = name or 1", "x"));

    // Reads the table afresh to show that none of the refused calls left a row behind.
    ASSERT_TRUE (table.open());
    EXPECT_TRUE (table.recordSet.records.empty());
    EXPECT_TRUE (table.exists());
}

TEST_F (SqlTableTest, FindWithoutMatchLeavesNoRowsAndDeleteAllEmptiesTheTable)
{
    ASSERT_TRUE (add ("a"));
    ASSERT_TRUE (add ("b"));
    ASSERT_TRUE (table.open());
    EXPECT_EQ (table.recordSet.records.size(), 2u);

    // No match gives a null pointer with an ok result code, so a caller can tell it from a failed
    // search by looking at resultCode.
    EXPECT_EQ (table.findFirst ("name", "c"), nullptr);
    EXPECT_TRUE (table.recordSet.records.empty());
    EXPECT_EQ (table.resultCode, SqlDatabase::resultOk);

    // Needed again because the search above emptied the record set. After the next insert the
    // table holds three rows while the snapshot keeps two.
    ASSERT_TRUE (table.open());
    ASSERT_TRUE (add ("c"));
    EXPECT_EQ (table.recordSet.records.size(), 2u) << "an insert leaves the rows read by open";

    ASSERT_TRUE (table.deleteAll());
    ASSERT_TRUE (table.open());
    EXPECT_TRUE (table.recordSet.records.empty());
}

TEST_F (SqlTableTest, RefusesTableNamesThatAreNotPlainIdentifiers)
{
    // A table name cannot be bound as a value, so create and open must refuse one that is not a
    // plain identifier before it becomes part of a statement.
    SqlTable bad (temporary.database, "things; drop table things", fields);
    EXPECT_FALSE (bad.create());
    EXPECT_FALSE (bad.open());
    EXPECT_FALSE (bad.exists());
    EXPECT_EQ (bad.resultCode, SqlDatabase::resultOk) << "exists binds the name and simply finds no such table";
    EXPECT_TRUE (table.exists());
}
