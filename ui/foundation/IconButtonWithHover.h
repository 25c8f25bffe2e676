#pragma once

#include "ui/foundation/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class WidgetHost;

/** The translucent disc behind a hovered icon button: an ellipse over the whole
    component in its colour at alpha 0x80. Message thread only. */
class IconButtonBackground : public juce::Component
{
public:
    explicit IconButtonBackground (juce::Colour colourToUse) : colour (colourToUse) {}

    void paint (juce::Graphics& g) override;

    juce::Colour colour;
};

/** An icon-only drawable button (image on the button background) that fades in a
    translucent disc while the pointer is over it (160 ms through the desktop
    animator) and shows a help text in the editor's help strip meanwhile. Owners set
    its image with setImages (normal image only) and an edge indent.
    Message thread only.
*/
class IconButtonWithHover : public juce::DrawableButton, public FadingComp
{
public:
    static constexpr int fadeMs = 160;

    IconButtonWithHover (WidgetHost& editor, const juce::String& name);
    ~IconButtonWithHover() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void fadeChanged() override;

    IconButtonBackground& getBackground() noexcept { return *background; }

    /** Shown in the help strip while hovered; empty unless the owner sets one. */
    std::string_view helpText;

private:
    void showHelpTip();
    void hideHelpTip();

    WidgetHost& editor;
    std::unique_ptr<IconButtonBackground> background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButtonWithHover)
};
