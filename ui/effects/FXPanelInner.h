#pragma once

#include "FXMenu.h"
#include "FXModuleBase.h"
#include "engine/processor/MessageListener.h"
#include "engine/processor/StackActionMeta.h"
#include "ui/foundation/ComponentAnimatorLambdas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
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

    A removed or replaced frame fades out and leaves a gap: every frame keeps its
    place, and a chain committed meanwhile is held. A chain that fills every place
    again (a replace) is shown once the fades have ended; one that closes the row up
    waits until the pointer has left the row or rested on it for a second, no button
    held and no menu open, so the frames never slide under a pointer that may still be
    aiming at what it saw. Once closed up while showing, the row takes no mouse input
    until its new layout has been painted (and, when painted on the OpenGL render
    thread, for one frame more, until that frame's swap).

    A proposal is made at the gesture (a removed or replaced frame fades out meanwhile)
    and builds on the chain the manager will have: while an earlier edit waits for its
    commit, or a commit's message has not arrived yet, the frames' modules are found in
    the manager's proposed list under the identifiers they have there, and an effect
    already on its way out is not proposed again.

    Pixels; message thread only (a posted-delivery listener of the effect manager),
    but paintOverChildren, which may run on the OpenGL render thread under the message
    manager's lock. Timers run only while there is something to wait for.
*/
class FXPanelInner : public juce::Component,
                     public orv::MessageListener,
                     private juce::MultiTimer,
                     private juce::AsyncUpdater
{
public:
    using ModuleList = FXModuleBase::ModuleList;

    static constexpr int frameWidth = 256;
    static constexpr int frameStep = 240;
    static constexpr int menuStep = 240;
    static constexpr int minimumWidth = 592;
    static constexpr int fadeMs = 250;
    static constexpr int commitTimeoutMs = 1000;
    /** How long the pointer rests on the row before a held chain closes it up. */
    static constexpr int closeUpRestMs = 1000;
    /** One frame of the display: how long a frame painted on the render thread takes
        to reach the screen with its swap. */
    static constexpr int frameMs = 16;

    FXPanelInner (RumblixAudioProcessorEditor& editor, std::function<void()> onBeforeLayout,
                  std::function<void (int)> onAfterLayout, std::function<void (FXModuleBase*)> onModuleDragged);
    ~FXPanelInner() override;

    /** Rebuilds on message 23, refreshes the strip on message 24, ignores the rest. */
    void handleMessage (const orv::Message& message) override;

    /** Places the frames and the menu and sets the row's width; true closes the menu first. */
    void updateLayout (bool closeMenu);
    void resized() override;
    /** Draws nothing; tells the row that its layout has reached the screen. */
    void paintOverChildren (juce::Graphics& g) override;

    // The pointer over the row and its frames (the row listens to all of them).
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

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
    /** False while a closed-up layout waits to reach the screen. */
    bool takesInput() const noexcept { return ! inputHeld; }
    /** True while nothing is waited for: no gap, no held chain, no timer. */
    bool isSettled() const noexcept;

private:
    enum TimerId
    {
        commitTimer,
        restTimer,
        screenTimer
    };

    void timerCallback (int timerId) override;
    void handleAsyncUpdate() override;
    /** Rebuilds now, or holds the chain while gaps keep the frames' places. */
    void rebuildWhenSettled (const juce::String (&slotNames)[4], int action, int generation);
    void fadeOutEnded();
    /** Shows the held chain unless it would move frames under a pointer that may still
        be aiming at them; rested: the pointer has not moved for closeUpRestMs. */
    void closeUpWhenSettled (bool rested);
    void noteActivity (const juce::MouseEvent& e, bool pressOrRelease);
    bool isGap (const FXModuleBase* frame) const;
    void fadeOut (FXModuleBase& frame);
    /** Takes mouse input away from the frames and the menu, or gives it back. */
    void holdInput (bool hold);
    /** Adds a frame or the menu, shown or hidden, taking input unless it is held. */
    void showChild (juce::Component& child, bool visible);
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

    // The gaps: frames removed or replaced, hidden in their places until the row closes
    // up; whether their fades still run; and the newest chain that waits for the close-up.
    std::vector<juce::Component::SafePointer<FXModuleBase>> gaps;
    bool fading = false;
    struct HeldChain
    {
        juce::String slotNames[4];
        int action = 0;
        int generation = -1;
    };
    std::unique_ptr<HeldChain> heldChain;

    bool pointerOver = false; // the pointer is over the row or one of its frames
    juce::Point<int> lastPointerPosition; // on the screen, at the last event over the row
    bool inputHeld = false;   // a closed-up layout is not on screen yet
    std::atomic<bool> awaitingPaint { false };
    std::atomic<bool> paintedOffMessageThread { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanelInner)
};
