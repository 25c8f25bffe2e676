#pragma once

#include <juce_core/juce_core.h>

/** One cell of a row: its text, whether it is SQL NULL, and the type code of the
    column it was read for (0 for a cell made for writing).

    When a cell is handed to the database as a statement parameter, `type` says how
    it is bound: as an integer (1, 4, 5), a real (3) or text (2, 0). Numbers are kept
    as text; the strict parsers below turn them into values. A value type; any thread.
*/
class SqlValue
{
public:
    SqlValue() = default;

    /** A non-null cell holding the text, to be bound as the given type. */
    static SqlValue of (const juce::String& text, int type);
    /** A null cell to be bound as the given type. */
    static SqlValue null (int type);

    /** The cell's text; for a cell read from a time column the local date as
        "%d-%m-%Y %H:%M, %a" (a null time cell counts as 0 seconds), empty when the
        date cannot be formatted. */
    juce::String asString() const;

    /** Parses the whole text as a decimal 64-bit integer; false (and value untouched)
        for a null cell or any other text. */
    bool parseInt64 (juce::int64& value) const;
    /** Parses the whole text as a decimal real; false for a null cell or any other text. */
    bool parseDouble (double& value) const;

    juce::String text;
    bool isNull = true;
    int type = 0;
};
