#include "FXPanelInner.h"

#include "engine/processor/FXManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>

namespace
{
const juce::String modulePrefix { "fx1-fx0-" };
}

FXPanelInner::FXPanelInner (RumblixAudioProcessorEditor& e, std::function<void()> before,
                            std::function<void (int)> after, std::function<void (FXModuleBase*)> dragged)
    : editor (e), onBeforeLayout (std::move (before)), onAfterLayout (std::move (after)),
      onModuleDragged (std::move (dragged))
{
    fxManager().addListener (this, true);
}

FXPanelInner::~FXPanelInner()
{
    stopTimer();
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
        if (onAfterLayout)
            onAfterLayout (-2);
        return;
    }

    if (message.id != MessageId::effectChainChanged)
        return;
    if (const auto* chain = dynamic_cast<const FXMessage*> (&message))
        rebuildFromSlots (chain->slotNames, chain->action);
}

void FXPanelInner::rebuildFromSlots (const juce::String (&slotNames)[4], int action)
{
    stopTimer();
    const auto oldIds = getModuleIds();

    while (! modules.empty())
        modules.pop_back();

    auto& graph = editor.getProcessor().getSynthManager().getGraph();
    for (int i = 0; i < 4; ++i)
    {
        auto* module = graph.getModule (slotNames[i] + juce::String (i + 1));
        if (module == nullptr)
            break;
        const auto info = module->getInfo();
        if (info.typeName == "Bypass")
            continue;
        const bool isNew = std::find (oldIds.begin(), oldIds.end(), info.getSharedModuleID()) == oldIds.end();
        addModule (info, action == StackActionMeta::add && isNew);
    }

    if (modules.empty())
        setFxMenu (0);
    else
        menu.reset();

    updateLayout (false);
}

void FXPanelInner::timerCallback()
{
    // The proposal was not committed (no audio came to fade the chain): show what the
    // manager holds rather than a hidden frame.
    stopTimer();
    auto& fx = fxManager();
    juce::String names[4];
    for (int k = 0; k < 4; ++k)
        names[k] = fx.getSlotName (k);
    rebuildFromSlots (names, StackActionMeta::reorder);
}

//==============================================================================
void FXPanelInner::resized()
{
    if (! inLayout)
        updateLayout (false);
}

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
            addAndMakeVisible (*menu);
            menu->setBounds (0, 0, frameWidth, h);
        }
        setBounds (0, 0, minimumWidth, h);
        if (onAfterLayout)
            onAfterLayout (menu != nullptr ? 0 : -1);
        return;
    }

    auto& animator = juce::Desktop::getInstance().getAnimator();
    const int count = static_cast<int> (modules.size());
    int x = 0;
    int i = 0;
    bool menuPlaced = false;
    for (auto& frame : modules)
    {
        addAndMakeVisible (*frame);
        frame->draggable = menu == nullptr && count > 1;
        if (count == 4)
            frame->addButton.setVisible (false);

        if (menu != nullptr && menu->getSlot() == i)
        {
            placeMenu (x);
            x += menuStep;
            menuPlaced = true;
        }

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

    setBounds (0, 0, x >= minimumWidth - 15 ? x + 16 : minimumWidth, h);
    if (onAfterLayout)
        onAfterLayout (menu != nullptr ? menu->getSlot() : -1);
}

void FXPanelInner::placeMenu (int x)
{
    addAndMakeVisible (*menu);
    menu->setBounds (x, 0, frameWidth, getHeight());
    fadeIn (*menu);
}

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
    startTimer (commitTimeoutMs);
    fxManager().pushStack (ids, meta);
}

void FXPanelInner::proposeAdd (const juce::String& typeName, int slot)
{
    const auto id = modulePrefix + typeName + juce::String (slot + 1);
    auto ids = getModuleIds();
    ids.insert (ids.begin() + juce::jlimit (0, static_cast<int> (ids.size()), slot), id);
    propose (ids, { StackActionMeta::add, id, {} });
}

void FXPanelInner::removeModule (FXModuleBase* frame)
{
    const int index = indexOf (frame);
    if (index < 0)
        return;

    auto ids = getModuleIds();
    const auto id = ids[(size_t) index];
    ids.erase (std::find (ids.begin(), ids.end(), id));

    // The frame may be gone by the time the fade ends: keep only identifiers.
    juce::Component::SafePointer<FXPanelInner> safeThis (this);
    animator.animateComponent (frame, [safeThis, ids, id] {
        if (safeThis != nullptr)
            safeThis->propose (ids, { StackActionMeta::remove, id, {} });
    });
}

void FXPanelInner::replaceModule (FXModuleBase* frame, const ModuleInfo& info)
{
    const int index = indexOf (frame);
    if (index < 0 || info.typeName == frame->getModuleInfo().typeName)
        return;

    auto ids = getModuleIds();
    const auto oldId = ids[(size_t) index];
    const auto newId = modulePrefix + info.typeName + juce::String (index + 1);
    ids[(size_t) index] = newId;

    juce::Component::SafePointer<FXPanelInner> safeThis (this);
    animator.animateComponent (frame, [safeThis, ids, oldId, newId] {
        if (safeThis != nullptr)
            safeThis->propose (ids, { StackActionMeta::replace, oldId, newId });
    });
}

bool FXPanelInner::moveModule (FXModuleBase* dragged, FXModuleBase* target)
{
    const int from = indexOf (dragged);
    const int to = indexOf (target);
    if (from < 0 || to < 0 || from == to)
        return false;

    auto first = modules.begin();
    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else
        std::rotate (first + to, first + from, first + from + 1);
    return false;
}

void FXPanelInner::proposeReorder()
{
    propose (getModuleIds(), { StackActionMeta::reorder, {}, {} });
}

void FXPanelInner::addAfter (FXModuleBase* frame)
{
    const int index = indexOf (frame);
    setFxMenu (index >= 0 ? index + 1 : static_cast<int> (modules.size()) + 1);
    updateLayout (false);
}
