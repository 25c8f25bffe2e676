#pragma once

#include "DryWetParamControls.h"
#include "ModuleOnParamComponent.h"
#include "OpaqueUnlessAncestorAnimating.h"
#include "engine/graph/ModuleInfo.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/IconButtonWithHover.h"
#include "ui/foundation/ORVPopupLNF.h"
#include "ui/synth/InnerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The card of one effect module in the effects row (256 px wide there): a header
    with the power switch and the effect's name (which opens a "Replace Effect" menu),
    a grab handle and a close button; the synth and sampler return boxes and a plus
    button at the foot; a darker band behind the effect's animation; and in the middle
    the effect's controls panel, when its type has one. Dragging the card (or its grab
    handle) over a neighbour by half its width swaps places with it; releasing asks
    the row to propose the new order. Switching the power fades the controls, posts
    message 24 and asks the effect manager to update its slot modules.
    The row owns every frame and sets all seven hooks; an empty hook does nothing.
    The card itself is the InnerPanel's; its title is never drawn.
    Pixels; message thread only.
*/
class FXModuleBase : public InnerPanel, public juce::Timer, public ModuleOnParamComponent::Listener
{
public:
    using ModuleList = std::vector<std::unique_ptr<FXModuleBase>>;

    /** The band-coloured backdrop behind the effect's animation; opaque at rest so
        the animation's repaints stop at it. Ignores the mouse. */
    class AnimationBackdrop : public juce::Component
    {
    public:
        AnimationBackdrop();
        void visibilityChanged() override;
        void parentHierarchyChanged() override;
        void paint (juce::Graphics& g) override;

        OpaqueUnlessAncestorAnimating opacity;
    };

    static constexpr int dragTimerMs = 10;
    static constexpr int swapAnimationMs = 200;
    static constexpr int fadeTickMs = 16;

    FXModuleBase (RumblixAudioProcessorEditor& editor, ModuleInfo info, bool animateIn,
                  std::function<ModuleList*()> getModules,
                  std::function<void (FXModuleBase*, ModuleInfo)> onReplace,
                  std::function<bool (FXModuleBase*, FXModuleBase*)> onMoveTo, std::function<void()> onDragEnded,
                  std::function<void (FXModuleBase*)> onAddAfter, std::function<void (FXModuleBase*)> onRemove,
                  std::function<void (FXModuleBase*)> onDragging);
    ~FXModuleBase() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void drawTitle (juce::Graphics&, juce::Rectangle<int>) override {}
    void resized() override;
    void parentSizeChanged() override { resized(); }
    void timerCallback() override;
    void moduleOnStateChanged (bool on) override;
    void changeButtonClicked (bool) override;

    /** Fills the replace menu and records the catalogue entries its ids name. */
    void fillReplaceMenu();
    /** What a replace-menu result does: nothing for a dismissed menu or an id that
        names no recorded entry, else onReplace with the entry. */
    void handleReplaceResult (int result, const std::map<int, ModuleInfo>& entries);

    const ModuleInfo& getModuleInfo() const noexcept { return moduleInfo; }
    juce::PopupMenu& getReplaceMenu() noexcept { return replaceMenu; }
    const std::map<int, ModuleInfo>& getReplaceEntries() const noexcept { return replaceEntries; }
    juce::Rectangle<int> getBandArea() const;

    AnimationBackdrop backdrop;
    using InnerPanel::editor;
    ModuleInfo moduleInfo;
    std::function<ModuleList*()> getModules;
    std::function<bool (FXModuleBase*, FXModuleBase*)> onMoveTo;
    std::function<void()> onDragEnded;
    std::function<void (FXModuleBase*)> onAddAfter;
    std::function<void (FXModuleBase*)> onRemove;
    std::function<void (FXModuleBase*)> onDragging;
    bool dragging = false;
    bool draggable = true;
    bool animateIn = false;
    std::unique_ptr<ModuleOnParamComponent> onOffStrip;
    IconButtonWithHover grabButton;
    IconButtonWithHover removeButton;
    DryWetParamControls dryWetControls;
    IconButtonWithHover addButton;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Rectangle<int> homeBounds;
    std::unique_ptr<FXControls> controls;
    std::function<void (FXModuleBase*, ModuleInfo)> onReplace;
    juce::PopupMenu replaceMenu;
    ORVPopupLNF menuLook;

    /** The controls panel of the module's type, built with its fade applied from
        effectOn; null for a type without one. */
    static std::unique_ptr<FXControls> makeControls (RumblixAudioProcessorEditor& editor, const ModuleInfo& info,
                                                     const bool& effectOn);

private:
    /** Builds the panel of the module's type (if any) as a visible child, fading with
        the grab and remove buttons. */
    void createControls();
    void startFades (bool on);

    std::map<int, ModuleInfo> replaceEntries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXModuleBase)
};
