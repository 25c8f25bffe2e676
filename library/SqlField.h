#pragma once

#include <juce_core/juce_core.h>

/** One column definition of a database table: its name, its role, its type code,
    its position and its constraint flags.

    A definition list is a plain array of fields in column order closed by
    SqlField::endMarker(). Type codes: 1 integer, 2 text, 3 real, 4 bool ("1"/"0"),
    5 time (seconds since the epoch as decimal text), 0 none. A value type; any thread.
*/
class SqlField
{
public:
    enum Use
    {
        ordinary = 0,
        key = 1,
        end = 2
    };

    enum Type
    {
        none = 0,
        integer = 1,
        text = 2,
        real = 3,
        boolean = 4,
        time = 5
    };

    enum Flags
    {
        notNull = 1,
        primaryKey = 2
    };

    /** The entry that closes a definition list. */
    static SqlField endMarker();

    /** The word used for the type in CREATE TABLE, empty for a field without a type. */
    juce::String getTypeWord() const;

    /** True for a name made only of ASCII letters, digits and underscores, not starting
        with a digit: the only names the layer writes into a statement. */
    static bool isValidIdentifier (const juce::String& name);

    juce::String name;
    int use = ordinary;
    int type = none;
    int index = -1;
    int flags = 0;
};
