/*
 * Turns one frequency into up to four short strings and paints them as two centred rows, value and
 * unit above note and cents. The text functions are static and depend only on the hertz passed in,
 * while paint() reads the frequency member afresh, so changing that member shows only after a
 * repaint. Input outside a function's range, NaN included, gives an empty string, and paint() then
 * draws nothing for it.
 */
#include "FrequencyPopup.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
/** The note number as an exact value; NaN for no positive frequency. */
double exactNote (float hz)
{
    return hz > 0.0f ? 12.0 * std::log2 ((double) hz / 440.0) + 69.0 : std::nan ("");
}
} // namespace

FrequencyPopup::FrequencyPopup (RumblixAudioProcessorEditor& e) : PopupComponentBetter (&e.getMainWindow()), editor (e)
{
    // Pointer events go to whatever lies behind, so the popup cannot take the hover away from the
    // component that is tracking it.
    setInterceptsMouseClicks (false, false);
    hideOnMouseExit = false;
    setSize (70, 36);
}

FrequencyPopup::~FrequencyPopup() = default;

juce::String FrequencyPopup::valueText (float hz)
{
    if (hz >= 1.0f && hz < 1000.0f)
        return juce::String (hz, 1);
    if (hz >= 1000.0f && hz <= 22050.0f)
        return juce::String (hz / 1000.0f, 1);
    return {};
}

juce::String FrequencyPopup::unitText (float hz)
{
    if (hz >= 1.0f && hz < 1000.0f)
        return "Hz";
    if (hz >= 1000.0f && hz <= 22050.0f)
        return "kHz";
    return {};
}

juce::String FrequencyPopup::noteText (float hz)
{
    const double exact = exactNote (hz);
    // The finite test must come before the cast to int below. Rounding lets 8 Hz through: it is
    // note -0.38, which rounds to 0 and reads "C-2".
    if (! std::isfinite (exact) || std::round (exact) < 0.0)
        return {};
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int n = (int) std::round (exact);
    // 100 Hz is note 43.35, so n is 43: 43 % 12 = 7 picks "G" and 43 / 12 - 2 gives octave 1.
    return juce::String (names[n % 12]) + juce::String (n / 12 - 2);
}

juce::String FrequencyPopup::centsText (float hz)
{
    if (noteText (hz).isEmpty())
        return {};
    const double exact = exactNote (hz);
    // The cast drops the fraction, so 34.99 cents at 100 Hz becomes 34.
    const int cents = (int) ((exact - std::round (exact)) * 100.0);
    return (cents > 0 ? "+" : "") + juce::String (cents) + "c";
}

void FrequencyPopup::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::windowBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    const auto valueFont = orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold);
    const auto bookFont = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    struct Row { juce::String first, second; juce::Font firstFont; float gap; };
    const Row rows[] = { { valueText (frequency), unitText (frequency), valueFont, 2.0f },
                         { noteText (frequency), centsText (frequency), bookFont, 5.0f } };

    const float blockHeight = rows[0].firstFont.getHeight() + rows[1].firstFont.getHeight();
    float y = ((float) getHeight() - blockHeight) / 2.0f;
    g.setColour (ThemePalette::textPrimary);
    // Each row is centred on its own measured width, so the two rows do not share a left edge.
    for (const auto& row : rows)
    {
        const float rowHeight = row.firstFont.getHeight();
        const float w1 = row.firstFont.getStringWidthFloat (row.first);
        const float w2 = bookFont.getStringWidthFloat (row.second);
        float x = ((float) getWidth() - (w1 + row.gap + w2)) / 2.0f;
        g.setFont (row.firstFont);
        g.drawText (row.first, juce::Rectangle<float> (x, y, w1, rowHeight), juce::Justification::centred, false);
        x += w1 + row.gap;
        g.setFont (bookFont);
        g.drawText (row.second, juce::Rectangle<float> (x, y, w2, rowHeight), juce::Justification::centred, false);
        y += rowHeight;
    }
}
