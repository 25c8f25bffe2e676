/*
 * Maps type codes to CREATE TABLE words and checks names before they are written into SQL text.
 */
#include "SqlField.h"

SqlField SqlField::endMarker()
{
    return { {}, end, none, -1, 0 };
}

juce::String SqlField::getTypeWord() const
{
    switch (type)
    {
        case integer:
        case boolean:
        case time:
            return "INTEGER";
        case text:
            return "TEXT";
        case real:
            return "REAL";
        default:
            return {};
    }
}

bool SqlField::isValidIdentifier (const juce::String& name)
{
    if (name.isEmpty() || juce::CharacterFunctions::isDigit (name[0]))
        return false;

    // The ranges are spelled out to admit ASCII only: "tag_1" passes, "a b" and "é" do not.
    for (auto c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;

    return true;
}
