/*
 * Table operations become SQL text here: names are written quoted into the statement, while values
 * travel beside it as bound parameters. An operation that writes names into its statement checks
 * them first. It then runs either in recordSet, when the caller is to keep the rows, or in a
 * record set that lasts for one call. Both ways end in finish, which copies the outcome into the
 * table. Errors found before any SQL runs set resultCode and lastError directly.
 */
#include "SqlTable.h"

namespace
{
// Adds the quotes without escaping any inside, so a name that itself held a quote would end early.
// Names must therefore have passed checkNames, or match a field of a table that did.
juce::String quoted (const juce::String& identifier)
{
    return "\"" + identifier + "\"";
}
} // namespace

SqlTable::SqlTable (SqlDatabase& db, const juce::String& tableName, const SqlFieldSet& fields)
    : database (db), name (tableName), recordSet (db, fields)
{
    // One verdict covers the table name and every column. It can be taken once because name and
    // the record set's copy of the fields are const.
    namesValid = SqlField::isValidIdentifier (name);

    for (auto& field : recordSet.fields.fields)
        namesValid = namesValid && SqlField::isValidIdentifier (field.name);
}

bool SqlTable::checkNames()
{
    if (namesValid)
        return true;

    resultCode = SqlDatabase::resultMisuse;
    lastError = "the table \"" + name + "\" has a name or column name that is not a plain identifier";
    return false;
}

bool SqlTable::finish (const SqlRecordSet& set)
{
    resultCode = set.resultCode;
    lastError = set.lastError;
    return resultCode == SqlDatabase::resultOk;
}

// The temporary set dies on return, so rows in recordSet and pointers to them survive. changes is
// written on failure too.
bool SqlTable::runOwn (const juce::String& sql, const std::vector<SqlValue>& parameters, int* changes)
{
    SqlRecordSet own (database, recordSet.fields);
    const auto succeeded = own.query (sql, parameters);
    if (changes != nullptr)
        *changes = own.changes;
    return finish (own) && succeeded;
}

SqlValue SqlTable::parameterFor (const SqlValue& cell, const SqlField& field) const
{
    if (cell.isNull)
        return SqlValue::null (field.type);

    // A text column stores what the cell shows (a time cell read from a row: its date).
    if (field.type == SqlField::text)
        return SqlValue::of (cell.asString(), SqlField::text);

    // The column's type replaces the cell's own because it decides the binding; a time cell going
    // to a time column keeps its raw seconds.
    return SqlValue::of (cell.text, field.type);
}

bool SqlTable::exists()
{
    SqlRecordSet own (database, recordSet.fields);
    const auto succeeded = own.query ("select count(*) from sqlite_master where type = 'table' and name = ?",
                                      { SqlValue::of (name, SqlField::text) });
    // A missing table and a failed query both return false; resultCode, copied here, tells them
    // apart.
    finish (own);

    if (!succeeded || own.records.empty() || own.records.front().values.empty())
        return false;

    juce::int64 count = 0;
    // The count sits in a cell typed after the field set's first column. parseInt64 reads the raw
    // text, so that type does not matter.
    return own.records.front().values.front().parseInt64 (count) && count > 0;
}

bool SqlTable::create()
{
    if (!checkNames())
        return false;

    juce::StringArray definitions;
    for (auto& field : recordSet.fields.fields)
    {
        auto definition = quoted (field.name) + " " + field.getTypeWord();
        if ((field.flags & SqlField::primaryKey) != 0)
            definition << " PRIMARY KEY";
        if ((field.flags & SqlField::notNull) != 0)
            definition << " NOT NULL";
        // An empty type word with no flags after it would leave a trailing space, which trim
        // removes.
        definitions.add (definition.trim());
    }

    // An existing table is left as it is and still counts as success, even if its columns differ
    // from the field set.
    return runOwn ("CREATE TABLE IF NOT EXISTS " + quoted (name) + " (" + definitions.joinIntoString (", ") + ")", {});
}

bool SqlTable::open()
{
    if (!checkNames())
    {
        // No query will replace the rows of an earlier open, so they are dropped here and a failed
        // open leaves none behind.
        recordSet.records.clear();
        return false;
    }

    recordSet.query ("select * from " + quoted (name));
    return finish (recordSet);
}

SqlRecord* SqlTable::findFirst (const juce::String& columnName, const juce::String& value)
{
    recordSet.records.clear();

    if (!checkNames())
        return nullptr;

    // SQLite can read a quoted name that matches no column as a string literal, so an unknown
    // column might compare text instead of failing.
    if (recordSet.fields.getByName (columnName) == nullptr)
    {
        resultCode = SqlDatabase::resultMisuse;
        lastError = "\"" + columnName + "\" is not a column of " + name;
        return nullptr;
    }

    // Without an order clause, the first row is whichever SQLite reaches first. Text bound against
    // a column of integer affinity is converted for the comparison, so "7" finds 7.
    recordSet.query ("select * from " + quoted (name) + " where " + quoted (columnName) + " = ? limit 1",
                     { SqlValue::of (value, SqlField::text) });

    if (!finish (recordSet) || recordSet.records.empty())
        return nullptr;

    // Points into recordSet, so the next open or findFirst on this table ends its validity.
    return &recordSet.records.front();
}

