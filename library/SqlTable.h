#pragma once

#include "SqlRecordSet.h"

/** One table of a database, described by its field set.

    Builds its statements from the table name and the column names of the field set
    only (each must be a plain identifier, checked at construction, and is written
    quoted); every value goes in as a bound parameter. open and findFirst keep their
    rows in recordSet; the other operations run in a record set of their own, so
    those rows stay. lastError and resultCode describe the table's last statement,
    whichever record set ran it. Built and used by one thread; the connection may be
    shared.
*/
class SqlTable
{
public:
    SqlTable (SqlDatabase& database, const juce::String& name, const SqlFieldSet& fields);

    /** True when a table of this name exists. */
    bool exists();
    /** Creates the table (unless it exists) with the field set's column definitions;
        true on success. */
    bool create();
    /** Reads every row ("select *") into recordSet.records; true on success. */
    bool open();
    /** The first row whose column equals the value (bound as text), kept in
        recordSet.records; null when none matches, the column is not one of the
        table's or the statement failed. */
    SqlRecord* findFirst (const juce::String& columnName, const juce::String& value);
    /** Inserts the record's cells for the table's columns (a null key cell gets the
        next row id); false for a null record or a failed statement. */
    bool addRecord (const SqlRecord* record);
    /** Writes every non-key column of the record to the row named by its key cell;
        true when the statement succeeded and changed that row. */
    bool updateRecord (const SqlRecord& record);
    /** Writes only the named non-key columns of the record to the row named by its key
        cell, leaving the row's other cells as they are; true when the statement succeeded
        and changed that row. False without a statement for an empty list or a name that
        is not a column of the table. */
    bool updateColumns (const SqlRecord& record, const juce::StringArray& columns);
    /** Deletes the rows whose column equals the value (bound as text); true on success. */
    bool deleteWhere (const juce::String& columnName, const juce::String& value);
    /** Deletes every row; true on success. */
    bool deleteAll();

    SqlDatabase& database;
    const juce::String name;
    SqlRecordSet recordSet;
    juce::String lastError;
    int resultCode = SqlDatabase::resultError;

private:
    bool checkNames();
    bool runOwn (const juce::String& sql, const std::vector<SqlValue>& parameters, int* changes = nullptr);
    bool finish (const SqlRecordSet& set);
    SqlValue parameterFor (const SqlValue& cell, const SqlField& field) const;
    /** The update of every non-key column, or of those listed when columns is not null. */
    bool update (const SqlRecord& record, const juce::StringArray* columns);

    bool namesValid = false;

    JUCE_DECLARE_NON_COPYABLE (SqlTable)
};
