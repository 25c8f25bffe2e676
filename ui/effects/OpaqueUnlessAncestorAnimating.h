#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a component opaque while it is showing and nothing above it fades or moves:
    any ancestor with an alpha below 1 or animated by the desktop's animator makes it
    non-opaque, so the fade or slide shows through. Applied at construction, on every
    change of the desktop's animator and whenever the owner calls update (visibility,
    hierarchy changes and paints). Message thread only.
*/
class OpaqueUnlessAncestorAnimating : public juce::ChangeListener
{
public:
    explicit OpaqueUnlessAncestorAnimating (juce::Component& component);
    ~OpaqueUnlessAncestorAnimating() override;

    /** Applies the rule; setOpaque runs only when the wanted state differs. */
    void update();
    /** The state the rule wants now. */
    bool wantsOpaque() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }

private:
    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (OpaqueUnlessAncestorAnimating)
};
