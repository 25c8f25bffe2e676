#pragma once

#include "engine/graph/ModuleInfo.h"
#include "ui/foundation/FadingCompContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WidgetHost;
class TwoParamSlider;

/** The base of every effect's controls panel: the module it edits, the height of the
    top area (pixels; where the effect's animation or display lives) and the low/high
    cut range slider bound to the module's "low" and "high" parameters, placed in the
    bottom 52 px of the top area. Subclasses lay their own widgets out in
    layoutControls and fade them through the container (cutSlider is registered).
    Message thread only; makeParamID is safe on any thread.
*/
class FXControls : public juce::Component, public FadingCompContainer
{
public:
    static constexpr int defaultTopAreaHeight = 160;

    FXControls (WidgetHost& editor, ModuleInfo info);
    ~FXControls() override;

    /** The identifier of an effect parameter: the module's shared identifier, "-" and
        the parameter's suffix ("fx1-fx0-Crusher1-low", say). Any thread. */
    static juce::String makeParamID (const ModuleInfo& module, const juce::String& suffix);

    void resized() override;
    /** Places the subclass's widgets; called last by resized. */
    virtual void layoutControls() {}

    /** Removes and destroys the cut slider (and its fading entry), for a panel that
        has none. */
    void removeCutSlider();

    const ModuleInfo& getModuleInfo() const noexcept { return moduleInfo; }
    WidgetHost& getEditor() const noexcept { return editor; }

    int topAreaHeight = defaultTopAreaHeight;

protected:
    WidgetHost& editor;
    ModuleInfo moduleInfo;

public:
    std::unique_ptr<TwoParamSlider> cutSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXControls)
};
