#pragma once

#include "ui/browser/PresetButton.h"
#include "ui/foundation/DraggableWaveFile.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/main/RecordButton.h"
#include "ui/main/macros/MacroParamKnob.h"
#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The 56-pixel bar above the synth and settings pages: from left to right the record
    button (with the strip that offers the finished recording for dragging out over
    it), the preset button, and a dark well with the two macro knobs and the button of
    the macro edit dialog. It opens dialogs only by action strings to the main window
    ("show preset dialog", "show saveas dialog", "show macro edit dialog", "hide macro
    edit dialog"); the knobs' name colours follow the blob's foreground colour.
    Pixels; message thread only.
*/
class TopBar : public juce::Component, public juce::ActionBroadcaster, public vtutil::ValueTreePropertyChangeListener
{
public:
    explicit TopBar (RumblixAudioProcessorEditor& editor);
    ~TopBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<orv::PresetButton> presetButton;
    DraggableWaveFile recordStrip;
    std::unique_ptr<RecordButton> recordButton;
    std::unique_ptr<MacroParamKnob> macroKnobA, macroKnobB;
    std::unique_ptr<orv::RoundedButton> macroEditButton;
    juce::Rectangle<int> macroWell;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
