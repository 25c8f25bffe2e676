/*
 * Decides a component's opaque flag from its ancestors and reapplies it whenever the desktop
 * animator reports a change; the destructor deregisters because the animator outlives this object.
 */
#include "OpaqueUnlessAncestorAnimating.h"

OpaqueUnlessAncestorAnimating::OpaqueUnlessAncestorAnimating (juce::Component& c) : component (c)
{
    juce::Desktop::getInstance().getAnimator().addChangeListener (this);
    update();
}

OpaqueUnlessAncestorAnimating::~OpaqueUnlessAncestorAnimating()
{
    juce::Desktop::getInstance().getAnimator().removeChangeListener (this);
}

bool OpaqueUnlessAncestorAnimating::wantsOpaque() const
{
    const bool showing = component.isShowing();
    if (showing && component.getParentComponent() != nullptr)
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        // Walks up to the top-level component, and one faded or animated ancestor is enough to
        // refuse. The component's own alpha is not considered.
        for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (c->getAlpha() < 1.0f || animator.isAnimating (c))
                return false;
    }
    return showing;
}

void OpaqueUnlessAncestorAnimating::update()
{
    const bool wanted = wantsOpaque();
    if (wanted != component.isOpaque())
        component.setOpaque (wanted);
}
