#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;
class SuperSawOptionsPopup;

/** Closes the super-oscillator options popup on a mouse-down anywhere in the program
    outside it. Registered with the desktop as a global mouse listener only while the
    popup is open. Presses inside the popup, while one of its combo menus is open, or
    on the top bar's two macro knobs (so that a macro can be dragged onto a popup
    control) keep it open.

    Message thread only.
*/
class SuperSawPopupCloser : public juce::MouseListener
{
public:
    SuperSawPopupCloser (RumblixAudioProcessorEditor& editor, SuperSawOptionsPopup& popup);
    ~SuperSawPopupCloser() override;

    /** Starts listening to the desktop (once). */
    void startListening();
    /** Stops listening, when listening. */
    void stopListening();
    bool isListening() const noexcept { return popupOpen; }

    void mouseDown (const juce::MouseEvent& e) override;

    /** Whether a press at this screen position would keep the popup open. */
    bool keepsPopupOpen (juce::Point<int> screenPosition) const;

private:
    bool popupOpen = false;
    juce::WeakReference<juce::Component> popup;
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuperSawPopupCloser)
};
