#pragma once

#include "FXPanelViewPort.h"
#include "FXScrollView.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The effects row at the foot of the synth page: the viewport of up to four effect
    frames and, under it, the navigation strip (35 px high, the viewport reaching 5 px
    into the strip's area). The row fills itself from the effect manager's message 23.

    Pixels; message thread only.
*/
class FXPanel : public juce::Component
{
public:
    explicit FXPanel (RumblixAudioProcessorEditor& editor);
    ~FXPanel() override;

    void resized() override;

    FXScrollView& getStrip() noexcept { return strip; }
    FXPanelViewPort& getViewport() noexcept { return viewport; }
    FXPanelInner& getRow() noexcept { return viewport.getRow(); }

private:
    RumblixAudioProcessorEditor& editor;
    FXScrollView strip;
    FXPanelViewPort viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanel)
};
