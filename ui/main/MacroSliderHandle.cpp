/*
 * Draws a round knob handle from back to front (cached shadow, hover halo, disc, letter), with
 * resized placing the disc and paint working from that rectangle and the hover and press ramps.
 */
#include "MacroSliderHandle.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

MacroSliderHandle::MacroSliderHandle (RumblixAudioProcessorEditor& owner) : ControlHandle (owner)
{
    shadowCache.colour = juce::Colour (0x40000000);
    shadowCache.offset = { 0, 4 };
    shadowCache.radius = 40;
    shadowSize = { discSize, discSize };
}

MacroSliderHandle::~MacroSliderHandle() = default;

void MacroSliderHandle::resized()
{
    ControlHandle::resized();

    // With a shadow the disc is centred, at 136 pixels leaving (136 - 68) / 2 = 34 on each side;
    // without one it fills the bounds.
    if (drawShadow)
        disc = { (float) ((getWidth() - discSize) / 2), (float) ((getHeight() - discSize) / 2), (float) discSize,
                 (float) discSize };
    else
        disc = getLocalBounds().toFloat();

    // Must follow the disc's placement, because getHandlePath reads it.
    shadowCache.setPath (getHandlePath());
}

juce::Path MacroSliderHandle::getHandlePath() const
{
    juce::Path path;
    path.addEllipse (disc);
    return path;
}

void MacroSliderHandle::paint (juce::Graphics& g)
{
    const float hover = hoverRamp.value, press = pressRamp.value;

    if (drawShadow)
        shadowCache.draw (g, disc.getTopLeft());

    // For a 68-pixel disc, hover 0.5 gives a halo of 79; at 0 it hides exactly behind the disc.
    const float halo = disc.getWidth() + (90.0f - disc.getWidth()) * hover;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.fillEllipse (juce::Rectangle<float> (halo, halo).withCentre (disc.getCentre()));

    // Divides each channel's distance to white by 1.3: 0 becomes 58, and 255 stays 255.
    const auto brighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) / 1.3f); };
    const juce::Colour bright (brighten (discColour.getRed()), brighten (discColour.getGreen()),
                               brighten (discColour.getBlue()), discColour.getAlpha());
    g.setColour (discColour.interpolatedWith (bright, press));
    g.fillEllipse (disc);

    g.setColour (textColour);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::display).withHeight (46.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
