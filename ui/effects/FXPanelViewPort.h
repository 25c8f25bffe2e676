#pragma once

#include "FXPanelInner.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FXScrollView;
class RumblixAudioProcessorEditor;

/** The viewport of the effects row: scrolls it sideways without scroll bars, keeps the
    view where it was across layouts (or moves it to the right end when the menu opens
    past the second slot), scrolls 4 px per drag tick while a dragged frame passes an
    edge, and keeps the navigation strip in step with every layout and scroll. The
    wheel over the row does nothing; the strip's wheel scrolls through here.

    Pixels; message thread only.
*/
class FXPanelViewPort : public juce::Viewport
{
public:
    static constexpr int edgeScrollStep = 4;

    FXPanelViewPort (RumblixAudioProcessorEditor& editor, FXScrollView& strip);
    ~FXPanelViewPort() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    /** Passes the row's state and the visible range on to the strip. */
    void refreshStrip();

    FXPanelInner& getRow() noexcept { return row; }
    float getSavedViewX() const noexcept { return savedViewX; }

private:
    void afterLayout (int menuSlot);
    void scrollForDrag (FXModuleBase* frame);
    void wheelFromStrip (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    RumblixAudioProcessorEditor& editor;
    FXPanelInner row;
    FXScrollView& strip;
    float savedViewX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanelViewPort)
};
