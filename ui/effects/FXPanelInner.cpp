/*
 * Shows the effect manager's chain as a row of frames and turns the user's edits into proposals,
 * which the manager answers with a chain message that rebuilds the row. Adding, removing and
 * replacing leave the list of frames alone until then; only a drag reorders it at once. A removed
 * or replaced frame fades out first, and a chain arriving meanwhile is held until the fade ends
 * and, if frames would close up, until the pointer rests or leaves. After such a delayed rebuild,
 * clicks are ignored until the new picture has been painted.
 */
#include "FXPanelInner.h"

#include "engine/processor/FXManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>
#include <cstddef>

namespace
{
// A module id is this prefix, the type name and the one-based place in the chain, so an effect in
// the second place ends in 2. Slot names carry no number; rebuildFromSlots appends it.
const juce::String modulePrefix { "fx1-fx0-" };
}

FXPanelInner::FXPanelInner (RumblixAudioProcessorEditor& e, std::function<void()> before,
                            std::function<void (int)> after, std::function<void (FXModuleBase*)> dragged)
    : editor (e), onBeforeLayout (std::move (before)), onAfterLayout (std::move (after)),
      onModuleDragged (std::move (dragged))
{
    fxManager().addListener (this, true);
    // The row hears the pointer over every frame too, to know when it may close up.
    addMouseListener (this, true);
}

FXPanelInner::~FXPanelInner()
{
    // Timers, the pending update and both listeners are cut off before the menu and the frames go,
    // so none of them can call into a partly dismantled row.
    for (auto id : { commitTimer, restTimer, screenTimer })
        stopTimer (id);
    cancelPendingUpdate();
    removeMouseListener (this);
    fxManager().removeListener (this);
    menu.reset();
    while (! modules.empty())
        modules.pop_back();
}

FXManager& FXPanelInner::fxManager()
{
    return editor.getProcessor().getFXManager();
}

//==============================================================================
void FXPanelInner::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::effectSwitched)
    {
        // The hook otherwise gets the menu's slot, or -1 without a menu; -2 tells it that an
        // effect was switched and nothing was laid out.
        if (onAfterLayout)
            onAfterLayout (-2);
        return;
    }

    if (message.id != MessageId::effectChainChanged)
        return;
    if (const auto* chain = dynamic_cast<const FXMessage*> (&message))
        rebuildWhenSettled (chain->slotNames, chain->action, chain->generation);
}

// Rebuilds at once when no frame has been faded out; otherwise keeps the chain until
// closeUpWhenSettled lets it through. Slots and generation are overwritten by each newer chain,
// but an add sticks: an add followed by a reorder is held as an add with the reorder's slots.
void FXPanelInner::rebuildWhenSettled (const juce::String (&slotNames)[4], int action, int generation)
{
    if (gaps.empty())
    {
        rebuildFromSlots (slotNames, action, generation);
        return;
    }

    // Committed: no timeout is due. Only the newest chain counts; an add among the held
    // ones still fades its frame in.
    stopTimer (commitTimer);
    const bool added = heldChain != nullptr && heldChain->action == StackActionMeta::add;
    if (heldChain == nullptr)
        heldChain = std::make_unique<HeldChain>();
    for (int k = 0; k < 4; ++k)
        heldChain->slotNames[k] = slotNames[k];
    heldChain->action = added ? StackActionMeta::add : action;
    heldChain->generation = generation;
    closeUpWhenSettled (false);
}

// The chain may arrive before or after the fade ends. If none is held yet, this call does nothing
// further and rebuildWhenSettled tries again when one comes.
void FXPanelInner::fadeOutEnded()
{
    fading = false;
    closeUpWhenSettled (false);
}

// Called whenever one of the conditions may have changed: a chain came, the fade ended, the
// pointer left or the rest timer fired. Only that timer passes rested as true, which waives the
// pointer test but not the busy one.
void FXPanelInner::closeUpWhenSettled (bool rested)
{
    if (fading || heldChain == nullptr)
        return;

    // A chain with a frame for every place (a replace) moves none of the frames shown.
    size_t frames = 0;
    // Faded frames still count in modules. With three shown, removing one gives 2 < 3 and closes
    // up; replacing one gives 3 < 3, which is false, so the rebuild needs no rest.
    for (const auto& name : heldChain->slotNames)
        frames += name.isNotEmpty() && name != modulePrefix + "Bypass" ? 1 : 0;
    const bool closesUp = frames < modules.size();

    // Closing up destroys and moves frames, so a held mouse button or a modal component puts it
    // off. The timer has been stopped by the time it calls here, so a busy row begins another
    // wait.
    const bool busy = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                      || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    if (closesUp && (busy || (pointerOver && ! rested)))
    {
        // The pointer's moves restart the wait (noteActivity), a new chain does not.
        if (! isTimerRunning (restTimer))
            startTimer (restTimer, closeUpRestMs);
        return;
    }

    // The chain is moved out first because rebuildFromSlots resets heldChain while still reading
    // the slot names it was passed by reference.
    stopTimer (restTimer);
    const auto held = std::move (heldChain);
    rebuildFromSlots (held->slotNames, held->action, held->generation);
    // A row that is not showing gets no paint, and the paint is what releases the input, so the
    // hold is taken only on screen.
    if (isShowing())
        holdInput (true);
}

