/*
 * Runs statements on a shared SqlDatabase and turns result rows into SqlRecords, matching columns
 * to fields by position, not by name. query() keeps the rows in records, while queryEach() passes
 * them on one by one and keeps none. Both go through run(), which first discards the previous
 * result.
 */
#include "SqlRecordSet.h"

SqlRecordSet::SqlRecordSet (SqlDatabase& db, const SqlFieldSet& fieldSet)
    : database (db), fields (fieldSet)
{
}

bool SqlRecordSet::query (const juce::String& sql, const std::vector<SqlValue>& parameters)
{
    return run (sql, parameters, [this] (int count, const char* const* texts, const char* const* names)
                { onRow (count, texts, names); });
}

bool SqlRecordSet::queryEach (const juce::String& sql, const std::vector<SqlValue>& parameters,
                              const std::function<void (const SqlRecord&)>& eachRow)
{
    // One record is refilled for each row, so eachRow must copy what it wants to keep.
    SqlRecord row (fields);
    return run (sql, parameters, [&] (int count, const char* const* texts, const char* const*)
                {
                    fill (row, count, texts);
                    if (eachRow)
                        eachRow (row);
                });
}

bool SqlRecordSet::run (const juce::String& sql, const std::vector<SqlValue>& parameters,
                        const SqlDatabase::RowCallback& onEachRow)
{
    lastError.clear();
    records.clear();
    resultCode = SqlDatabase::resultError;
    changes = 0;

    const auto outcome = database.run (sql, parameters, onEachRow);

    resultCode = outcome.resultCode;
    changes = outcome.changes;

    if (!outcome.succeeded())
    {
        lastError = outcome.error;
        // A failure midway leaves no partial list; rows that queryEach() has already passed on
        // stay delivered.
        records.clear();
    }

    return outcome.succeeded();
}

juce::String SqlRecordSet::selectList (const juce::StringArray& shortColumns, int shortLength) const
{
    juce::StringArray columns;
    for (const auto& field : fields.fields)
    {
        // One unusable name turns the whole list into "*", so no such name reaches the statement.
        if (! SqlField::isValidIdentifier (field.name))
            return "*";

        // typeof() reads no cell, and a number stays a number for the sort.
        const auto column = "\"" + field.name + "\"";
        const auto length = shortColumns.contains (field.name) ? juce::jlimit (0, SqlDatabase::maxCellBytes, shortLength)
                                                               : SqlDatabase::maxCellBytes;
        // substr() counts characters in a text but bytes in a blob: 16384 two-byte characters
        // still come back as 32768 bytes, which SqlDatabase then cuts. The alias keeps the plain
        // column name.
        columns.add ("CASE WHEN typeof(" + column + ") IN ('text', 'blob') THEN substr(" + column + ", 1, " +
                     juce::String (length) + ") ELSE " + column + " END AS " + column);
    }

    return columns.isEmpty() ? juce::String ("*") : columns.joinIntoString (", ");
}

int SqlRecordSet::onRow (int columnCount, const char* const* texts, const char* const*)
{
    SqlRecord record (fields);
    fill (record, columnCount, texts);
    records.push_back (std::move (record));
    return 0;
}

void SqlRecordSet::fill (SqlRecord& record, int columnCount, const char* const* texts) const
{
    // Two result columns for five fields give two cells; getValue() then returns null for the
    // other three.
    record.values.resize ((size_t) juce::jmax (0, columnCount));

    for (size_t i = 0; i < record.values.size(); ++i)
    {
        auto& cell = record.values[i];

        // Surplus columns beyond the field set stay fresh cells.
        if (i >= fields.fields.size())
        {
            cell = SqlValue();
            continue;
        }

        cell.isNull = texts == nullptr || texts[i] == nullptr;
        // Taken from the field definition, not from how SQLite stored the value; a null cell gets
        // it too.
        cell.type = fields.fields[i].type;
        cell.text = cell.isNull ? juce::String() : juce::String::fromUTF8 (texts[i]);
    }
}
