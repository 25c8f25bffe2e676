#pragma once

#include "LabelParameterAttachment.h"
#include "PopupComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A hover popup of one parameter's value as editable text (54 x 25 px, Book 15,
    centred; a single click edits, a typed value is one gesture). It stays while the
    value is typed and starts hiding when the editor closes away from it.

    A null parameter leaves the text empty, not editable and unbound. Message thread
    only; host changes reach the text through its attachment.
*/
class PopupValueLabel : public PopupComponent, private juce::Label::Listener
{
public:
    PopupValueLabel (juce::RangedAudioParameter* parameter, juce::Component* targetParent);
    ~PopupValueLabel() override;

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int, int) override {}
    void resized() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The hide after the delay, as when the pointer leaves. */
    void startHiding();
    bool isEditingValue() const { return valueLabel.isBeingEdited(); }

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    /** Formats the shown value (a real parameter value) in place of the parameter's
        own text, from the next refresh on. */
    void setTextFunction (std::function<juce::String (float)> valueToText);
    /** Shows the parameter's current value again; nothing without a parameter. */
    void refreshText();

private:
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    juce::RangedAudioParameter* parameter = nullptr;
    juce::Label valueLabel;
    std::unique_ptr<orv::LabelParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupValueLabel)
};
