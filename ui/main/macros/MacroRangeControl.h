#pragma once

#include "ui/foundation/IconButtonWithHover.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MacroMapping;
class MacroRangeAttachment;
class ORVMacroSlider;
class RumblixAudioProcessorEditor;

/** One assignment row of the macro edit list: the macro's letter disc, the target
    parameter's name, the range slider, the invert toggle ("Assign Invert") and the
    remove button ("Remove Assignment").

    Pixels: in a 377 x 40 row the remove button is at (343, 7, 26, 26), invert at
    (309, 7, 26, 26), the slider at (189, 0, 112, 40) and the name at (24, 0, 157, 40).
    Message thread only; edits go through the macro manager and find the assignment
    again by macro and target, so a row outliving its assignment changes nothing.
*/
class MacroRangeControl : public juce::Component
{
public:
    MacroRangeControl (const juce::String& macroID, const juce::String& caption, MacroMapping* mapping,
                       RumblixAudioProcessorEditor& editor);
    ~MacroRangeControl() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ORVMacroSlider& getRangeSlider() noexcept { return *rangeSlider; }
    juce::Label& getNameLabel() noexcept { return *nameLabel; }
    IconButtonWithHover& getInvertButton() noexcept { return invertButton; }
    IconButtonWithHover& getRemoveButton() noexcept { return removeButton; }

private:
    juce::String macroID;
    juce::RangedAudioParameter* macroParameter = nullptr;
    MacroMapping* mapping = nullptr;
    juce::RangedAudioParameter* target = nullptr;
    std::unique_ptr<ORVMacroSlider> rangeSlider;
    std::unique_ptr<MacroRangeAttachment> rangeAttachment;
    std::unique_ptr<juce::Label> nameLabel;
    IconButtonWithHover invertButton;
    IconButtonWithHover removeButton;
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRangeControl)
};
