/*
 * Keeps the help texts for the volume slider and the mute button as plain strings, where a later
 * call to setHelpTexts replaces both.
 */
#include "MixerControl.h"

MixerControl::MixerControl (RumblixAudioProcessorEditor&, const juce::String& /*volumeId*/, const juce::String& /*levelValueId*/, const juce::String& /*muteId*/, int /*iconPadding*/, const juce::String& /*caption*/, juce::Drawable* /*icon*/, juce::Colour /*colour*/)
{
}

MixerControl::~MixerControl() = default;

void MixerControl::setHelpTexts (const juce::String& volumeHelp, const juce::String& muteHelp)
{
    volumeHelpText = volumeHelp;
    muteHelpText = muteHelp;
}
