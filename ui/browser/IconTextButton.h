#pragma once

#include "ui/browser/FadingBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A flat text button with an optional small icon in front of the text and a soft pill
    (FadingBackground) that fades in over 160 ms while the pointer is over it. Text and
    icon take `highlightTextColour` while hovered or toggled on, `normalTextColour`
    otherwise. Sizes in pixels: the icon square is the font height + 1, 4 px from the
    text, and the content block is centred in the button.

    Set the colours before setIcon: the icon images are recoloured (opaque black
    replaced) when setIcon runs. Clicks, toggling and radio groups are juce::Button's.
    Message thread only.
*/
class IconTextButton : public juce::DrawableButton
{
public:
    IconTextButton (const juce::String& text, const juce::Font& font);
    ~IconTextButton() override;

    /** Installs recoloured copies of the icon (the caller keeps it), inset by padding
        inside its square. */
    void setIcon (const juce::Drawable* icon, int padding);

    int getIdealWidth() const;
    int getIdealHeight() const;

    juce::Rectangle<float> getImageBounds() const override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool hasIcon = false;
    juce::Font font;
    juce::Colour normalTextColour;
    juce::Colour highlightTextColour{0xffffffff};
    int iconPadding = 0;
    FadingBackground background;

    static constexpr int fadeMs = 160;

private:
    float getTextWidth() const;
    float getIconSide() const;
    /** The icon-and-text block, centred in the button. */
    juce::Rectangle<float> getContentBlock() const;
    void fadeBackgroundTo (float alpha);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconTextButton)
};
