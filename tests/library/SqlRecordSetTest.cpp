/*
 * Checks how query results become records. Each query replaces the previous rows, and each cell
 * takes its type from the field at the same position, whatever the statement calls its columns.
 * The same record type, built from a field set alone, serves for writing.
 */
#include "TemporaryDatabase.h"

#include "library/SqlRecordSet.h"

namespace
{
const SqlField twoColumns[] = {
    { "_ID", SqlField::key, SqlField::integer, -1, SqlField::primaryKey },
    { "lastUsed", SqlField::ordinary, SqlField::time, -1, 0 },
    SqlField::endMarker(),
};

class SqlRecordSetTest : public ::testing::Test
{
protected:
    // The order of these members matters: set is constructed from the database and the fields, so
    // both must be initialised before it.
    TemporaryDatabase temporary;
    SqlFieldSet fields { twoColumns };
    SqlRecordSet set { temporary.database, fields };
};
} // namespace

TEST_F (SqlRecordSetTest, StartsEmptyWithResultOne)
{
    EXPECT_EQ (set.resultCode, 1);
    EXPECT_TRUE (set.lastError.isEmpty());
    EXPECT_TRUE (set.records.empty());
}

TEST_F (SqlRecordSetTest, MatchesColumnsToFieldsByPosition)
{
    // Three columns meet two fields: the first two cells take the types integer and time, even the
    // NULL one.
    ASSERT_TRUE (set.query ("select 7, NULL, 'surplus'"));
    ASSERT_EQ (set.records.size(), 1u);
    const auto& wide = set.records[0];
    ASSERT_EQ (wide.values.size(), 3u);
    EXPECT_EQ (wide.fieldSet, &set.fields);
    EXPECT_EQ (wide.values[0].text, "7");
    EXPECT_EQ (wide.values[0].type, SqlField::integer);
    EXPECT_TRUE (wide.values[1].isNull);
    EXPECT_EQ (wide.values[1].type, SqlField::time);
    // A column beyond the field set stays a fresh cell.
    EXPECT_TRUE (wide.values[2].isNull);
    EXPECT_EQ (wide.values[2].type, 0);

    ASSERT_TRUE (set.query ("select 8"));
    ASSERT_EQ (set.records.size(), 1u);
    EXPECT_EQ (set.records[0].values.size(), 1u);
    EXPECT_NE (set.records[0].getValue ("_ID"), nullptr);
    // The field is known, but this row has only one cell. The lookup must return null here and not
    // read beyond the row.
    EXPECT_EQ (set.records[0].getValue ("lastUsed"), nullptr);
    EXPECT_EQ (set.records[0].getValue ("nothing"), nullptr);
}

TEST_F (SqlRecordSetTest, FailedStatementLeavesNoRowsAndKeepsTheError)
{
    ASSERT_TRUE (set.query ("select 1 union all select 2"));
    EXPECT_EQ (set.records.size(), 2u);
    EXPECT_EQ (set.resultCode, 0);

    // The two rows from the query above must go, or a caller ignoring the result would take them
    // for the answer.
    EXPECT_FALSE (set.query ("select * from missing_table"));
    EXPECT_TRUE (set.records.empty());
    EXPECT_EQ (set.resultCode, SqlDatabase::resultError);
    EXPECT_TRUE (set.lastError.contains ("missing_table"));
}

TEST_F (SqlRecordSetTest, RecordForWritingSetsOnlyKnownColumns)
{
    SqlRecord record (fields);
    ASSERT_EQ (record.values.size(), 2u);
    // The record starts with one null cell per field. Setting a known column clears its null flag,
    // while an unknown name is ignored without adding a cell.
    record.setString ("lastUsed", "12");
    record.setString ("unknown", "x");
    ASSERT_NE (record.getValue ("lastUsed"), nullptr);
    EXPECT_FALSE (record.getValue ("lastUsed")->isNull);
    EXPECT_EQ (record.getValue ("lastUsed")->text, "12");
    EXPECT_TRUE (record.getValue ("_ID")->isNull);
}
