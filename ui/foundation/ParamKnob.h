#pragma once

#include "FadingComp.h"
#include "ParamPopMenu.h"
#include "ParamValueLabel.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/MacroBadge.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class WidgetHost;

/** The rotary control of one host parameter: a track and value arc (from the default
    for a symmetric range, with a centre tick), a cap with a pointer, the name below,
    and the editable value text on hover. Horizontal plus vertical drag, twice the
    construction width (112 px) for the whole range; double-click or Alt-press resets;
    right-click shows the macro menu. Carries the macro badge and paints its own macro
    drop marks. Size styles (px): 0 24 x 24 (arcs only), 1 56 x 88, 2 72 x 104,
    3 104 x 136; the constructor sizes style 1.

    A parameter identifier that names nothing leaves the knob disabled, unbound and
    named "N/A". Message thread only; host changes arrive through the attachment.
*/
class ParamKnob : public orv::MessageListener, public juce::Slider, public FadingComp, public MacroDropTarget
{
public:
    ParamKnob (WidgetHost& editor, juce::String parameterID);
    ~ParamKnob() override;

    static constexpr float startAngle = 3.5199115f;
    static constexpr float endAngle = 9.0464592f;

    /** The width and height of a size style; empty outside 0 to 3. */
    static juce::Rectangle<int> sizeForStyle (int style);

    /** Sets the style only; the owner gives the knob that style's size. */
    void setSizeStyle (int style) noexcept { sizeStyle = style; }
    int getSizeStyle() const noexcept { return sizeStyle; }
    void setNameOverride (const juce::String& name);

    std::string_view helpText;

    void handleMessage (const orv::Message& message) override;
    void parentHierarchyChanged() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void fadeChanged() override;

    float getArcThickness() const noexcept;
    float getArcRadius() const noexcept;
    juce::Rectangle<int> getNameArea() const noexcept;
    juce::String getShownName() const;
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    ParamValueLabel& getValueLabel() noexcept { return valueLabel; }
    MacroBadge& getBadge() noexcept { return *badge; }

private:
    bool isMacroKnob() const { return parameterID.contains ("macro"); }
    bool isActive() const;
    void postHover (int messageId);
    void cacheShadow();

    WidgetHost& editorRef;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String nameOverride;
    ParamValueLabel valueLabel;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
    std::unique_ptr<ParamPopMenu> popupMenu;
    int sizeStyle = 1;
    juce::Image shadowImage;
    juce::Image scaledShadow;
    juce::Point<int> scaledShadowPosition;
    std::unique_ptr<MacroBadge> badge;
    bool overKnob = false;
    bool overLabel = false;
    bool menuPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamKnob)
};
