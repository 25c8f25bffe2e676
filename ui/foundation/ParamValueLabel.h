#pragma once

#include "AnimationTimer.h"
#include "FadingComp.h"
#include "LabelParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WidgetHost;

/** A parameter's value as editable text (a single click edits, the typed value is one
    gesture), centred in Book 15, brightening and drawing an accent underline under
    the pointer; the underline grows or shrinks over 0.14 s. A parameter identifier
    that names nothing leaves the label empty and unbound.

    Message thread only; the animation timer runs only for an enter or exit.
*/
class ParamValueLabel : public juce::Label, public guihelpers::AnimationTimer, public FadingComp
{
public:
    ParamValueLabel (WidgetHost& editor, juce::String parameterID);
    ~ParamValueLabel() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void animationUpdate (double elapsedSeconds) override;
    void fadeChanged() override { repaint(); }
    /** The colour of the underline (the accent by default). */
    void setUnderlineColour (juce::Colour colour) { underlineColour = colour; repaint(); }
    /** The text colours at rest and under the pointer. */
    void setTextColours (juce::Colour idle, juce::Colour hover)
    {
        idleTextColour = idle;
        hoverTextColour = hover;
        repaint();
    }

    /** Starts the underline from full width shrinking (the knob's exit). */
    void startUnderlineOut();

    float getUnderlineProgress() const noexcept { return progress; }
    bool isUnderlineGrowing() const noexcept { return towardsOne; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    static constexpr float underlineSeconds = 0.14f;

protected:
    void editorShown (juce::TextEditor* textEditor) override;
    void visibilityChanged() override;

private:
    void startUnderline (float from, bool growing);

    WidgetHost& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<orv::LabelParameterAttachment> attachment;
    float progress = 0.0f;
    bool towardsOne = false;
    bool hoverArmed = true;
    juce::Colour underlineColour;
    juce::Colour hoverTextColour;
    juce::Colour idleTextColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamValueLabel)
};
