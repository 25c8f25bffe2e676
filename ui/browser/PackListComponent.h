#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetPack;

/** One tile of the pack column (156 x 108 in the list): the pack's tile picture in a
    rounded 144 x 64 area with a circular notch under the selection badge at the top
    right, dimmed unless selected, and the pack's name below it. The toggle state is
    the tile's "selected" state. A click remembers whether it was a popup click (right
    button only; Ctrl is the command key here) or a command click, and flips the
    selection for the other two; the list reacts in its button listener.
    Sizes in pixels; message thread only.
*/
class PackListComponent : public juce::Button
{
public:
    /** The check icon is copied from checkTemplate when given (a list builds many
        tiles at once), else read from the embedded icon. */
    explicit PackListComponent (std::shared_ptr<PresetPack> pack, const juce::Drawable* checkTemplate = nullptr);
    ~PackListComponent() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void buttonStateChanged() override;

    std::shared_ptr<PresetPack> pack;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::Drawable> checkIcon;
    juce::Rectangle<float> badgeArea, checkIconArea, imageArea;
    bool popupRequested = false;
    bool multiSelectRequested = false;
    int index = 0;
    /** The tile picture at the size it is drawn (see PackPictureCache); taken on the
        first paint (or a later one, while it waits for its turn to be decoded), so a
        tile that is never shown decodes nothing. */
    juce::Image picture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackListComponent)
};
