/*
 * Pins the theme's colours and layout constants to exact values. A macro builds a table that ties
 * each palette entry to its name and its ARGB number, and the first test walks it. The others work
 * through the geometry the layout constants produce and the translucent colours derived from
 * opaque ones. Changing a palette value means changing its row here too.
 */
#include "shared/identifiers/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteRow
{
    // A reference, not a copy: the first test recognises an entry by its address, which a copy
    // would not share.
    const juce::Colour& colour;
    const char* name;
    juce::uint32 argb;
};

// Uses one token both as the ThemePalette member and, through #name, as the text shown in a
// failure, so the two cannot drift apart.
#define RUMBLIX_ENTRY(name, argb)                                                                                      \
    PaletteRow                                                                                                         \
    {                                                                                                                  \
        ThemePalette::name, #name, argb                                                                                \
    }

// The numbers read alpha, red, green, blue from the top byte down, so 0xff in front means opaque.
const PaletteRow paletteRows[] = {
    RUMBLIX_ENTRY (textPrimary, 0xfff1f1f1),
    RUMBLIX_ENTRY (textSecondary, 0xff92969e),
    RUMBLIX_ENTRY (outline, 0xff586368),
    RUMBLIX_ENTRY (windowBackground, 0xff1d1d1f),
    RUMBLIX_ENTRY (panelBackground, 0xff25292d),
    RUMBLIX_ENTRY (innerPanelBackground, 0xff2d2f34),
    RUMBLIX_ENTRY (dropAreaBackground, 0xff1c1d22),
    RUMBLIX_ENTRY (controlBackground, 0xff25262c),
    RUMBLIX_ENTRY (popupBackground, 0xff24262b),
    RUMBLIX_ENTRY (knobBody, 0xff3f3f41),
    RUMBLIX_ENTRY (knobRim, 0xff4a4850),
    RUMBLIX_ENTRY (accent, 0xfffcc400),
    RUMBLIX_ENTRY (accentDim, 0xff5a522e),
    RUMBLIX_ENTRY (separator, 0xff3e4351),
    RUMBLIX_ENTRY (popupOutline, 0xff586368),
    RUMBLIX_ENTRY (mutedA, 0xff525660),
    RUMBLIX_ENTRY (mutedB, 0xff525660),
    RUMBLIX_ENTRY (mutedC, 0xff525660),
    RUMBLIX_ENTRY (synthSpectrum, 0xff00ba61),
    RUMBLIX_ENTRY (samplerSpectrum, 0xffff8a00),
    RUMBLIX_ENTRY (tectra, 0xffb545ed),
    RUMBLIX_ENTRY (blue, 0xff3a71ff),
    RUMBLIX_ENTRY (red, 0xffff4545),
    RUMBLIX_ENTRY (pink, 0xffff6aa9),
    RUMBLIX_ENTRY (teal, 0xff33cac1),
    RUMBLIX_ENTRY (meterBackground, 0xff1c1d22),
    RUMBLIX_ENTRY (alertRed, 0xffe53226),
    RUMBLIX_ENTRY (dialogDim, 0xb304060b),
    RUMBLIX_ENTRY (topBarBackground, 0xff1d1d1f),
    RUMBLIX_ENTRY (black, 0xff000000),
    RUMBLIX_ENTRY (accentAlt, 0xfffcc400),
    RUMBLIX_ENTRY (synthChannel, 0xff00ba61),
    RUMBLIX_ENTRY (samplerChannel, 0xffff8a00),
    RUMBLIX_ENTRY (samplerChannelDim, 0xff4a3318),
    RUMBLIX_ENTRY (volEnvelope, 0xff3a71ff),
    RUMBLIX_ENTRY (pitchEnvelope, 0xffff4545),
    RUMBLIX_ENTRY (filterEnvelope, 0xff33cac1),
    RUMBLIX_ENTRY (lfo, 0xffff6aa9),
    RUMBLIX_ENTRY (keyboard, 0xffb5e824),
    RUMBLIX_ENTRY (yellowLight, 0xfffff14d),
    RUMBLIX_ENTRY (blackAlt, 0xff000000),
    RUMBLIX_ENTRY (white, 0xffffffff),
    RUMBLIX_ENTRY (darkGrey, 0xff1e1f23),
    RUMBLIX_ENTRY (whiteAlt, 0xffffffff),
    RUMBLIX_ENTRY (rowText, 0xff757882),
    RUMBLIX_ENTRY (legendText, 0xff92969e),
    RUMBLIX_ENTRY (meterTrack, 0xff515156),
    RUMBLIX_ENTRY (blobForeground, 0xff4fc3c2),
    RUMBLIX_ENTRY (blobBackground, 0xff7600f0),
    RUMBLIX_ENTRY (buttonDark, 0xff1d2125),
    RUMBLIX_ENTRY (lightGrey, 0xffbfbfbf),
    RUMBLIX_ENTRY (sampleStartMarker, 0xffff7b42),
    RUMBLIX_ENTRY (sampleLoopMarker, 0xffffc100),
};

