#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MacroAudioParameter;
class RumblixAudioProcessorEditor;

/** A macro's title row in the macro edit list: the macro's letter on a disc in the
    blob's foreground colour and its name as a label that a single click edits. An
    edit is written with MacroManager::setMacroLabel (which posts message 31).

    Pixels: the disc is 16 x 16, the label starts 24 px in and is 21 px high.
    Message thread only.
*/
class MacroRangeTitle : public juce::Component
{
public:
    MacroRangeTitle (const juce::String& macroID, MacroAudioParameter* macro, RumblixAudioProcessorEditor& editor);
    ~MacroRangeTitle() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The macro's letter on a 16-pixel disc in the live blob colour; the list's rows
        draw the same disc. */
    static void paintLetterDisc (juce::Graphics& g, RumblixAudioProcessorEditor& editor, const juce::String& macroID,
                                 juce::Rectangle<int> circle);

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    /** True while the name's text editor is open. */
    bool isEditing() const { return titleLabel->isBeingEdited(); }

private:
    std::unique_ptr<juce::Label> titleLabel;
    RumblixAudioProcessorEditor& editor;
    MacroAudioParameter* macro = nullptr;
    juce::String macroID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroRangeTitle)
};