bool FXPanelInner::isGap (const FXModuleBase* frame) const
{
    return std::any_of (gaps.begin(), gaps.end(), [frame] (const auto& f) { return f.getComponent() == frame; });
}

// The frame stays in modules, keeping its index and its place; being listed in gaps is what makes
// updateLayout hide it and later chains wait.
void FXPanelInner::fadeOut (FXModuleBase& frame)
{
    // Fades share one length, so the one started last ends last: the animator watches it.
    gaps.emplace_back (&frame);
    fading = true;
    animator.animateComponent (&frame, [this] { fadeOutEnded(); });
}

// The fading flag needs no test of its own: gaps stays filled from the start of a fade until the
// rebuild that clears both.
bool FXPanelInner::isSettled() const noexcept
{
    return gaps.empty() && heldChain == nullptr && ! inputHeld && ! isTimerRunning (commitTimer)
           && ! isTimerRunning (restTimer) && ! isTimerRunning (screenTimer);
}

// Replaces every frame with new ones for the given slots and drops whatever was still waiting,
// since this chain supersedes it. The old ids are read before the frames are destroyed, to tell
// which effects are new. A negative generation means the manager's current one.
void FXPanelInner::rebuildFromSlots (const juce::String (&slotNames)[4], int action, int generation)
{
    stopTimer (commitTimer);
    stopTimer (restTimer);
    heldChain.reset();
    gaps.clear();
    fading = false;
    const auto oldIds = getModuleIds();
    shownGeneration = generation >= 0 ? generation : fxManager().getChainGeneration();

    while (! modules.empty())
        modules.pop_back();

    auto& graph = editor.getProcessor().getSynthManager().getGraph();
    for (int i = 0; i < 4; ++i)
    {
        // The first slot without a module ends the row, while a Bypass is merely skipped and later
        // slots are still shown.
        auto* module = graph.getModule (slotNames[i] + juce::String (i + 1));
        if (module == nullptr)
            break;
        const auto info = module->getInfo();
        if (info.typeName == "Bypass")
            continue;
        const bool isNew = std::find (oldIds.begin(), oldIds.end(), info.getSharedModuleID()) == oldIds.end();
        addModule (info, action == StackActionMeta::add && isNew);
    }

    // An empty row offers the menu in place of the frames; a filled one closes any menu left open,
    // whose slot referred to the old frames.
    if (modules.empty())
        setFxMenu (0);
    else
        menu.reset();

    updateLayout (false);
}

void FXPanelInner::timerCallback (int timerId)
{
    // These timers repeat by nature; stopping first makes each wait a single shot, which the
    // handlers below may start afresh.
    stopTimer (timerId);
    if (timerId == restTimer)
    {
        closeUpWhenSettled (true);
        return;
    }
    if (timerId == screenTimer)
    {
        holdInput (false);
        return;
    }

    // The proposal was not committed (no audio came to fade the chain): show what the
    // manager holds rather than a hidden frame.
    auto& fx = fxManager();
    juce::String names[4];
    for (int k = 0; k < 4; ++k)
        names[k] = fx.getSlotName (k);
    // Going through rebuildWhenSettled lets a running fade finish. If the chain is unchanged, its
    // frame count is too, so the hidden frame returns without waiting for the pointer.
    rebuildWhenSettled (names, StackActionMeta::reorder, fx.getChainGeneration());
}

