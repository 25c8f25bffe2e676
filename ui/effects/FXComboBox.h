#pragma once

#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/FadingComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class RumblixAudioProcessorEditor;

/** The type selector of an effect panel: a combo box bound to one choice parameter
    (items 1, 2, 3 ... in the parameter's order) that paints the selected text and a
    small down arrow as one block centred in the box, in the accent colour brightened
    while hovered (0.16 s ramp, 20 ms ticks) and faded towards grey with the effect.
    The popup is the combo box's own, drawn by the owner's look-and-feel. A name that
    is no choice parameter leaves the box empty and disabled.
    Pixels; message thread only.
*/
class FXComboBox : public juce::ComboBox, public guihelpers::AnimationTimer, public FadingComp
{
public:
    static constexpr int animationIntervalMs = 20;
    static constexpr int inset = 8;
    static constexpr int arrowSize = 8;
    static constexpr int textToArrowBlock = 13;

    FXComboBox (RumblixAudioProcessorEditor& editor, const char* parameterId);
    ~FXComboBox() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void fadeChanged() override { repaint(); }
    void animationUpdate (double elapsedSeconds) override;

    /** The colour text and arrow are drawn in now. */
    juce::Colour getCurrentColour() const;
    /** The text-and-arrow block for the current text, in local coordinates. */
    juce::Rectangle<float> getBlockArea() const;
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    std::string_view helpText;
    juce::Colour colour;
    juce::Font font;
    float hoverProgress = 0.0f;
    bool forward = false;
    float duration = 0.16f;

private:
    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    std::unique_ptr<orv::Drawable> arrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXComboBox)
};
