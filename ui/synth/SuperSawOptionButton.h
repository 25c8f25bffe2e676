#pragma once

#include "ui/foundation/RoundedButton.h"
#include "ui/synth/SuperSawOptionsPopup.h"
#include "ui/synth/SuperSawPopupCloser.h"
#include "ui/synth/WaveSelectorOptionButton.h"

class RumblixAudioProcessorEditor;

/** The wave selector's "Super" button: a wave button with a small drop-down arrow along
    its bottom edge that opens and closes the super-oscillator options popup (394 x 194
    px, centred under the button in the main window, 4 px below it). The arrow is
    tinted in the selector colour exactly while Super is the chosen wave. A click
    anywhere outside the popup closes it and switches the arrow off.

    Message thread only.
*/
class SuperSawOptionButton : public WaveSelectorOptionButton, private juce::Button::Listener
{
public:
    SuperSawOptionButton (RumblixAudioProcessorEditor& editor, juce::Colour colour, int radioGroupId);
    ~SuperSawOptionButton() override;

    void resized() override;

    orv::RoundedButton& getArrow() noexcept { return arrow; }
    SuperSawOptionsPopup& getPopup() noexcept { return *popup; }
    SuperSawPopupCloser& getCloser() noexcept { return *closer; }

    static constexpr int popupWidth = 394;
    static constexpr int popupHeight = 194;

private:
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    /** Also catches toggle changes made without listener notification. */
    void buttonStateChanged() override;
    void followToggleState();
    void placePopup();
    void arrowClicked();
    void popupHidden();

    bool lastToggleState = false;
    orv::RoundedButton arrow;
    std::unique_ptr<SuperSawOptionsPopup> popup;
    std::unique_ptr<SuperSawPopupCloser> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuperSawOptionButton)
};
