#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class RumblixAudioProcessorEditor;

/** The compact knob of one macro ("macroA" or "macroB") in the top bar: a dial bound
    to the macro's parameter and the macro's name.

    A stand-in until the macro GUI lands: it has the fields the top bar sets (help
    text, name label, idle colour, mapping flag) and a plain dial, but no drag handle,
    no hover messages and no label editing. The full knob replaces it here unchanged
    for its owners. Message thread only.
*/
class MacroParamKnob : public juce::Slider
{
public:
    MacroParamKnob (RumblixAudioProcessorEditor& editor, const juce::String& macroId);
    ~MacroParamKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::string_view helpText;
    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String letter;
    juce::Label nameLabel;
    juce::String macroId;
    juce::Rectangle<int> dialArea;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool hasMappings = false;
    juce::Colour idleColour { 0xff525660 };
    juce::Colour idleTrackColour { 0xff3a3d44 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroParamKnob)
};
