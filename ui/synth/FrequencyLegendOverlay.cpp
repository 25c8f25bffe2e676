/*
 * Draws a frequency scale with divider lines and optional bass region names, and follows the
 * pointer with a readout line, a popup and a help tip. Both directions of the frequency mapping
 * can be replaced; painting uses one to place frequencies, the pointer code uses the other to read
 * them back. mouseMove() stores the pointer position that paint() later draws, and mouseEnter()
 * and mouseExit() show and hide the popup.
 */
#include "FrequencyLegendOverlay.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
// Ten octaves from 20 Hz upwards fill the width: 640 Hz is five octaves up and lies at 0.5, and
// position 1 is 20480 Hz.
float defaultToPosition (float hz) { return std::log2 (hz / 20.0f) / 10.0f; }
float defaultToFrequency (float p) { return 20.0f * std::pow (2.0f, 10.0f * p); }
} // namespace

FrequencyLegendOverlay::FrequencyLegendOverlay (RumblixAudioProcessorEditor& e)
    : frequencyToPosition (defaultToPosition), positionToFrequency (defaultToFrequency), lineColour (ThemePalette::mutedA),
      editor (e)
{
    popup = std::make_unique<FrequencyPopup> (e);
}

FrequencyLegendOverlay::~FrequencyLegendOverlay()
{
    popup.reset();
}

float FrequencyLegendOverlay::toPosition (float hz) const
{
    // An emptied function falls back to the default. The two functions must stay inverses of each
    // other, or the popup shows a frequency that does not match the scale under the pointer.
    return frequencyToPosition ? frequencyToPosition (hz) : defaultToPosition (hz);
}

float FrequencyLegendOverlay::toFrequency (float proportion) const
{
    return positionToFrequency ? positionToFrequency (proportion) : defaultToFrequency (proportion);
}

// The limits 65 and 260 Hz are also the region edges in paint(), so the two places have to change
// together. A limit itself belongs to the upper section: 65 Hz gets the Main Bass text.
const char* FrequencyLegendOverlay::helpTextFor (float hz)
{
    if (hz < 30.0f)
        return "Frequencies below 30Hz can't be heard on most speakers";
    if (hz < 65.0f)
        return "The Sub Bass section contains low frequencies that are felt more than heard";
    if (hz < 260.0f)
        return "The Main Bass section affects how fat or thin a sound is";
    return "The Harmonics section is out of the bass range, but can help your bass sound cut through the mix";
}

void FrequencyLegendOverlay::resized()
{
    popup->setSize (70, 36);
}

void FrequencyLegendOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float width = (float) w;

    const int bottomBand = juce::jmin (h, 25);
    // The lowest 25 px hold the scale row, so at a height of 100 the dividers end at y = 75 and
    // the labels fill y = 83 to 92.
    const int e = h - bottomBand;
    const int right = juce::jmax (w - 16, 0) + 8;
    const int rowHeight = juce::jmax (bottomBand - 16, 0);

    int namesBand = 0, namesHeight = 0;
    int dividerTop = 0;
    if (showBandNames)
    {
        namesBand = juce::jmin (e, 25);
        namesHeight = juce::jmax (namesBand - 16, 0);
        dividerTop = namesBand;
    }

    g.setColour (lineColour);
    for (int f : dividerFrequencies)
    {
        const float x = toPosition ((float) f) * width;
        g.drawLine (x, (float) dividerTop, x, (float) e, 1.0f);
    }

    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    g.setFont (font);

    // Scale row.
    const float lineY = (float) e + 8.0f + (float) rowHeight / 2.0f;
    float runningStart = 8.0f;
    // Draws one label and the piece of scale line that leads up to it, leaving 4 px free on both
    // sides. A label 20 px wide centred at 100 ends the line at 86 and lets the next piece start
    // at 114. As runningStart carries over, labels have to come in rising order.
    auto placeLabel = [&] (const juce::String& text, float cx)
    {
        const float tw = font.getStringWidthFloat (text);
        const float hw = tw / 2.0f;
        if (cx - hw < 8.0f)
        {
            // A label pushed in from the left edge has no room for a line before it.
            cx = 8.0f + hw;
        }
        else
        {
            if (cx + hw > (float) right)
                cx = (float) right - hw;
            g.drawLine (runningStart, lineY, cx - hw - 4.0f, lineY, 1.0f);
        }
        g.drawText (text, juce::Rectangle<float> (cx - hw - 4.0f, (float) e + 8.0f, tw + 8.0f, (float) rowHeight),
                    juce::Justification::centred, true);
        runningStart = cx + hw + 4.0f;
    };

    // Placed before the numbers, because it stands to the left of them and starts the line.
    if (unitStyle == 1)
        placeLabel ("Hz", 34.0f);
    for (size_t i = 0; i < labelFrequencies.size(); ++i)
    {
        const int f = labelFrequencies[i];
        // Only whole thousands are shortened: 2000 becomes "2k", 1500 stays "1500", and 0 is kept
        // from becoming "0k".
        auto text = (f % 1000 == 0 && f != 0) ? juce::String (f / 1000) + "k" : juce::String (f);
        if (unitStyle == 2 && i == 0)
            text += " Hz";
        placeLabel (text, toPosition ((float) f) * width);
    }
    const float endLineY = (float) (e + 8 + rowHeight / 2);
    // Closes the scale from the last label to the right margin.
    g.drawLine (runningStart, endLineY, (float) right, endLineY, 1.0f);

    // Region names.
    if (showBandNames)
    {
        const float nameLineY = (float) (8 + namesHeight / 2);
        // Each entry is the right end of a region's line, and the next region's name starts 4 px
        // after it. With the default mapping and 600 px, 65 Hz lies at about 102, so "Main Bass"
        // starts at 106.
        const float edges[] = { toPosition (65.0f) * width, toPosition (260.0f) * width, (float) right };
        const char* const names[] = { "Sub", "Main Bass", "Harmonics" };

        for (int i = 0; i < 3; ++i)
        {
            const int textWidth = (int) font.getStringWidthFloat (names[i]);
            int x = 0, space = 0;
            if (i == 0)
            {
                x = 8 + juce::jmin (right - 8, 8);
                space = right - 16;
            }
            else
            {
                x = (int) (edges[i - 1] + 4.0f);
                space = juce::jmax (right - x, 0);
            }
            // A name that does not fit is narrowed to the space left, and the gap after it shrinks
            // as well.
            const int nameWidth = juce::jmin (space, textWidth);
            g.drawText (names[i], x, 8, nameWidth, namesHeight, juce::Justification::centred, true);
            const int gap = juce::jmin (space - nameWidth, 4);
            g.drawLine ((float) (x + nameWidth + gap), nameLineY, edges[i], nameLineY, 1.0f);
        }
    }

    // Drawn last, so the line lies over the labels; it reaches 5 px past both ends of the
    // dividers.
    if (showHoverReadout && isMouseOver (true))
    {
        g.setColour (ThemePalette::textPrimary);
        const float top = showBandNames ? (float) namesBand - 5.0f : -5.0f;
        g.drawLine (hoverX, top, hoverX, (float) e + 5.0f, 1.0f);
    }
}

void FrequencyLegendOverlay::mouseMove (const juce::MouseEvent& e)
{
    const float w = (float) getWidth();
    const float x = e.position.x;
    hoverX = x < 0.0f ? 0.0f : juce::jmin (x, w);

    popup->frequency = toFrequency (w > 0.0f ? hoverX / w : 0.0f);
    // The popup is 70 px wide, so keeping its centre 39 px from the edges leaves 4 px beside it.
    // The hover line itself still follows the pointer to the very edge.
    const float centreX = juce::jmax (39.0f, juce::jmin (x, w - 39.0f));
    auto centre = juce::Point<float> (centreX, -13.0f);
    // The popup is positioned in the main window's coordinates, not in this component's.
    centre = editor.getMainWindow().getLocalPoint (this, centre);
    popup->setCentrePosition (centre.roundToInt());
    popup->repaint();

    if (x >= 0.0f && x < w && e.position.y >= 0.0f && e.position.y < (float) getHeight())
        editor.getMainWindow().showHelpTip (helpTextFor (toFrequency (x / w)));
    else
        HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());

    repaint();
}

void FrequencyLegendOverlay::mouseEnter (const juce::MouseEvent&)
{
    if (showHoverReadout)
        popup->show (false);
}

void FrequencyLegendOverlay::mouseExit (const juce::MouseEvent&)
{
    if (showHoverReadout)
        popup->hide (false, false);
    // Not tied to showHoverReadout, since mouseMove() shows the tip in either case.
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    // Redraws without the hover line, which paint() draws only while the mouse is over the
    // component.
    repaint();
}
