#pragma once

#include "AddEffectButton.h"
#include "ui/synth/InnerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The "Add Effect" panel that opens in a gap of the effects row: its title, a close
    button and one button per effect type of the effect group, in catalogue order, laid
    out in a grid of four columns. A click proposes that effect at the menu's slot
    (through onPick); the menu stays open until the row rebuilds.

    256 px wide in the row. Message thread only.
*/
class FXMenu : public InnerPanel
{
public:
    FXMenu (RumblixAudioProcessorEditor& editor, int slot, std::function<void (juce::String, int)> onPick,
            std::function<void()> onClose);
    ~FXMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void drawTitle (juce::Graphics& g, juce::Rectangle<int> area) override;

    int getSlot() const noexcept { return slot; }
    const std::vector<std::unique_ptr<AddEffectButton>>& getButtons() const noexcept { return buttons; }

    juce::DrawableButton closeButton { "Close Add Effect Menu", juce::DrawableButton::ImageOnButtonBackground };

private:
    int slot = 0;
    std::vector<std::unique_ptr<AddEffectButton>> buttons;
    std::function<void (juce::String, int)> onPick;
    std::array<std::unique_ptr<juce::Drawable>, 7> largeIcons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXMenu)
};
