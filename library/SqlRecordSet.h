#pragma once

#include "SqlDatabase.h"
#include "SqlFieldSet.h"
#include "SqlRecord.h"

#include <functional>
#include <vector>

/** Runs statements on a connection and keeps the rows of the last one.

    Holds its own copy of a field set; result columns are matched to its fields by
    position. Records stay valid until the next statement on this set or its
    destruction. Built and used by one thread; the connection may be shared.
*/
class SqlRecordSet
{
public:
    SqlRecordSet (SqlDatabase& database, const SqlFieldSet& fields);

    /** Runs one constant statement with its `?` parameters bound in order; rows of a
        SELECT arrive in records. True when the statement succeeded; otherwise
        resultCode holds SQLite's code, lastError its message and records is empty. */
    bool query (const juce::String& sql, const std::vector<SqlValue>& parameters = {});

    /** Runs a statement as query does, but hands each result row to eachRow as it
        arrives and keeps none: records stays empty, so a long result costs one row's
        memory here. The record handed over is reused for the next row. eachRow runs
        under the connection's lock and must not use the connection. */
    bool queryEach (const juce::String& sql, const std::vector<SqlValue>& parameters,
                    const std::function<void (const SqlRecord& row)>& eachRow);

    /** The set's columns as the select list of a statement that sorts rows: each column
        by name, a text or blob cut inside SQLite to SqlDatabase::maxCellBytes characters
        (a sort copies every row it holds several times, whole), numbers and nulls as they
        are. The columns named in shortColumns are cut to shortLength characters instead,
        for a list that keeps no more of them. "*" when a column name is not a plain
        identifier. */
    juce::String selectList (const juce::StringArray& shortColumns = {}, int shortLength = SqlDatabase::maxCellBytes) const;

    /** Appends one record for a result row (surplus columns beyond the field set stay
        fresh cells; a shorter row gives a record with fewer cells). */
    int onRow (int columnCount, const char* const* texts, const char* const* names);

    SqlDatabase& database;
    juce::String lastError;
    /** SQLite result code of the last statement: 1 from construction and while one
        runs, 0 after success. */
    int resultCode = SqlDatabase::resultError;
    /** Rows inserted, changed or deleted by the last statement. */
    int changes = 0;
    const SqlFieldSet fields;
    std::vector<SqlRecord> records;

private:
    bool run (const juce::String& sql, const std::vector<SqlValue>& parameters, const SqlDatabase::RowCallback& onEachRow);
    void fill (SqlRecord& record, int columnCount, const char* const* texts) const;

    JUCE_DECLARE_NON_COPYABLE (SqlRecordSet)
};
