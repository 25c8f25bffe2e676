/*
 * Ties an assignment, a slider and an attachment together in two steps, so that a test can set the
 * mapping's range between construction and attach(). Destruction undoes this in reverse and takes
 * the cutoff off both macros, which leaves the shared processor ready for the next test.
 */
#pragma once

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroRangeAttachment.h"
#include "ui/main/macros/ORVMacroSlider.h"

#include <memory>

namespace rumblix::test
{
/** A range slider with its attachment on a real assignment of the (skewed) filter
    cutoff to macro A, as the assignment popup and the edit dialog build them. */
struct MacroSliderRig
{
    static inline const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };

    // The assignment is made here but not yet attached. macro is null if the parameter is not a
    // MacroAudioParameter, and attach() dereferences both macro and mapping.
    MacroSliderRig (RumblixAudioProcessor& processor, RumblixAudioProcessorEditor& editor, int width = 112)
        : manager (processor.getMacroManager()),
          macro (dynamic_cast<MacroAudioParameter*> (processor.getParamManager().getParameter ("macroA"))),
          target (processor.getParamManager().getParameter (cutoffID))
    {
        mapping = manager.assignParameterToMacro (cutoffID, "macroA");
        slider = std::make_unique<ORVMacroSlider> (editor, macro, target);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setSize (width, 40);
    }

    // Call this while the assignment is still on macro A, since it hands out a reference to the
    // mapping.
    void attach() { attachment = std::make_unique<MacroRangeAttachment> (*macro, *mapping, *slider, manager); }

    ~MacroSliderRig()
    {
        // The attachment refers to the slider, so it goes first. Both macros are cleared because a
        // test may have moved the cutoff from A to B.
        attachment.reset();
        slider.reset();
        manager.removeParameterFromMacro (cutoffID, "macroA");
        manager.removeParameterFromMacro (cutoffID, "macroB");
    }

    MacroManager& manager;
    MacroAudioParameter* macro = nullptr;
    juce::RangedAudioParameter* target = nullptr;
    // Not owned by the rig; do not read it after the assignment has been moved or removed.
    MacroMapping* mapping = nullptr;
    std::unique_ptr<ORVMacroSlider> slider;
    std::unique_ptr<MacroRangeAttachment> attachment;
};
} // namespace rumblix::test