//==============================================================================
void FXPanelInner::holdInput (bool hold)
{
    // The hold ends through a chain of calls: repaint, paintOverChildren, the async update, then
    // holdInput (false), directly or after screenTimer. The flags must be set before the repaint,
    // or its paint would go unnoticed.
    inputHeld = hold;
    awaitingPaint = hold;
    stopTimer (screenTimer);
    if (! hold)
        cancelPendingUpdate();

    // Only the frames and the menu: a fade's proxy image never takes clicks.
    for (auto& frame : modules)
        frame->setInterceptsMouseClicks (! hold, ! hold);
    if (menu != nullptr)
        menu->setInterceptsMouseClicks (! hold, ! hold);
    if (hold)
        repaint();
}

void FXPanelInner::showChild (juce::Component& child, bool visible)
{
    // Clicks go to the row itself (which ignores them) while input is held.
    child.setInterceptsMouseClicks (! inputHeld, ! inputHeld);
    if (visible)
        addAndMakeVisible (child);
    else
        addChildComponent (child);
}

void FXPanelInner::paintOverChildren (juce::Graphics&)
{
    // This runs after the children are painted, perhaps on a render thread, so it touches no
    // component and leaves the release to the message thread. The exchange lets just the first
    // paint after a hold count.
    if (! awaitingPaint.exchange (false))
        return;
    paintedOffMessageThread = ! juce::MessageManager::existsAndIsCurrentThread();
    triggerAsyncUpdate();
}

void FXPanelInner::handleAsyncUpdate()
{
    // The hold may have been released while a paint was posting this update.
    if (! inputHeld)
        return;
    // A peer's paint goes to the window as it ends; the render thread swaps its frame
    // after painting, so that frame is given its time.
    if (paintedOffMessageThread)
        startTimer (screenTimer, frameMs);
    else
        holdInput (false);
}

void FXPanelInner::noteActivity (const juce::MouseEvent& e, bool pressOrRelease)
{
    pointerOver = true;
    // The toolkit sends moves of its own, at the same place, whenever a component under
    // a resting pointer changes (an animation, a frame shown): only a real move or a
    // press counts as aiming, or the row would never close up under a resting pointer.
    const auto at = e.getScreenPosition();
    const bool moved = pressOrRelease || at != lastPointerPosition;
    lastPointerPosition = at;
    // Only extends a wait already running; whether one is needed is for closeUpWhenSettled to
    // decide.
    if (moved && heldChain != nullptr && isTimerRunning (restTimer))
        startTimer (restTimer, closeUpRestMs);
}

void FXPanelInner::mouseEnter (const juce::MouseEvent& e) { noteActivity (e, false); }
void FXPanelInner::mouseMove (const juce::MouseEvent& e) { noteActivity (e, false); }
void FXPanelInner::mouseDown (const juce::MouseEvent& e) { noteActivity (e, true); }
void FXPanelInner::mouseDrag (const juce::MouseEvent& e) { noteActivity (e, false); }
void FXPanelInner::mouseUp (const juce::MouseEvent& e) { noteActivity (e, true); }

void FXPanelInner::mouseExit (const juce::MouseEvent& e)
{
    // The source already names the component the pointer went to.
    auto* now = e.source.getComponentUnderMouse();
    // Moving from the row onto one of its frames also sends an exit, so the pointer counts as gone
    // only when it is over neither the row nor anything inside it.
    pointerOver = now != nullptr && (now == this || isParentOf (now));
    if (! pointerOver)
        closeUpWhenSettled (false);
}

//==============================================================================
void FXPanelInner::resized()
{
    // updateLayout sets the row's own bounds, which calls back here; without the flag the two
    // would recurse.
    if (! inLayout)
        updateLayout (false);
}

