/*
 * Checks how a field set is built from a marker-terminated array, how it finds fields by name, and
 * which names are accepted as column identifiers.
 */
#include "library/SqlFieldSet.h"

#include <gtest/gtest.h>

namespace
{
// The row after the end marker is there to be missed: reading past the marker would give four
// fields instead of three.
const SqlField definitions[] = {
    { "_ID", SqlField::key, SqlField::integer, -1, SqlField::primaryKey },
    { "name", SqlField::ordinary, SqlField::text, -1, SqlField::notNull },
    { "Level", SqlField::ordinary, SqlField::real, -1, 0 },
    SqlField::endMarker(),
    { "afterTheEnd", SqlField::ordinary, SqlField::text, -1, 0 },
};
} // namespace

TEST (SqlFieldSet, TakesFieldsUpToTheEndMarkerNumberedByPosition)
{
    const SqlFieldSet set (definitions);

    ASSERT_EQ (set.fields.size(), 3u);
    for (size_t i = 0; i < set.fields.size(); ++i)
    {
        EXPECT_EQ (set.fields[i].index, (int) i);
        EXPECT_EQ (set.fields[i].name, definitions[i].name);
    }
    EXPECT_EQ (set.getByName ("afterTheEnd"), nullptr);
    EXPECT_EQ (set.getKeyField(), &set.fields[0]);
}

TEST (SqlFieldSet, LooksUpNamesExactlyAndCopiesStayIndependent)
{
    const SqlFieldSet original (definitions);
    const SqlFieldSet copy (original);

    ASSERT_NE (copy.getByName ("Level"), nullptr);
    // Compares addresses, not contents. A copy whose lookup still pointed into the original's
    // fields would return an equal field but fail here, and would dangle once the original was
    // gone.
    EXPECT_EQ (copy.getByName ("Level"), &copy.fields[2]);
    EXPECT_EQ (copy.getByName ("level"), nullptr);
    EXPECT_EQ (copy.getByName ("name "), nullptr);
}

TEST (SqlFieldSet, AcceptsOnlyPlainIdentifiersAsNames)
{
    for (auto* good : { "_ID", "local_path", "is_favorite", "a1" })
        EXPECT_TRUE (SqlField::isValidIdentifier (good)) << good;

    // Identifiers become part of the statement text, where they cannot be bound, so quotes,
    // spaces, semicolons and letters outside ASCII are refused.
    for (auto* bad : { "", "1a", "a b", "a\"b", "x; drop table y", "n\xc3\xa4me", "a-b" })
        EXPECT_FALSE (SqlField::isValidIdentifier (juce::String::fromUTF8 (bad))) << bad;
}
