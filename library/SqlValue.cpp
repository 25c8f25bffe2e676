/*
 * Cells keep numbers as text and convert them on request. Both parsers follow one pattern: reject
 * null, convert with from_chars, and accept only if the whole text was used. asString builds on
 * parseInt64 to turn a time cell's seconds into a local date.
 */
#include "SqlValue.h"

#include "SqlField.h"

#include <charconv>
#include <ctime>
#include <string>

SqlValue SqlValue::of (const juce::String& text, int type)
{
    SqlValue value;
    value.text = text;
    value.isNull = false;
    value.type = type;
    return value;
}

SqlValue SqlValue::null (int type)
{
    SqlValue value;
    value.type = type;
    return value;
}

juce::String SqlValue::asString() const
{
    if (type != SqlField::time)
        return text;

    juce::int64 seconds = 0;
    // Text that is no integer counts as 0 seconds, like null, and so shows the epoch in local
    // time.
    if (!isNull && !parseInt64 (seconds))
        seconds = 0;

    const auto time = (std::time_t) seconds;
    std::tm local {};
    if (localtime_r (&time, &local) == nullptr)
        return {};

    char buffer[128];
    const auto length = std::strftime (buffer, sizeof (buffer), "%d-%m-%Y %H:%M, %a", &local);
    return length > 0 ? juce::String::fromUTF8 (buffer, (int) length) : juce::String();
}

bool SqlValue::parseInt64 (juce::int64& value) const
{
    if (isNull)
        return false;

    const std::string utf8 = text.toStdString();
    long long parsed = 0;
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();
    // from_chars accepts no leading plus, so one is skipped: "+5" gives 5, while a lone "+" still
    // fails. Overflow sets ec, and "12a" stops short of end.
    const auto result = std::from_chars (begin + (utf8.size() > 1 && utf8[0] == '+' ? 1 : 0), end, parsed);
    if (utf8.empty() || result.ec != std::errc() || result.ptr != end)
        return false;

    value = (juce::int64) parsed;
    return true;
}

bool SqlValue::parseDouble (double& value) const
{
    if (isNull)
        return false;

    const std::string utf8 = text.toStdString();
    double parsed = 0.0;
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();
    // Independent of the locale: the decimal separator is a point, and "1e3" gives 1000.
    const auto result = std::from_chars (begin + (utf8.size() > 1 && utf8[0] == '+' ? 1 : 0), end, parsed);
    if (utf8.empty() || result.ec != std::errc() || result.ptr != end)
        return false;

    value = parsed;
    return true;
}
