/*
 * Lays out and paints a slider handle whose visible body can be smaller than its component. On a
 * resize the body is worked out first and its outline then goes to the shadow cache; paint reads
 * that stored body, so it needs a size to have been set.
 */
#include "MasterSliderHandle.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"

MasterSliderHandle::MasterSliderHandle (RumblixAudioProcessorEditor& owner) : ControlHandle (owner)
{
    drawShadow = true;
    shadowCache.colour = juce::Colour (0x40000000);
    shadowCache.offset = { 0, 4 };
    shadowCache.radius = 10;
}

MasterSliderHandle::~MasterSliderHandle() = default;

void MasterSliderHandle::resized()
{
    ControlHandle::resized();

    // The spare room is split evenly: a 37 x 60 component with a 23 x 38 body puts it at (7, 11).
    // Without a shadow the body fills the component.
    body = drawShadow ? juce::Rectangle<float> ((float) (getWidth() - bodySize.x) / 2.0f,
                                                (float) (getHeight() - bodySize.y) / 2.0f, (float) bodySize.x,
                                                (float) bodySize.y)
                      : getLocalBounds().toFloat();
    shadowCache.setPath (getHandlePath());
}

juce::Path MasterSliderHandle::getHandlePath() const
{
    juce::Path path;
    path.addRoundedRectangle (body, 2.0f);
    return path;
}

void MasterSliderHandle::paint (juce::Graphics& g)
{
    const auto shown = juce::Rectangle<float> ((float) (int) body.getX(), (float) (int) body.getY(), body.getWidth(),
                                               body.getHeight());

    if (drawShadow)
        shadowCache.draw (g, shown.getTopLeft());

    const float t = hoverRamp.value;
    const auto fill = fillColour.withAlpha ((juce::uint8) 0xbf).interpolatedWith (fillColour, t);
    const auto line = lineColour.withAlpha ((juce::uint8) 0xbf).interpolatedWith (lineColour, t);

    g.setColour (fill);
    g.fillRoundedRectangle (shown, 2.0f);

    // Three one-pixel lines leave four gaps: for a width of 23, s is 5 and the lines sit 5, 11 and
    // 17 pixels in.
    const int s = (int) ((shown.getWidth() - 3.0f) * 0.25f);
    const int x = (int) shown.getX();
    const float top = shown.getY() + 5.0f;
    const float height = juce::jmax (shown.getHeight() - 10.0f, 0.0f);
    g.setColour (line);
    for (int gripX : { x + s, x + 2 * s + 1, x + 3 * s + 2 })
        g.fillRect (juce::Rectangle<float> ((float) gripX, top, 1.0f, height));
}
