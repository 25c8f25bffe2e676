#pragma once

#include "WaveSelectorOptionButton.h"
#include "WaveSelectorParamAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The row of wave buttons that picks a wave by its picture. Mode 0 edits the
    oscillator's wave ("Sine", "Triangle", "Saw", "Square", "Super"; the "Square"
    button selects the choice "Pulse"), mode 1 the LFO's shape ("Sine" .. "Square",
    "Noise"). Button i stands for the normalised value i / 4. A parameter that is
    missing or not a choice leaves the buttons toggling among themselves, unbound.

    Layout: each button is its caption's width (at least 24 px) plus 24 px wide; the
    rest of the width is shared out as equal gaps (negative gaps overlap). Rows are
    60 px high (mode 0) or 44 px (mode 1), centred vertically.

    Message thread only.
*/
class WaveSelectorButtons : public juce::Component
{
public:
    WaveSelectorButtons (RumblixAudioProcessorEditor& editor, int mode);
    ~WaveSelectorButtons() override;

    void resized() override;

    int getMode() const noexcept { return mode; }
    juce::Colour getColour() const noexcept { return colour; }
    /** The bound choice parameter; null when unbound. */
    juce::AudioParameterChoice* getParameter() const noexcept { return parameter; }
    int getNumButtons() const noexcept { return (int) buttons.size(); }
    WaveSelectorOptionButton& getButton (int index) const { return *buttons[(size_t) index]; }
    /** The index of the button that is on; -1 when none is. */
    int getSelectedIndex() const;

    static constexpr int oscillatorMode = 0;
    static constexpr int lfoMode = 1;

private:
    RumblixAudioProcessorEditor& editor;
    juce::AudioParameterChoice* parameter = nullptr;
    int mode = oscillatorMode;
    juce::Colour colour;
    std::vector<std::unique_ptr<WaveSelectorOptionButton>> buttons;
    std::unique_ptr<WaveSelectorParamAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSelectorButtons)
};
