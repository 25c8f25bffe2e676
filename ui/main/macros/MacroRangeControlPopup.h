#pragma once

#include "MacroRangeAttachment.h"
#include "ORVMacroSlider.h"
#include "ui/foundation/IconButtonWithHover.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MacroMapping;
class RumblixAudioProcessorEditor;

/** Edits one macro assignment: the range slider of the target, the invert toggle ("Assign Invert") and "Clear", which
    removes the assignment and calls the close callback.

    The assignment is named by its macro ("macroA"/"macroB") and target parameter and
    looked up again before every write, so a mapping removed or replaced elsewhere is
    never written through. Message thread only.
*/
class MacroRangeControlPopup : public juce::Component
{
public:
    MacroRangeControlPopup (RumblixAudioProcessorEditor& editor, const juce::String& macroID,
                            const juce::String& parameterID, std::function<void()> onClose);
    ~MacroRangeControlPopup() override;

    void resized() override;

    /** The macro's mapping of the parameter, or null when there is none (now). */
    static MacroMapping* findMapping (RumblixAudioProcessorEditor& editor, const juce::String& macroID,
                                      const juce::String& parameterID);

    RumblixAudioProcessorEditor& editor;
    juce::String macroID;
    juce::String parameterID;
    juce::RangedAudioParameter* macroParameter = nullptr;
    std::unique_ptr<ORVMacroSlider> rangeSlider;
    std::unique_ptr<MacroRangeAttachment> rangeAttachment;
    IconButtonWithHover invertButton;
    orv::RoundedButton clearButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRangeControlPopup)
};