bool SqlTable::addRecord (const SqlRecord* record)
{
    if (record == nullptr)
    {
        resultCode = SqlDatabase::resultMisuse;
        lastError = "no record to insert";
        return false;
    }

    if (!checkNames())
        return false;

    juce::StringArray columns, placeholders;
    std::vector<SqlValue> parameters;

    // The three lists grow together, which keeps the nth placeholder matched to the nth column.
    // Cells are found by name, and a column without a cell is left out of the statement, so SQLite
    // gives it its default.
    for (auto& field : recordSet.fields.fields)
    {
        if (const auto* cell = record->getValue (field.name))
        {
            columns.add (quoted (field.name));
            placeholders.add ("?");
            parameters.push_back (parameterFor (*cell, field));
        }
    }

    if (columns.isEmpty())
    {
        resultCode = SqlDatabase::resultMisuse;
        lastError = "the record has no cell for any column of " + name;
        return false;
    }

    return runOwn ("insert into " + quoted (name) + " (" + columns.joinIntoString (", ") + ") values ("
                       + placeholders.joinIntoString (", ") + ")",
                   parameters);
}

bool SqlTable::updateRecord (const SqlRecord& record)
{
    return update (record, nullptr);
}

bool SqlTable::updateColumns (const SqlRecord& record, const juce::StringArray& columns)
{
    for (auto& column : columns)
    {
        // Refused here because update walks the table's fields and would silently pass over an
        // unknown name or the key.
        if (const auto* field = recordSet.fields.getByName (column); field == nullptr || field->use == SqlField::key)
        {
            resultCode = SqlDatabase::resultMisuse;
            lastError = "\"" + column + "\" is not a column of " + name + " that an update may write";
            return false;
        }
    }

    if (columns.isEmpty())
    {
        resultCode = SqlDatabase::resultMisuse;
        lastError = "no column to update";
        return false;
    }

    return update (record, &columns);
}

bool SqlTable::update (const SqlRecord& record, const juce::StringArray* columns)
{
    if (!checkNames())
        return false;

    const auto* keyField = recordSet.fields.getKeyField();
    const auto* keyCell = keyField != nullptr ? record.getValue (keyField->name) : nullptr;
    juce::int64 rowId = 0;

    // The id must parse as a whole integer: a null key cell or "12a" stops the update before any
    // SQL is built.
    if (keyCell == nullptr || !keyCell->parseInt64 (rowId))
    {
        resultCode = SqlDatabase::resultMismatch;
        lastError = "the record has no row id";
        return false;
    }

    juce::StringArray assignments;
    std::vector<SqlValue> parameters;

    for (auto& field : recordSet.fields.fields)
    {
        if (field.use == SqlField::key || (columns != nullptr && !columns->contains (field.name)))
            continue;

        if (const auto* cell = record.getValue (field.name))
        {
            assignments.add (quoted (field.name) + "=?");
            parameters.push_back (parameterFor (*cell, field));
        }
    }

    if (assignments.isEmpty())
    {
        resultCode = SqlDatabase::resultMisuse;
        lastError = "the record has nothing to update";
        return false;
    }

    // The where clause follows the assignments, so the id is bound last: with two columns to set
    // it is the third parameter.
    parameters.push_back (SqlValue::of (juce::String (rowId), SqlField::integer));

    int changes = 0;
    if (!runOwn ("update " + quoted (name) + " set " + assignments.joinIntoString (", ") + " where "
                     + quoted (keyField->name) + " = ?",
                 parameters, &changes))
        return false;

    // The statement itself succeeded, so resultCode stays at resultOk; only the return value and
    // lastError report the missing row.
    if (changes == 0)
    {
        lastError = "no row of " + name + " has the id " + juce::String (rowId);
        return false;
    }

    return true;
}

bool SqlTable::deleteWhere (const juce::String& columnName, const juce::String& value)
{
    if (!checkNames())
        return false;

    // A column name read as a literal would be dangerous here: if it equalled the value, the
    // condition would hold for every row.
    if (recordSet.fields.getByName (columnName) == nullptr)
    {
        resultCode = SqlDatabase::resultMisuse;
        lastError = "\"" + columnName + "\" is not a column of " + name;
        return false;
    }

    // Matching no row is still success, as the change count is not asked for.
    return runOwn ("delete from " + quoted (name) + " where " + quoted (columnName) + " = ?",
                   { SqlValue::of (value, SqlField::text) });
}

bool SqlTable::deleteAll()
{
    if (!checkNames())
        return false;

    return runOwn ("delete from " + quoted (name), {});
}
