#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

/** Desktop-wide mouse listener of a macro assignment popup: a mouse-down anywhere in
    the application outside the popup and outside the dials of the top bar's two macro
    knobs calls onOutsideClick. Registers itself on construction and leaves on
    destruction. Message thread only.
*/
class MacroConfigPopupCloser : public juce::MouseListener
{
public:
    MacroConfigPopupCloser (juce::Component& popup, RumblixAudioProcessorEditor& editor);
    ~MacroConfigPopupCloser() override;

    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onOutsideClick;
    juce::WeakReference<juce::Component> popup;
    RumblixAudioProcessorEditor& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroConfigPopupCloser)
};
