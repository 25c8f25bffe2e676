#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class MacroManager;
class MacroMapping;
class ORVMacroSlider;

/** Connects an ORVMacroSlider to one macro assignment: gives the slider the target
    parameter's range (skew included) and value texts, writes every slider change
    into the assignment's normalised range and into the macro manager's "MACROS"
    tree, and repaints the slider (its target marker) when the macro moves.

    The assignment is found again by macro and target before each write, so a slider
    whose assignment was removed, moved to the other macro or replaced by a preset
    writes nothing.

    Message thread, except parameterValueChanged, which may come on any thread (the
    audio thread for automation and MIDI) and only schedules a repaint.
*/
class MacroRangeAttachment : private juce::AudioProcessorParameter::Listener,
                             private juce::AsyncUpdater,
                             private juce::Slider::Listener
{
public:
    MacroRangeAttachment (juce::RangedAudioParameter& macroParameter, MacroMapping& mapping, ORVMacroSlider& slider,
                          MacroManager& macroManager);
    ~MacroRangeAttachment() override;

    /** The assignment this attachment edits, looked up afresh; null once it is gone. */
    MacroMapping* findMapping() const;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    void rewriteMacrosState();

    ORVMacroSlider& slider;
    juce::RangedAudioParameter& macroParameter;
    juce::RangedAudioParameter* target = nullptr;
    juce::NormalisableRange<double> range;
    MacroManager& macroManager;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRangeAttachment)
};