// Places frames and menu from left to right. The menu's slot is the number of frames before it:
// with two frames and slot 1 the menu sits between them, with slot 2 after both.
void FXPanelInner::updateLayout (bool closeMenu)
{
    const juce::ScopedValueSetter<bool> layingOut (inLayout, true);

    if (closeMenu)
        menu.reset();
    if (onBeforeLayout)
        onBeforeLayout();

    const int h = getHeight();
    if (modules.empty())
    {
        if (menu != nullptr)
        {
            showChild (*menu, true);
            menu->setBounds (0, 0, frameWidth, h);
        }
        setBounds (0, 0, minimumWidth, h);
        if (onAfterLayout)
            onAfterLayout (menu != nullptr ? 0 : -1);
        return;
    }

    // Hides the member of the same name, which runs the fade-outs; this shared one runs the
    // fade-ins.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const int count = static_cast<int> (modules.size());
    int x = 0;
    int i = 0;
    bool menuPlaced = false;
    for (auto& frame : modules)
    {
        // A removed or replaced frame stays hidden in its place.
        showChild (*frame, ! isGap (frame.get()));
        frame->draggable = menu == nullptr && count > 1;
        if (count == 4)
            frame->addButton.setVisible (false);

        if (menu != nullptr && menu->getSlot() == i)
        {
            placeMenu (x);
            x += menuStep;
            menuPlaced = true;
        }

        // A dragged or animating frame keeps its bounds, but x still advances past its place, so
        // the others leave room for it. animateIn is cleared once used, so later layouts do not
        // repeat the fade.
        if (! frame->dragging && ! animator.isAnimating (frame.get()))
        {
            frame->setBounds (x, 0, frameWidth, h);
            if (frame->animateIn)
            {
                fadeIn (*frame);
                frame->animateIn = false;
            }
        }
        x += frameStep;
        ++i;
    }

    if (menu != nullptr && ! menuPlaced)
    {
        placeMenu (x);
        x += frameWidth;
    }

    // In effect the larger of minimumWidth and x + 16: at x = minimumWidth - 15 the row is one
    // pixel wider than the minimum.
    setBounds (0, 0, x >= minimumWidth - 15 ? x + 16 : minimumWidth, h);
    if (onAfterLayout)
        onAfterLayout (menu != nullptr ? menu->getSlot() : -1);
}

void FXPanelInner::placeMenu (int x)
{
    showChild (*menu, true);
    menu->setBounds (x, 0, frameWidth, getHeight());
    fadeIn (*menu);
}

// Fades the component itself from transparent to opaque without moving it, so its final bounds
// must be set before the call.
void FXPanelInner::fadeIn (juce::Component& component)
{
    component.setAlpha (0.0f);
    component.setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (&component, component.getBounds(), 1.0f, fadeMs,
                                                                 false, 1.0, 1.0);
}

//==============================================================================
void FXPanelInner::addModule (const ModuleInfo& info, bool animateIn)
{
    if (modules.size() >= 4)
        return;

    // The hooks point back at the row, which owns the frames and destroys them before it goes
    // itself.
    modules.push_back (std::make_unique<FXModuleBase> (
        editor, info, animateIn, [this] { return &modules; },
        [this] (FXModuleBase* frame, ModuleInfo chosen) { replaceModule (frame, chosen); },
        [this] (FXModuleBase* dragged, FXModuleBase* target) { return moveModule (dragged, target); },
        [this] { proposeReorder(); }, [this] (FXModuleBase* frame) { addAfter (frame); },
        [this] (FXModuleBase* frame) { removeModule (frame); },
        [this] (FXModuleBase* frame) {
            if (onModuleDragged)
                onModuleDragged (frame);
        }));
}

// Creates the menu without placing it, so a layout must follow. Slot 0 belongs to the empty row,
// where closing the menu would leave nothing to show; hence no close button.
void FXPanelInner::setFxMenu (int slot)
{
    menu = std::make_unique<FXMenu> (
        editor, slot, [this] (juce::String typeName, int at) { proposeAdd (typeName, at); },
        [this] { updateLayout (true); });
    menu->closeButton.setVisible (slot != 0);
}

std::vector<juce::String> FXPanelInner::getModuleIds() const
{
    std::vector<juce::String> ids;
    for (const auto& frame : modules)
        ids.push_back (frame->getModuleInfo().getSharedModuleID());
    return ids;
}

// Compares addresses only and gives -1 for a frame no longer in the row, so callers can test a
// pointer before using it.
int FXPanelInner::indexOf (const FXModuleBase* frame) const
{
    for (size_t k = 0; k < modules.size(); ++k)
        if (modules[k].get() == frame)
            return static_cast<int> (k);
    return -1;
}

//==============================================================================
void FXPanelInner::propose (const std::vector<juce::String>& ids, const StackActionMeta& meta)
{
    // Started before the push, so that an answer arriving within the call can stop it; started
    // afterwards, it would time out on a proposal already committed.
    startTimer (commitTimer, commitTimeoutMs);
    fxManager().pushStack (ids, meta);
}

// The ids a new edit must start from. With an add still uncommitted, a second edit built from the
// frames would drop the first effect, so the manager's proposed stack is used instead.
std::vector<juce::String> FXPanelInner::chainToEdit()
{
    // The frames are the chain only while the manager holds nothing newer.
    auto& fx = fxManager();
    if (fx.hasPendingEdit() || fx.getChainGeneration() != shownGeneration)
        return fx.getProposedStack();
    return getModuleIds();
}

