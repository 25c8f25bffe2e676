#pragma once

#include "SqlFieldSet.h"
#include "SqlValue.h"

#include <vector>

/** One row: one cell per column of a field set, in the field set's order.

    The field set is not owned: a record read by a SqlRecordSet points at the set's
    own copy and lives no longer than the set's current rows; a record made for
    writing points at the field set it was given. One thread at a time.
*/
class SqlRecord
{
public:
    /** A record for writing: one fresh (null) cell per field. */
    explicit SqlRecord (const SqlFieldSet& fields);

    /** The cell of that column, or null when the name is not a column of the field
        set or the record has no cell at its position. */
    SqlValue* getValue (const juce::String& columnName);
    const SqlValue* getValue (const juce::String& columnName) const;

    /** Sets the column's cell to the text (not null); does nothing for an unknown column. */
    void setString (const juce::String& columnName, const juce::String& text);

    const SqlFieldSet* fieldSet = nullptr;
    std::vector<SqlValue> values;
};
