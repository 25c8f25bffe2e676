#pragma once

#include "engine/parameters/XMLProvider.h"
#include "engine/processor/MessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

namespace orv
{
class Drawable;
}

/** The sample editor's "Root Note" button: the caption, the root note's name (C4 for
    MIDI note 60) and a down arrow. It follows the "note" property of the "Sample"
    child of the synth manager's "SYNTH" tree through a juce::Value, rebinding when
    that tree is replaced or a sample is set (message 1). A click, wired by its owner
    to showPicker, opens the root-note picker in a call-out box.

    Message thread only.
*/
class RootNoteButton : public juce::Button,
                       public XMLProvider::Listener,
                       public juce::Value::Listener,
                       public orv::MessageListener,
                       public juce::AsyncUpdater
{
public:
    RootNoteButton (RumblixAudioProcessorEditor&);
    ~RootNoteButton() override;

    /** Makes rootNoteValue refer to the current "note" property and repaints later. */
    void bindToRootNote();

    /** Opens a picker in a call-out box over the main window; the button stays lit
        until the box closes. */
    void showPicker();

    /** "C4" for 60, "C-1" for 0; empty outside 0..127. */
    static juce::String getNoteName (int note);

    /** The text the button shows for the bound value: "-" when disabled. */
    juce::String getNoteText() const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void valueChanged (juce::Value& value) override;
    void stateChanged (const juce::ValueTree& newState) override;
    void handleMessage (const orv::Message& message) override;
    void handleAsyncUpdate() override;

    juce::Value rootNoteValue;
    bool pickerOpen = false;
    std::unique_ptr<orv::Drawable> arrowIcon;

    static constexpr const char* helpText = "Click to open a popup for setting the root note of the sample";

private:
    bool isEffectivelyDisabled() const;

    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootNoteButton)
};
