#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The preset column of the browser: a list box named "preset listbox" without a
    background of its own, on which hovering never selects a row. Rows come from its
    PresetListBoxModel. Message thread only.
*/
class PresetListBox : public juce::ListBox
{
public:
    PresetListBox (const juce::String& name, juce::ListBoxModel* model, RumblixAudioProcessorEditor* editor);
    ~PresetListBox() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}

    RumblixAudioProcessorEditor* editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListBox)
};
