/*
 * Gives the toggle switch the blob editor's colours and drops control- and right-presses before
 * the base class sees them.
 */
#include "BlobMixerSwitch.h"

#include "shared/identifiers/ThemePalette.h"

namespace BlobMixer
{
Switch::Switch (RumblixAudioProcessorEditor* editor) : ToggleButtonSwitch (editor)
{
    thumbColour = juce::Colour (0xff000000);
    thumbColourOff = ThemePalette::textSecondary;
    trackColour = ThemePalette::accent;
    trackColourOff = ThemePalette::controlBackground;
}

void Switch::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() || e.mods.isRightButtonDown())
        return;
    ToggleButtonSwitch::mouseDown (e);
}

void Switch::paintButton (juce::Graphics& g, bool, bool)
{
    // The hover and press flags are ignored, so neither state is passed to the drawing.
    drawSwitch (g, getLocalBounds().toFloat());
}
} // namespace BlobMixer
