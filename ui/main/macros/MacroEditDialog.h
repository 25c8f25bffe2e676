#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The side panel that lists the macros' assignments; the main window slides it in
    from the right edge. For now a plain panel.

    Message thread only.
*/
class MacroEditDialog : public juce::Component
{
public:
    explicit MacroEditDialog (RumblixAudioProcessorEditor& editor);
    ~MacroEditDialog() override;

    /** Rebuilds the assignment list; run right before the dialog is shown. */
    void refresh();

    void paint (juce::Graphics& g) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroEditDialog)
};
