#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** One channel strip of the Mixer panel: icon, caption, volume slider with level, mute. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class MixerControl : public juce::Component
{
public:
    MixerControl (RumblixAudioProcessorEditor&, const juce::String& /*volumeId*/, const juce::String& /*levelValueId*/, const juce::String& /*muteId*/, int /*iconPadding*/, const juce::String& /*caption*/, juce::Drawable* /*icon*/, juce::Colour /*colour*/);
    ~MixerControl() override;

    /** The help texts of the volume slider and the mute button (set by the Mixer panel). */
    void setHelpTexts (const juce::String& volumeHelp, const juce::String& muteHelp);
    juce::String volumeHelpText, muteHelpText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerControl)
};