// The frame's id dates from shownGeneration and ends in a place number, so it can go stale as
// effects move. Callers take an empty result to mean the effect is gone.
juce::String FXPanelInner::currentIdOf (const FXModuleBase* frame)
{
    return fxManager().followModule (frame->getModuleInfo().getSharedModuleID(), shownGeneration);
}

void FXPanelInner::proposeAdd (const juce::String& typeName, int slot)
{
    auto ids = chainToEdit();
    if (ids.size() >= 4)
        return;

    // The menu's gap follows the frame before it, wherever that frame's effect is now.
    size_t position = 0;
    // With frames A and B and slot 1, A is found at index 0, so the new effect goes to position 1
    // and its id ends in 2. If A has left the chain, the search goes on to the left and, finding
    // nothing, inserts at the front.
    for (int k = juce::jmin (slot, static_cast<int> (modules.size())) - 1; k >= 0; --k)
    {
        const auto before = std::find (ids.begin(), ids.end(), currentIdOf (modules[(size_t) k].get()));
        if (before != ids.end())
        {
            position = static_cast<size_t> (before - ids.begin()) + 1;
            break;
        }
    }
    const auto id = modulePrefix + typeName + juce::String (static_cast<int> (position) + 1);
    ids.insert (ids.begin() + static_cast<std::ptrdiff_t> (position), id);
    propose (ids, { StackActionMeta::add, id, {} });
}

void FXPanelInner::removeModule (FXModuleBase* frame)
{
    if (indexOf (frame) < 0)
        return;

    auto ids = chainToEdit();
    const auto id = currentIdOf (frame);
    const auto at = std::find (ids.begin(), ids.end(), id);
    if (id.isEmpty() || at == ids.end())
        return; // already on its way out
    ids.erase (at);

    // The fade comes before the proposal: once gaps is filled, even a chain that came back within
    // the call would be held instead of destroying the frame at once.
    fadeOut (*frame);
    propose (ids, { StackActionMeta::remove, id, {} });
}

void FXPanelInner::replaceModule (FXModuleBase* frame, const ModuleInfo& info)
{
    if (indexOf (frame) < 0 || info.typeName == frame->getModuleInfo().typeName)
        return;

    auto ids = chainToEdit();
    const auto oldId = currentIdOf (frame);
    const auto at = std::find (ids.begin(), ids.end(), oldId);
    if (oldId.isEmpty() || at == ids.end())
        return;
    // The new effect takes over the old one's place, so replacing the third in the chain gives an
    // id ending in 3.
    const auto newId = modulePrefix + info.typeName + juce::String (static_cast<int> (at - ids.begin()) + 1);
    *at = newId;

    fadeOut (*frame);
    propose (ids, { StackActionMeta::replace, oldId, newId });
}

bool FXPanelInner::moveModule (FXModuleBase* dragged, FXModuleBase* target)
{
    const int from = indexOf (dragged);
    const int to = indexOf (target);
    if (from < 0 || to < 0 || from == to)
        return false;

    // Shifts the frames between the two places by one. From A B C D, moving index 0 to 2 gives B C
    // A D, and moving 2 to 0 gives C A B D. The manager hears of it only through proposeReorder.
    auto first = modules.begin();
    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else
        std::rotate (first + to, first + from, first + from + 1);
    return false;
}

void FXPanelInner::proposeReorder()
{
    // The frames' order, for the effects still in the chain; effects the row does not
    // show yet (an add waiting for its commit) keep their places.
    const auto chain = chainToEdit();
    const auto holds = [] (const std::vector<juce::String>& list, const juce::String& id) {
        return std::find (list.begin(), list.end(), id) != list.end();
    };
    std::vector<juce::String> ids;
    for (const auto& frame : modules)
        if (const auto id = currentIdOf (frame.get()); holds (chain, id) && ! holds (ids, id))
            ids.push_back (id);
    // With chain A X B, X not shown yet, and the frames dragged to B A, ids starts as B A; X goes
    // back in at index 1, giving B X A.
    for (size_t k = 0; k < chain.size(); ++k)
        if (! holds (ids, chain[k]))
            ids.insert (ids.begin() + static_cast<std::ptrdiff_t> (juce::jmin (k, ids.size())), chain[k]);

    propose (ids, { StackActionMeta::reorder, {}, {} });
}

void FXPanelInner::addAfter (FXModuleBase* frame)
{
    const int index = indexOf (frame);
    // An unknown frame gives a slot past the end, which updateLayout places after the last frame
    // and proposeAdd clamps to the number of frames.
    setFxMenu (index >= 0 ? index + 1 : static_cast<int> (modules.size()) + 1);
    updateLayout (false);
}
