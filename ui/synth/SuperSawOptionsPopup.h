#pragma once

#include "ui/foundation/PopupComponentBetter.h"

class RumblixAudioProcessorEditor;

/** The "Super Oscillator Options" popup of the wave selector's Super button, shown in
    the main window. For now an empty stand-in with the final constructor, so the
    button can open, place and close it.

    Message thread only.
*/
class SuperSawOptionsPopup : public PopupComponentBetter
{
public:
    explicit SuperSawOptionsPopup (RumblixAudioProcessorEditor& editor);
    ~SuperSawOptionsPopup() override;

    /** Whether one of the popup's combo boxes shows its menu (the closer then keeps the
        popup open). */
    bool isComboMenuOpen() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuperSawOptionsPopup)
};
