#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/main/macros/DraggableMacroHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class RumblixAudioProcessorEditor;

/** The compact control of one macro ("macroA" or "macroB") in the top bar: from left
    to right the drag handle that assigns the macro, a 32-pixel dial bound to the
    macro's parameter and the macro's name, edited by a single click and stored with
    the macro manager. The dial paints in the blob's colours once the macro drives a
    parameter, in idle greys before. Hovering any part posts message 28, leaving all
    of them 29; mapping (30) and label (31) changes come back from the macro manager.

    Pixels; message thread only (a host change of the macro reaches the dial through
    the parameter attachment's asynchronous update).
*/
class MacroParamKnob : public juce::Slider,
                       public orv::MessageListener,
                       public juce::Label::Listener
{
public:
    MacroParamKnob (RumblixAudioProcessorEditor& editor, const juce::String& macroId);
    ~MacroParamKnob() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void handleMessage (const orv::Message& message) override;

    std::string_view helpText;
    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String letter;
    juce::Label nameLabel;
    juce::String macroId;
    juce::Rectangle<int> dialArea;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool hasMappings = false;
    DraggableMacroHandle handle;
    juce::Colour idleColour { 0xff525660 };
    juce::Colour idleTrackColour { 0xff3a3d44 };

private:
    void postHover (int messageId);
    juce::String storedLabel() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroParamKnob)
};
