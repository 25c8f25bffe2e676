#pragma once

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/FXControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace rumblix::test
{
/** Holds an effect panel at its place in a frame, with the frame's card colour and
    the darker band behind the top area, so snapshots look as in the effects row. */
struct EffectPanelHost : public juce::Component
{
    explicit EffectPanelHost (FXControls& panel, int width = 224, int height = 295) : controls (panel)
    {
        setSize (width, height);
        addAndMakeVisible (panel);
        panel.setBounds (getLocalBounds());
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (ThemePalette::innerPanelBackground);
        g.setColour (ThemePalette::panelBackground);
        g.fillRect (0, 0, getWidth(), controls.topAreaHeight);
    }
    FXControls& controls;
};

/** Puts the component in a window and checks that its animation timer runs only while
    it can be seen: shown, hidden with an ancestor, shown again, taken off the screen.
    Needs a display. */
inline void expectTicksOnlyWhileShowing (juce::Component& component, juce::Timer& timer)
{
    EXPECT_FALSE (timer.isTimerRunning()) << "not ticking off screen";
    juce::Component window, holder;
    window.setSize (300, 300);
    window.addAndMakeVisible (holder);
    holder.setBounds (window.getLocalBounds());
    holder.addAndMakeVisible (component);
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning()) << "ticking on screen";
    holder.setVisible (false);
    EXPECT_FALSE (timer.isTimerRunning()) << "an ancestor was hidden";
    holder.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning()) << "shown again";
    window.removeFromDesktop();
    timer.timerCallback();
    EXPECT_FALSE (timer.isTimerRunning()) << "off the screen, the next tick stops it";
    holder.removeChildComponent (&component);
}
} // namespace rumblix::test
