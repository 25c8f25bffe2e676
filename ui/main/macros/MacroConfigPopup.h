#pragma once

#include "MacroConfigPopupCloser.h"
#include "MacroExitButton.h"
#include "MacroRangeControlPopup.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/PopupComponentBetter.h"

#include <functional>
#include <memory>

class MacroMapping;
class RumblixAudioProcessorEditor;

/** The floating card (260 x 80) that edits one macro assignment, opened from a
    control's macro badge: a round exit button with the macro letter at its top-left
    corner and a MacroRangeControlPopup as its content. It closes (fading) through the
    exit button or a click outside it, running onClose; at once after "Clear".

    When its assignment goes (removed or moved elsewhere, or replaced by a loaded
    preset: mapping and preset messages) it closes and drops its content, so nothing
    keeps editing a mapping that no longer exists. Message thread only.
*/
class MacroConfigPopup : public PopupComponentBetter, private orv::MessageListener
{
public:
    static constexpr int popupWidth = 260;
    static constexpr int popupHeight = 80;

    MacroConfigPopup (RumblixAudioProcessorEditor& editor, const juce::String& parameterID,
                      const juce::String& macroID, std::function<void()> onClose);
    ~MacroConfigPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setTargetParent (juce::Component* parent) noexcept { targetParent = parent; }

    /** Null once the assignment has gone. */
    MacroRangeControlPopup* getContent() noexcept { return content.get(); }
    MacroExitButton& getExitButton() noexcept { return exitButton; }
    MacroConfigPopupCloser& getCloser() noexcept { return closer; }

private:
    void handleMessage (const orv::Message& message) override;
    /** Fades out and runs onClose. */
    void close();

    RumblixAudioProcessorEditor& editor;
    juce::String parameterID;
    juce::String macroID;
    /** Identity of the mapping edited; compared, never read. */
    const MacroMapping* boundMapping = nullptr;
    std::unique_ptr<MacroRangeControlPopup> content;
    MacroConfigPopupCloser closer;
    MacroExitButton exitButton;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroConfigPopup)
};
