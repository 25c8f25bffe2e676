#pragma once

#include "SqlField.h"

#include <map>
#include <vector>

/** The columns of one table in order, with a lookup by name.

    Built from a definition list (entries up to the end marker, each given its
    position as index). Copies are independent. A value type; any thread.
*/
class SqlFieldSet
{
public:
    /** Takes the entries of a definition list up to its end marker. */
    explicit SqlFieldSet (const SqlField* definitionList);

    /** The field of that exact (case-sensitive) name, or null. */
    const SqlField* getByName (const juce::String& name) const;

    /** The first field used as the key, or null. */
    const SqlField* getKeyField() const;

    std::vector<SqlField> fields;
    /** Column name to its position in fields (positions stay valid in copies). */
    std::map<juce::String, size_t> byName;
};
