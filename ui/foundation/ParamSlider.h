#pragma once

#include "ControlHandle.h"
#include "FadingComp.h"
#include "ParamSliderInternal.h"
#include "ParamValueLabel.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

class MacroBadge;
class WidgetHost;

/** A 124 x 60 horizontal slider bound to one host parameter by identifier: the name
    at the top left, the 104 x 16 track at (10, 20) with a round thumb on the value,
    the editable value text at the top right while the pointer is over the control, a
    macro badge beside the name, macro drops on the whole control and a help text in
    the help strip. A missing parameter leaves it disabled with the name "N/A".

    Pixels; message thread only (macro messages arrive posted).
*/
class ParamSlider : public juce::Component,
                    public FadingComp,
                    public juce::Slider::Listener,
                    public orv::MessageListener,
                    public MacroDropTarget
{
public:
    ParamSlider (WidgetHost& editor, juce::String parameterID);
    ~ParamSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override { repaint(); }
    /** Moves the control so that its track's left edge is at x. */
    virtual void setTrackPosition (int x, int y);
    void fadeChanged() override;
    void handleMessage (const orv::Message& message) override;

    ParamSliderInternal& getTrack() noexcept { return *track; }
    ParamValueLabel& getValueLabel() noexcept { return valueLabel; }
    ControlHandle& getThumb() noexcept { return thumb; }
    MacroBadge& getBadge() noexcept { return *badge; }
    /** The text drawn as the name. */
    juce::String getNameText() const;

    std::string_view helpText;
    /** Drawn instead of the parameter's display name when not empty. */
    juce::String nameOverride;

private:
    void placeThumb();
    bool isActive();
    void refreshBadge (const juce::String& onlyLetter);

    WidgetHost* editorPointer;
    std::unique_ptr<ParamSliderInternal> track;
    ParamValueLabel valueLabel;
    ControlHandle thumb;
    std::unique_ptr<MacroBadge> badge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSlider)
};
