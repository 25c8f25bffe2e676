/*
 * Reaches a row's cells by column name, using the position the field set gives.
 */
#include "SqlRecord.h"

SqlRecord::SqlRecord (const SqlFieldSet& fields)
    : fieldSet (&fields), values (fields.fields.size())
{
}

SqlValue* SqlRecord::getValue (const juce::String& columnName)
{
    if (fieldSet == nullptr)
        return nullptr;

    const auto* field = fieldSet->getByName (columnName);
    // SqlRecordSet sizes values to the columns a statement returned, so a known column can lack a
    // cell.
    if (field == nullptr || field->index < 0 || (size_t) field->index >= values.size())
        return nullptr;

    return &values[(size_t) field->index];
}

const SqlValue* SqlRecord::getValue (const juce::String& columnName) const
{
    return const_cast<SqlRecord*> (this)->getValue (columnName);
}

void SqlRecord::setString (const juce::String& columnName, const juce::String& text)
{
    if (auto* value = getValue (columnName))
    {
        // The cell's type is left as it was, and binding goes by that type.
        value->text = text;
        value->isNull = false;
    }
}
