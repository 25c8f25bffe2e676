#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/foundation/FadingComp.h"
#include "ui/foundation/LabelParameterAttachment.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class MacroDot;
class ParamPopMenu;
class RumblixAudioProcessorEditor;

/** One compact return-amount box: a rounded outline with a channel icon, the
    parameter's value text and up/down arrows, dragged vertically (70 px cover the
    whole range, relative to the value at the press) to change one dry/wet parameter.
    Shift-click edits the value text; a popup click (right button or Ctrl) shows the
    parameter's macro menu; a double click restores the default. Fades towards grey
    with its container. A parameter the manager does not know leaves the box
    disabled and unbound. Pixels; message thread only (macro messages arrive posted).
*/
class DryWetParamControlBase : public juce::Slider,
                               public FadingComp,
                               public orv::MessageListener,
                               public MacroDropTarget
{
public:
    static constexpr int dragPixelsForFullRange = 70;

    DryWetParamControlBase (RumblixAudioProcessorEditor& editor, juce::String parameterId, juce::Colour colour,
                            std::unique_ptr<juce::Drawable> icon, float iconInset);
    ~DryWetParamControlBase() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void fadeChanged() override;
    void handleMessage (const orv::Message& message) override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    MacroDot& getMacroDot() noexcept { return *dot; }
    ParamPopMenu* getMacroMenu() noexcept { return macroMenu.get(); }
    /** The value text colour for the current hover and fade. */
    juce::Colour getTextColour() const;

    /** Shown in the help strip while hovered; empty unless the owner sets one. */
    std::string_view helpText;

private:
    bool pointerIsOver() const;
    float contentOpacity() const noexcept;

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Label valueLabel;
    std::unique_ptr<orv::LabelParameterAttachment> labelAttachment;
    std::unique_ptr<juce::Drawable> icon;
    std::unique_ptr<juce::Drawable> stepperArrows;
    std::unique_ptr<juce::Drawable> hoverArrows;
    std::unique_ptr<ParamPopMenu> macroMenu;
    float iconInset = 0.0f;
    std::unique_ptr<MacroDot> dot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetParamControlBase)
};
