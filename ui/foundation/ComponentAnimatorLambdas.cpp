/*
 * Listens to the desktop's shared animator, whose notifications do not name a component, and asks
 * it each time whether the watched one is still moving.
 */
#include "ComponentAnimatorLambdas.h"

ComponentAnimatorLambdas::ComponentAnimatorLambdas() : animator (juce::Desktop::getInstance().getAnimator())
{
    animator.addChangeListener (this);
}

ComponentAnimatorLambdas::~ComponentAnimatorLambdas()
{
    animator.removeChangeListener (this);
}

void ComponentAnimatorLambdas::animateComponent (juce::Component* component, std::function<void()> whenFinished)
{
    if (component == nullptr)
        return;

    watchedComponent = component;
    onFinished = std::move (whenFinished);
    finished = false;
    // The current bounds are the target, so only the alpha changes.
    animator.animateComponent (component, component->getBounds(), 0.0f, fadeOutMs, true, 1.0, 1.0);
}

void ComponentAnimatorLambdas::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator's lookup walks its tasks from the last; a task whose component was
    // deleted matches a null component.
    if (animator.isAnimating (watchedComponent))
    {
        if (onAnimating)
            onAnimating();
        return;
    }

    // Notifications about other components keep arriving after the end; the earlier flag lets only
    // the first reach onFinished.
    const bool wasFinished = finished;
    finished = true;
    watchedComponent = nullptr;
    if (onFinished && ! wasFinished)
        onFinished();
}
