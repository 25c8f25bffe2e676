#pragma once

#include "ui/foundation/AnimatedButton.h"
#include "ui/foundation/Drawable.h"

#include <memory>

class RumblixAudioProcessorEditor;

/** The round close button of a macro assignment popup: a disc in the blob foreground
    colour bearing the macro letter, which turns into a close cross while hovered.
    Message thread only.
*/
class MacroExitButton : public orv::AnimatedButton
{
public:
    MacroExitButton (RumblixAudioProcessorEditor& editor, const juce::String& letter);
    ~MacroExitButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour letterColour;
    std::unique_ptr<orv::Drawable> icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroExitButton)
};
