#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class RumblixAudioProcessorEditor;

/** A combo box bound to one choice parameter: its items are the parameter's choices
    in order (ids 1..n), selection and parameter follow each other with host gestures.
    Optionally a label above the box: labelText, or the parameter's display name when
    that is empty, brightening while the pointer is over the box. A help text shows in
    the help strip while hovered.

    An identifier that names no choice parameter leaves the box empty, disabled and
    unbound. Pixels; message thread only (host changes arrive through the attachment).
*/
class ParamComboBox : public juce::Component
{
public:
    ParamComboBox (RumblixAudioProcessorEditor& editor, const char* parameterId);
    ~ParamComboBox() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    /** The text the label shows: labelText, or the parameter's display name. */
    juce::String getLabelText() const;
    /** The colour the label is drawn in now (brighter while the pointer is over the box). */
    juce::Colour getLabelColour() const;

    juce::ComboBox comboBox;
    bool showLabel = false;
    juce::String labelText;
    juce::Font labelFont;
    int labelGap = 6;
    std::string_view helpText;

private:
    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    bool comboHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamComboBox)
};
