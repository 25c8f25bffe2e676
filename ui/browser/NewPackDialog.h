#pragma once

#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DialogField;
class RumblixAudioProcessorEditor;

/** The "New Pack" overlay of the preset browser: a 282 x 163 panel with a name field
    (at most 32 characters) and Save / Cancel on a dimmed background. It only checks
    the name (PresetNameRule) and hands an accepted one to onCreate; a refused one is
    explained in a red line above the buttons. onClose is called for Cancel and for a
    click outside the panel. Sizes in pixels; message thread only.
*/
class NewPackDialog : public juce::Component
{
public:
    static constexpr const char* emptyNameMessage = "You'll need to name the preset first!";
    static constexpr const char* invalidNameMessage = "Ooops! You've got some funny letters in the patch name";

    explicit NewPackDialog (RumblixAudioProcessorEditor& editor);
    ~NewPackDialog() override;

    /** Checks the typed name and hands it on (Return or Save). */
    void submit();
    /** Shows a message in the panel (a refusal, or why the pack could not be made). */
    void showMessage (const juce::String& text);

    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void (juce::String)> onCreate;
    juce::Rectangle<float> panelBounds;
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<juce::TextEditor> nameField;
    juce::Label messageLine;
    std::unique_ptr<orv::RoundedButton> saveButton;
    std::unique_ptr<orv::RoundedButton> cancelButton;

private:
    std::unique_ptr<DialogField> nameTyping;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewPackDialog)
};
