/*
 * Pins down how a SqlValue cell turns its text into integers, reals and a display string. A parse
 * succeeds only if the whole text is a number, with no spaces or trailing characters. The cell's
 * type decides whether asString shows a local date or the plain text. The time test changes the
 * process's time zone and puts it back before it ends.
 */
#include "library/SqlField.h"
#include "library/SqlValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST (SqlValue, FreshCellIsNullEmptyAndUntyped)
{
    const SqlValue cell;
    EXPECT_TRUE (cell.isNull);
    EXPECT_TRUE (cell.text.isEmpty());
    EXPECT_EQ (cell.type, 0);
}

TEST (SqlValue, ParsesOnlyWholeNumbers)
{
    struct Case
    {
        const char* text;
        bool isInteger;
        bool isReal;
    };

    // The last row exceeds the int64 maximum of 9223372036854775807, so the integer parse must
    // refuse it although a double can hold its magnitude.
    const Case cases[] = {
        { "42", true, true },
        { "-9223372036854775808", true, true },
        { "+7", true, true },
        { "440.12345678", false, true },
        { "1e3", false, true },
        { "", false, false },
        { " 1", false, false },
        { "1 ", false, false },
        { "12abc", false, false },
        { "1; drop table samples", false, false },
        { "99999999999999999999", false, true },
    };

    for (auto& c : cases)
    {
        const auto cell = SqlValue::of (c.text, 0);
        juce::int64 integer = 0;
        double real = 0.0;
        EXPECT_EQ (cell.parseInt64 (integer), c.isInteger) << c.text;
        EXPECT_EQ (cell.parseDouble (real), c.isReal) << c.text;
    }

    juce::int64 integer = 0;
    EXPECT_FALSE (SqlValue::null (SqlField::integer).parseInt64 (integer));
}

TEST (SqlValue, TimeCellShowsItsLocalDateOtherCellsTheirText)
{
    // A fixed zone so the expected text does not depend on the machine.
    const auto* previous = std::getenv ("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv ("TZ", "UTC", 1);
    ::tzset();

    auto cell = SqlValue::of ("1700000000", SqlField::time);
    EXPECT_EQ (cell.asString(), "14-11-2023 22:13, Tue");
    // A null time cell shows 0 seconds, the Unix epoch.
    EXPECT_EQ (SqlValue::null (SqlField::time).asString(), "01-01-1970 00:00, Thu");
    EXPECT_EQ (SqlValue::of ("1700000000", SqlField::integer).asString(), "1700000000");
    EXPECT_EQ (SqlValue::of ("it's", SqlField::text).asString(), "it's");

    if (previous != nullptr)
        ::setenv ("TZ", saved.c_str(), 1);
    else
        ::unsetenv ("TZ");
    ::tzset();
}
