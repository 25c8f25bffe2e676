#pragma once

#include "ui/foundation/AnimatedButton.h"
#include "ui/foundation/Drawable.h"

#include <memory>

class RumblixAudioProcessorEditor;

/** The program's logo as a button that opens the project's home page. Style 0 sits at
    the top of the side bar (accent logo on a dark tile), style 1 on the macro page
    (white or blob-tinted logo on a translucent tile). While hovered, an arrow slides
    and shrinks into the top-right corner, faded in with the hover value.
    Pixels; message thread only.
*/
class LogoButton : public orv::AnimatedButton
{
public:
    explicit LogoButton (RumblixAudioProcessorEditor& editor);
    ~LogoButton() override;

    /** Stores the style (0 or 1), recolours the logo, takes the style's sizes and repaints. */
    void setStyle (int newStyle);
    int getStyle() const noexcept { return style; }

    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The arrow drawn at hover value v (empty at 0). */
    juce::Path arrowPath (float v) const;

    std::unique_ptr<orv::Drawable> logo;
    juce::Rectangle<float> bigRect, smallRect;
    float inset = 0.0f, strokeWidth = 0.0f, bigSquare = 0.0f, smallSquare = 0.0f, margin = 0.0f, headLength = 0.0f;
    juce::Colour arrowColour { 0xfffcc400 };
    juce::Colour background;
    float logoInset = 0.0f;

private:
    int style = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoButton)
};
