#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells its owner when a component may have come into or gone out of view: shown or
    hidden (itself or a parent), added to or removed from a window, or moved (a bar that
    slides out of the window stays visible but is out of view). The owner then asks
    isInView and starts or stops its timers. Message thread only.
*/
class InViewWatcher : public juce::ComponentMovementWatcher
{
public:
    InViewWatcher (juce::Component& component, std::function<void()> onChange);
    ~InViewWatcher() override;

    /** Showing, and at least partly inside its top-level component. */
    static bool isInView (const juce::Component& component);

    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InViewWatcher)
};
