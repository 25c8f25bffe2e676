#pragma once

#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

namespace orv
{
/** The strip that shows the playing preset, with favourite, options, previous and next
    buttons; style 0 is the top-bar look, 1 the macro-page look. A click on the strip
    runs onClick (the owner's). For now it draws a plain strip.

    Message thread only.
*/
class PresetButton : public juce::Button
{
public:
    enum Style
    {
        topBar = 0,
        macroPage = 1
    };

    PresetButton (RumblixAudioProcessorEditor& editor, int style);
    ~PresetButton() override;

    /** Applies the colours of the current style to the four small buttons. */
    void updateStyle();

    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    RumblixAudioProcessorEditor& editor;
    int style = topBar;
    /** Called for the save-as request of the options menu. */
    std::function<void()> onSavePresetRequested;
    /** Colour of texts and small buttons in the macro-page look. */
    juce::Colour tintColour;
    std::unique_ptr<RoundedButton> favouriteButton;
    std::unique_ptr<RoundedButton> optionsButton;
    std::unique_ptr<RoundedButton> nextButton;
    std::unique_ptr<RoundedButton> previousButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
};
} // namespace orv
