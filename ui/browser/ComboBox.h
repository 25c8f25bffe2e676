#pragma once

#include "ui/foundation/MinimalComboBoxLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class RumblixAudioProcessorEditor;

namespace orv
{
/** A combo box with an optional caption above it: the caption (Book 15) takes the top
    captionGap + font height pixels (22 by default) and turns to the primary text colour
    while the pointer is over the combo box; the combo box fills the rest, in its own
    MinimalComboBoxLAF. A non-empty help text is shown in the editor's help strip while
    the pointer is over either. The owner adds items to `comboBox` and listens to it
    directly. Sizes in pixels; message thread only.
*/
class ComboBox : public juce::Component
{
public:
    /** Owns a plain, unnamed juce::ComboBox. */
    explicit ComboBox (RumblixAudioProcessorEditor* editor);
    /** Owns the combo box the caller built (of any class derived from juce::ComboBox). */
    ComboBox (RumblixAudioProcessorEditor* editor, std::unique_ptr<juce::ComboBox> box);
    ~ComboBox() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** True while the pointer is over the combo box proper (the caption's colour). */
    bool isComboHovered() const noexcept { return comboHovered; }
    MinimalComboBoxLAF& getLook() noexcept { return look; }

    std::unique_ptr<juce::ComboBox> comboBox;
    std::string_view helpText;
    juce::String caption;
    juce::Font captionFont;
    int captionGap = 7;

private:
    void initialise();

    MinimalComboBoxLAF look;
    RumblixAudioProcessorEditor* editor;
    bool comboHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
};
} // namespace orv
