/*
 * Paints a triangular marker from back to front: glow, filled and outlined triangle, then dot. The
 * hover and press ramps of ControlHandle set the glow's width and the dot's size, and pointsRight
 * is read at each paint, so changing it takes effect with the next repaint.
 */
#include "SamplerTimeHandle.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

SamplerTimeHandle::SamplerTimeHandle (RumblixAudioProcessorEditor& editorToUse, bool shouldPointRight)
    : ControlHandle (editorToUse), pointsRight (shouldPointRight)
{
    centreColour = ThemePalette::panelBackground;
    ringColour = ThemePalette::sampleLoopMarker;
}

juce::Path SamplerTimeHandle::triangle (juce::Rectangle<float> box, bool right, float cornerRadius)
{
    juce::Path p;
    if (right)
    {
        p.startNewSubPath (box.getTopLeft());
        p.lineTo (box.getRight(), box.getCentreY());
        p.lineTo (box.getBottomLeft());
    }
    else
    {
        p.startNewSubPath (box.getTopRight());
        p.lineTo (box.getX(), box.getCentreY());
        p.lineTo (box.getBottomRight());
    }
    // Closing the path first makes the starting point a corner like the other two, so it is
    // rounded as well.
    p.closeSubPath();
    return p.createPathWithRoundedCorners (cornerRadius);
}

void SamplerTimeHandle::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float s = pointsRight ? 1.0f : -1.0f;
    const float hoverAmount = getHoverRamp().value;
    const float pressAmount = getPressRamp().value;

    // A glow around the outer shape that grows while hovered.
    if (hoverAmount > 0.0f)
    {
        g.setColour (ringColour.withAlpha ((juce::uint8) 0x33));
        // At 28 x 30 pointing right, the box starts at x 4.5 + 1 = 5.5, y 4. The shift s follows
        // the tip.
        g.strokePath (triangle ({ (w - 19.0f) / 2.0f + s, (h - 22.0f) / 2.0f, 19.0f, 22.0f }, pointsRight, 2.0f),
                      juce::PathStrokeType (8.0f * hoverAmount));
    }

    const auto inner = triangle ({ (w - 14.0f) / 2.0f, (h - 16.0f) / 2.0f, 14.0f, 16.0f }, pointsRight, 1.0f);
    g.setColour (centreColour);
    g.fillPath (inner);
    g.setColour (ringColour);
    g.strokePath (inner, juce::PathStrokeType (4.0f));

    // Half pressed gives a side of 4.75; fully pressed gives 0 and the dot is skipped.
    const float side = 9.5f * (1.0f - pressAmount);
    if (side > 0.0f)
    {
        // At 28 x 30 the dot is centred at x 12 when pointing right and x 16 when pointing left, 2
        // px from the middle towards the flat side.
        const juce::Rectangle<float> dotBox ((w - 14.0f) / 2.0f + 2.25f - 2.0f * s, (h - 16.0f) / 2.0f + 3.25f, 9.5f, 9.5f);
        g.fillRect (dotBox.withSizeKeepingCentre (side, side));
    }
}
