#pragma once

#include "Drawable.h"
#include "FadingComp.h"
#include "LabelParameterAttachment.h"
#include "ParamPopMenu.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/MacroBadge.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string_view>

class WidgetHost;

/** A numeric parameter control: the parameter's name on the top line, its value below
    (style 1: large digits with a small unit; style 0: one line of body text) and small
    up/down arrows. A vertical drag changes the value (150 px, style 0: 120 px, sweep
    the range), shift-click types a value, double-click resets, right-click shows the
    macro menu. Takes macro drops and carries the parameter's macro badge, which it
    shows in its parent.

    A parameter identifier that names nothing leaves the slider disabled, unbound and
    named "N/A". Message thread only; host changes arrive through the attachments.
*/
class NumberParamSlider : public orv::MessageListener,
                          public juce::Slider,
                          public FadingComp,
                          public MacroDropTarget
{
public:
    NumberParamSlider (WidgetHost* editor, const juce::String& parameterID, juce::Colour accentColour,
                       int style);
    ~NumberParamSlider() override;

    void setDisplayName (const juce::String& name);
    void setSuffixOverride (const juce::String& suffix);

    std::function<void (bool)> onHover;
    std::string_view helpText;
    /** Set by an owner to draw the slider as if the pointer were over it (repaint after). */
    bool highlighted = false;

    void handleMessage (const orv::Message& message) override;
    juce::Rectangle<int> getHighlightArea (juce::Component* relativeTo) override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void fadeChanged() override { repaint(); }

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    /** The typed-value binding of the value label (null when unbound); an owner may
        replace its text functions. */
    orv::LabelParameterAttachment* getLabelAttachment() noexcept { return labelAttachment.get(); }
    MacroBadge& getBadge() noexcept { return *badge; }
    juce::Rectangle<int> getArrowArea() const noexcept { return arrowArea; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    bool isShowingValueText() const noexcept { return showValueText; }

private:
    void hideHelp();
    bool isHighlighted() const;

    WidgetHost* editor;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
    bool showValueText = true;
    juce::Label valueLabel;
    std::unique_ptr<orv::LabelParameterAttachment> labelAttachment;
    juce::Colour accentColour;
    int style;
    juce::Font nameFont;
    juce::String displayName;
    bool hasSuffixOverride = false;
    juce::String suffixOverride;
    std::unique_ptr<orv::Drawable> stepperArrows;
    juce::Rectangle<int> arrowArea;
    std::unique_ptr<MacroBadge> badge;
    std::unique_ptr<ParamPopMenu> popupMenu;
    juce::Colour arrowColour;
    juce::Colour arrowHoverColour;
    bool hovered = false;
    bool menuPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberParamSlider)
};
