#pragma once

#include "ui/foundation/PopupValueLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class RumblixAudioProcessorEditor;

/** A stereo width parameter as a half disc: a wedge centred on 12 o'clock opens with
    the value and fills the half disc at the range's end; at 0 only a vertical line
    shows. A vertical drag changes the value relative to the press (down widens, 90 px
    for the whole range). The value ("Off", or a percentage such as "35 %") shows in a
    popup below while hovered; the caption "Width" is drawn above when showCaption is
    on. An identifier that names no parameter leaves the control unbound, without
    popup.

    Pixels; message thread only (host changes arrive through the attachments).
*/
class StereoWidthParamControl : public juce::Slider
{
public:
    StereoWidthParamControl (RumblixAudioProcessorEditor& editor, const juce::String& parameterId);
    ~StereoWidthParamControl() override;

    /** Gives valuePopup its text and shows the current value. */
    void initPopupLabel();
    /** "Off" for exactly 0, else the value in percent, rounded, followed by " %". */
    static juce::String valueText (float value);

    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    const juce::Path& getBackground() const noexcept { return background; }
    /** The normalised value 0..1 the wedge shows. */
    float getFill();

    juce::String caption { "Width" };
    int captionGap = 9;
    std::string_view helpText { "Widens the stereo image of the sound while keep the bass in mono" };
    bool showCaption = false;
    juce::Font font;
    juce::Colour colour;
    /** Null when the parameter is missing; owners may replace it (then call initPopupLabel). */
    std::unique_ptr<PopupValueLabel> valuePopup;

private:
    float captionSpace() const;
    bool isInUse();

    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
    juce::Path background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoWidthParamControl)
};
