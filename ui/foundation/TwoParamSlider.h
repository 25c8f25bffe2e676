#pragma once

#include "ControlHandleDropTarget.h"
#include "LookAndFeel.h"
#include "ParamValueLabel.h"
#include "TwoValueSlider.h"
#include "TwoValueSliderParameterAttachment.h"
#include "engine/processor/MessageListener.h"

#include <memory>

class MacroBadge;
class ParamPopMenu;

/** A TwoValueSlider bound to a "low" and a "high" host parameter. Above the track two
    name texts set by the owner cross-fade (160 ms) into the two editable value texts
    while the pointer is over the control. Each thumb carries its parameter's macro
    badge and a macro drop zone; a popup-menu click on a thumb shows that parameter's
    menu. A missing parameter leaves the control disabled and unbound.

    Pixels; message thread only (macro messages arrive posted).
*/
class TwoParamSlider : public TwoValueSlider, public orv::MessageListener
{
public:
    TwoParamSlider (WidgetHost& editor, juce::String lowParameterID, juce::String highParameterID);
    ~TwoParamSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void resized() override;
    void setColour (int colourId, juce::Colour colour) override;
    void fadeChanged() override;
    void handleMessage (const orv::Message& message) override;

    juce::Label& getLowNameLabel() noexcept { return lowNameLabel; }
    juce::Label& getHighNameLabel() noexcept { return highNameLabel; }
    ParamValueLabel& getLowValueLabel() noexcept { return lowValueLabel; }
    ParamValueLabel& getHighValueLabel() noexcept { return highValueLabel; }
    MacroBadge& getLowBadge() noexcept { return *lowBadge; }
    MacroBadge& getHighBadge() noexcept { return *highBadge; }
    ParamPopMenu* getParamMenu() noexcept { return menu.get(); }
    bool isBound() const noexcept { return attachment != nullptr; }

private:
    bool pointerIsOnControl();
    void refreshBadge (MacroBadge& badge, juce::RangedAudioParameter* parameter, const juce::String& onlyLetter);
    void hideBadgesLater();

    juce::RangedAudioParameter* lowParameter = nullptr;
    juce::RangedAudioParameter* highParameter = nullptr;
    juce::String lowID, highID;
    ParamValueLabel lowValueLabel, highValueLabel;
    orv::LookAndFeel labelLookAndFeel;
    std::unique_ptr<TwoValueSliderParameterAttachment> attachment;
    std::unique_ptr<ParamPopMenu> menu;
    juce::Label lowNameLabel, highNameLabel;
    std::unique_ptr<MacroBadge> lowBadge, highBadge;
    std::unique_ptr<ControlHandleDropTarget> lowDropTarget, highDropTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoParamSlider)
};
