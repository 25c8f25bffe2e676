/*
 * Passes three kinds of component event to one callback without saying which occurred; the
 * callback may therefore run when nothing has changed in view.
 */
#include "InViewWatcher.h"

InViewWatcher::InViewWatcher (juce::Component& component, std::function<void()> callback)
    : juce::ComponentMovementWatcher (&component), onChange (std::move (callback))
{
}

InViewWatcher::~InViewWatcher() = default;

bool InViewWatcher::isInView (const juce::Component& component)
{
    if (! component.isShowing())
        return false;

    const auto* top = component.getTopLevelComponent();
    // Both areas are in the top-level component's coordinates; a bar that starts exactly at its
    // right edge doesn't intersect.
    return top->getLocalArea (&component, component.getLocalBounds()).intersects (top->getLocalBounds());
}

void InViewWatcher::componentMovedOrResized (bool, bool)
{
    if (onChange)
        onChange();
}

void InViewWatcher::componentPeerChanged()
{
    if (onChange)
        onChange();
}

void InViewWatcher::componentVisibilityChanged()
{
    if (onChange)
        onChange();
}
