#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orv
{
/** The look of the whole editor: the palette applied to the toolkit's colour ids, the
    two embedded typefaces with the font table every panel uses, and the text styles
    of text fields and labels.

    One instance is shared by all editors (the editor shell holds it). The typefaces
    are made once, on first use, and live until the program ends. Message thread.
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum FontStyle
    {
        body = 0,
        bodyBold = 1,
        heading = 2,
        title = 3,
        display = 4
    };

    LookAndFeel();
    ~LookAndFeel() override;

    /** A font of one of the five styles (0 to 4). */
    static juce::Font getFont (FontStyle style);

    /** Single line, no indents, the palette's text border, centred left, body font. */
    static void styleTextEditor (juce::TextEditor& editor);
    /** The palette's text border, centred left, body font. */
    static void styleLabel (juce::Label& label);

    static juce::Typeface::Ptr getBookTypeface();
    static juce::Typeface::Ptr getSemiBoldTypeface();
    /** A second typeface object from the regular face's data, for the blob editor. */
    static juce::Typeface::Ptr getBookTypefaceAlt();

    /** The combo boxes' down arrow in the secondary text colour; may be null when the
        embedded icon cannot be read. */
    const juce::Drawable* getComboArrow() const noexcept { return comboArrow.get(); }

private:
    std::unique_ptr<juce::Drawable> comboArrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace orv
