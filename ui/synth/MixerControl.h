#pragma once

#include "ui/foundation/FadingCompContainer.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/synth/MixerSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class RumblixAudioProcessorEditor;

/** One channel strip of the Mixer panel: a 24 x 24 mute button with the channel's
    icon (the on/off symbol while hovered) beside the channel's volume slider with its
    live level. Muting, by click or by the parameter, greys the slider over 160 ms
    (ten 16 ms fade ticks) and back.

    Pixels; message thread only.
*/
class MixerControl : public juce::Component, public FadingCompContainer
{
public:
    MixerControl (RumblixAudioProcessorEditor& editor, const juce::String& volumeId, const juce::String& levelValueId,
                  const juce::String& muteId, int iconPadding, const juce::String& caption, juce::Drawable* icon,
                  juce::Colour colour);
    ~MixerControl() override;

    /** The help texts of the volume slider and the mute button (set by the Mixer panel). */
    void setHelpTexts (const juce::String& volumeHelp, const juce::String& muteHelp);
    juce::String volumeHelpText, muteHelpText;

    void resized() override;

    MixerSlider& getSlider() noexcept { return slider; }
    orv::RoundedButton& getMuteButton() noexcept { return muteButton; }
    juce::Colour getColour() const noexcept { return colour; }

private:
    void muteStateChanged();

    RumblixAudioProcessorEditor& editor;
    juce::Colour colour;
    // The help texts as the controls' string views see them.
    std::string volumeHelpStorage, muteHelpStorage;
    orv::RoundedButton muteButton;
    std::unique_ptr<juce::ButtonParameterAttachment> muteAttachment;
    MixerSlider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerControl)
};