#undef RUMBLIX_ENTRY
} // namespace

TEST (ThemePalette, EveryEntryHasItsArgbAndOnlyDialogDimIsTranslucent)
{
    // Adding a palette row means raising this count as well.
    ASSERT_EQ (std::size (paletteRows), 53u);

    for (const auto& row : paletteRows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.colour.getARGB(), row.argb);
        // The entry is picked by address because several entries share a value. dialogDim starts
        // with 0xb3, which is 11 * 16 + 3 = 179; the others must be fully opaque.
        EXPECT_EQ (row.colour.getAlpha(), &row.colour == &ThemePalette::dialogDim ? 179 : 255);
    }

    // Equal values stay separate names.
    EXPECT_EQ (ThemePalette::mutedA, ThemePalette::mutedB);
    EXPECT_EQ (ThemePalette::mutedB, ThemePalette::mutedC);
    // Different addresses show that these are separate objects, not aliases of one colour.
    EXPECT_NE (&ThemePalette::mutedA, &ThemePalette::mutedC);
}

TEST (ThemePalette, LayoutConstantsGiveTheirInsetsAndHandleSpan)
{
    // BorderSize takes top, left, bottom, right, so this insets only the sides. A width of 100
    // becomes 100 - 12 - 12 = 76, starting at x = 12, and the height stays 20.
    EXPECT_EQ (ThemePalette::textBorder, juce::BorderSize<int> (0, 12, 0, 12));
    EXPECT_EQ (ThemePalette::textBorder.subtractedFrom (juce::Rectangle<int> (0, 0, 100, 20)),
               juce::Rectangle<int> (12, 0, 76, 20));

    // The handle is 24 by 24, so centring it on (100, 50) puts its corner 12 before each
    // coordinate, at (88, 38).
    const auto handle = ThemePalette::handleBounds.withCentre ({100.0f, 50.0f});
    EXPECT_EQ (handle, juce::Rectangle<float> (88.0f, 38.0f, 24.0f, 24.0f));
}

TEST (ThemePalette, TranslucentVariantsKeepTheColourBits)
{
    // withAlpha scales to 255 and rounds: 0.1 gives 25.5, stored as 26 or 0x1a, and 0.2 gives 51
    // or 0x33. The lower three bytes stay as they were.
    EXPECT_EQ (ThemePalette::textPrimary.withAlpha (0.1f).getARGB(), 0x1af1f1f1u);
    EXPECT_EQ (ThemePalette::textPrimary.withAlpha (0.2f).getARGB(), 0x33f1f1f1u);
    EXPECT_EQ (ThemePalette::black.withAlpha (0.1f).getARGB(), 0x1a000000u);
    // This colour is declared outside ThemePalette, so the table above does not cover it.
    EXPECT_EQ (importOverlayStateColour.getARGB(), 0xffe06060u);
}
