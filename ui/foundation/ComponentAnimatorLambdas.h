#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Turns the desktop animator's change notifications into two callbacks about one
    watched component: onAnimating while the animator still holds its task, and
    onFinished once, at the first notification after the task has gone.

    animateComponent fades the component out (250 ms, through a proxy) and watches it.
    The owner keeps this object for its whole life; destruction unregisters it, so no
    callback arrives afterwards. Message thread only (the animator notifies
    asynchronously on it).
*/
class ComponentAnimatorLambdas : public juce::ChangeListener
{
public:
    ComponentAnimatorLambdas();
    ~ComponentAnimatorLambdas() override;

    /** Fades the component out and calls whenFinished once the fade is over; nothing
        for a null component. A new call replaces the previous callback. */
    void animateComponent (juce::Component* component, std::function<void()> whenFinished);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool isFinished() const noexcept { return finished; }
    juce::Component* getWatchedComponent() const noexcept { return watchedComponent; }

    /** Called at each notification while the watched component is animated; may be empty. */
    std::function<void()> onAnimating;
    /** Called once when the watched component's animation has ended; may be empty. */
    std::function<void()> onFinished;

    static constexpr int fadeOutMs = 250;

private:
    bool finished = false;
    juce::Component* watchedComponent = nullptr;
    juce::ComponentAnimator& animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentAnimatorLambdas)
};
