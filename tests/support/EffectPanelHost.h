#pragma once

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/FXControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace rumblix::test
