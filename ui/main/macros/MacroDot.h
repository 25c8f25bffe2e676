#pragma once

#include "MacroConfigPopup.h"
#include "ui/foundation/MacroBadge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The editor's macro badge: the macro's letter on a 16 x 16 pixel disc centred in the
    badge, and on a click the assignment popup, opened in the main window.

    Message thread only.
*/
class MacroDot : public MacroBadge
{
public:
    MacroDot (RumblixAudioProcessorEditor& editor, const juce::String& parameterID);
    ~MacroDot() override;

    void updateLabel() override;
    /** Builds the assignment popup for the parameter's mapping (replacing the previous
        one) and fades it in at the badge's place in the main window, pulled inside the
        window; nothing when no macro drives the parameter. */
    void openConfigPopup() override;

    MacroConfigPopup* getConfigPopup() const noexcept override { return configPopup.get(); }
    bool isConfigPopupShowing() const noexcept override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<MacroConfigPopup> configPopup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDot)
};
