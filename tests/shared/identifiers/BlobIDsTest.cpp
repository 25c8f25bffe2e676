/*
 * Pins the text of the BlobIDs identifiers, along with the default pack name. A table pairs each
 * identifier with its literal spelling, and the tests go through it in both directions, then try
 * near misses that must not match. A renamed or respelled key therefore fails here.
 */
#include "shared/identifiers/BlobIDs.h"

#include <gtest/gtest.h>

namespace
{
struct BlobRow
{
    // Held by reference, so building the table only binds to the identifier; its text is read when
    // the test runs.
    const juce::Identifier& id;
    const char* text;
};

// The literals are written out by hand, not derived from the identifiers, so that a changed
// spelling shows up as a difference.
const BlobRow blobRows[] = {
    {BlobIDs::name, "name"},
    {BlobIDs::enabled, "enabled"},
    {BlobIDs::description, "description"},
    {BlobIDs::color, "color"},
    {BlobIDs::distort, "distort"},
    {BlobIDs::distortAudioInfluence, "distortAudioInfluence"},
    {BlobIDs::frequency, "frequency"},
    {BlobIDs::speed, "speed"},
    {BlobIDs::poleAmount, "poleAmount"},
    {BlobIDs::BLOB_CONFIG, "BLOB_CONFIG"},
    {BlobIDs::title, "title"},
    {BlobIDs::ENVIRONMENT, "ENVIRONMENT"},
    {BlobIDs::ambientLighting, "ambientLighting"},
    {BlobIDs::lightMap, "lightMap"},
    {BlobIDs::backgroundColor, "backgroundColor"},
    {BlobIDs::foregroundColor, "foregroundColor"},
    {BlobIDs::skybox, "skybox"},
    {BlobIDs::MATERIAL, "MATERIAL"},
    {BlobIDs::surfaceColor, "surfaceColor"},
    {BlobIDs::surfaceGradient, "surfaceGradient"},
    {BlobIDs::transparency, "transparency"},
    {BlobIDs::roughness, "roughness"},
    {BlobIDs::metallic, "metallic"},
    {BlobIDs::clearcoat, "clearcoat"},
    {BlobIDs::clearcoatRoughness, "clearcoatRoughness"},
    {BlobIDs::flatShading, "flatShading"},
    {BlobIDs::wireframe, "wireframe"},
    {BlobIDs::MACRO_NOISE, "MACRO_NOISE"},
    {BlobIDs::SURFACE_NOISE, "SURFACE_NOISE"},
    {BlobIDs::numberOfWaves, "numberOfWaves"},
    {BlobIDs::pitchControlsNumberOfWaves, "pitchControlsNumberOfWaves"},
    {BlobIDs::GEOMETRY, "GEOMETRY"},
    {BlobIDs::segments, "segments"},
    {BlobIDs::fixNormals, "fixNormals"},
    {BlobIDs::LIGHTING, "LIGHTING"},
    {BlobIDs::POINT_LIGHT, "POINT_LIGHT"},
    {BlobIDs::intensity, "intensity"},
    {BlobIDs::positionX, "positionX"},
    {BlobIDs::positionY, "positionY"},
    {BlobIDs::positionZ, "positionZ"},
};
} // namespace

TEST (BlobIDs, EveryIdentifierHasItsExactText)
{
    // A row added or removed has to be matched by this number.
    ASSERT_EQ (std::size (blobRows), 40u);

    for (const auto& row : blobRows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.id.toString(), row.text);
        // Identifiers compare by their pooled string, so one built from the same text at run time
        // must equal the constant.
        EXPECT_EQ (juce::Identifier (row.text), row.id);
    }
}

TEST (BlobIDs, ColourKeysAreOnlyTheirExactSpellings)
{
    // British spellings and changed capitals are different keys: a property stored as "colour" is
    // not found under "color".
    for (auto* other : {"colour", "Color", "backgroundColour", "foregroundcolor", "surfaceColour"})
    {
        SCOPED_TRACE (other);
        const juce::Identifier id (other);
        EXPECT_NE (id, BlobIDs::color);
        EXPECT_NE (id, BlobIDs::backgroundColor);
        EXPECT_NE (id, BlobIDs::foregroundColor);
        EXPECT_NE (id, BlobIDs::surfaceColor);
    }
}

TEST (BlobIDs, DefaultPackNameMatchesOnlyWithTheSameCase)
{
    // The comparison is exact, so a name differing only in case counts as another pack.
    EXPECT_EQ (defaultPackName, "My Subs");
    EXPECT_NE (defaultPackName, "my subs");
    EXPECT_NE (defaultPackName, "MY SUBS");
}
