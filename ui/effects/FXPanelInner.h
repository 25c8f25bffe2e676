#pragma once

#include "FXMenu.h"
#include "FXModuleBase.h"
#include "engine/processor/MessageListener.h"
#include "engine/processor/StackActionMeta.h"
#include "ui/foundation/ComponentAnimatorLambdas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class FXManager;
class RumblixAudioProcessorEditor;

/** The effects row inside its viewport: up to four effect frames, 256 px wide every
    240 px (neighbours overlap by their card margin), and the "Add Effect" menu in a
    gap. The row never edits the chain: adds, removes, replaces and reorders go to
    FXManager::pushStack as proposals, and the frames are rebuilt only from the message
    23 the manager posts after its commit. Message 24 (an effect switched) only
    refreshes the strip. Should no commit follow a proposal within a second, the row
    rebuilds from the manager's slots, so it never keeps hiding a frame.

    While a removed or replaced frame fades out, every frame keeps its place: a commit
    that arrives meanwhile is held and the row closes up when the last fade has ended,
    so a quick second click lands on the frame that was drawn under it.

    A proposal is made at the gesture (a removed or replaced frame fades out meanwhile)
    and builds on the chain the manager will have: while an earlier edit waits for its
    commit, or a commit's message has not arrived yet, the frames' modules are found in
    the manager's proposed list under the identifiers they have there, and an effect
    already on its way out is not proposed again.

    Pixels; message thread only (a posted-delivery listener of the effect manager).
*/
class FXPanelInner : public juce::Component, public orv::MessageListener, private juce::Timer
{
public:
    using ModuleList = FXModuleBase::ModuleList;

    static constexpr int frameWidth = 256;
    static constexpr int frameStep = 240;
    static constexpr int menuStep = 240;
    static constexpr int minimumWidth = 592;
    static constexpr int fadeMs = 250;
    static constexpr int commitTimeoutMs = 1000;

    FXPanelInner (RumblixAudioProcessorEditor& editor, std::function<void()> onBeforeLayout,
                  std::function<void (int)> onAfterLayout, std::function<void (FXModuleBase*)> onModuleDragged);
    ~FXPanelInner() override;

    /** Rebuilds on message 23, refreshes the strip on message 24, ignores the rest. */
    void handleMessage (const orv::Message& message) override;

    /** Places the frames and the menu and sets the row's width; true closes the menu first. */
    void updateLayout (bool closeMenu);
    void resized() override;

    /** Appends a frame for the module (not shown or placed until the next layout);
        nothing with four frames. */
    void addModule (const ModuleInfo& info, bool animateIn);
    /** Opens a new menu at the slot, replacing an open one; the caller lays out next. */
    void setFxMenu (int slot);

    /** The frames' shared module identifiers in row order. */
    std::vector<juce::String> getModuleIds() const;

    // What the menu and the frames' hooks do.
    void proposeAdd (const juce::String& typeName, int slot);
    void removeModule (FXModuleBase* frame);
    void replaceModule (FXModuleBase* frame, const ModuleInfo& info);
    bool moveModule (FXModuleBase* dragged, FXModuleBase* target);
    void proposeReorder();
    void addAfter (FXModuleBase* frame);

    /** Rebuilds the frames from a chain's slots; generation is the manager's chain
        generation they belong to (-1: the manager's current one). */
    void rebuildFromSlots (const juce::String (&slotNames)[4], int action, int generation = -1);

    const ModuleList& getModules() const noexcept { return modules; }
    FXMenu* getMenu() const noexcept { return menu.get(); }

private:
    void timerCallback() override;
    /** Rebuilds now, or once the running fade-outs have ended. */
    void rebuildWhenSettled (const juce::String (&slotNames)[4], int action, int generation);
    void fadeOutEnded();
    bool isFadingOut (const FXModuleBase* frame) const;
    void fadeOut (FXModuleBase& frame);
    FXManager& fxManager();
    void propose (const std::vector<juce::String>& ids, const StackActionMeta& meta);
    /** The list the next proposal builds on, and a frame's module in it (empty when gone). */
    std::vector<juce::String> chainToEdit();
    juce::String currentIdOf (const FXModuleBase* frame);
    void placeMenu (int x);
    void fadeIn (juce::Component& component);
    int indexOf (const FXModuleBase* frame) const;

    RumblixAudioProcessorEditor& editor;
    ModuleList modules;
    std::function<void()> onBeforeLayout;
    std::function<void (int)> onAfterLayout;
    std::function<void (FXModuleBase*)> onModuleDragged;
    std::unique_ptr<FXMenu> menu;
    ComponentAnimatorLambdas animator;
    bool inLayout = false;
    int shownGeneration = -1; // the manager's chain generation the frames show

    // Frames fading out after a remove or replace, and the newest chain that waits for
    // the end of their fades.
    std::vector<juce::Component::SafePointer<FXModuleBase>> fadingOut;
    struct HeldChain
    {
        juce::String slotNames[4];
        int action = 0;
        int generation = -1;
    };
    std::unique_ptr<HeldChain> heldChain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanelInner)
};
