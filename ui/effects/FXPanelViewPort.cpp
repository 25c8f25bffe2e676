/*
 * Shows the effects row as a viewport's content and couples it to the navigation strip through
 * callbacks in both directions. The view's x is saved before a row layout and restored or moved
 * after it. Layouts and scrolls both end in refreshStrip, which turns pixels into fractions of the
 * row. Gestures on the strip come back through setViewX and onWheel.
 */
#include "FXPanelViewPort.h"

#include "FXScrollView.h"

FXPanelViewPort::FXPanelViewPort (RumblixAudioProcessorEditor& e, FXScrollView& navigation)
    : editor (e),
      row (
          e, [this] { savedViewX = static_cast<float> (getViewPositionX()); },
          [this] (int menuSlot) { afterLayout (menuSlot); }, [this] (FXModuleBase* frame) { scrollForDrag (frame); }),
      strip (navigation)
{
    juce::ignoreUnused (editor);
    strip.setViewX = [this] (int x) {
        setViewPosition (x, 0);
        return getViewPositionX();
    };
    strip.onWheel = [this] (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
        wheelFromStrip (e, wheel);
    };

    setScrollBarsShown (false, false, false, true);
    // False leaves ownership here: the row is a member, so the viewport must not delete it.
    setViewedComponent (&row, false);
}

FXPanelViewPort::~FXPanelViewPort()
{
    // Both callbacks capture this, so they are cleared before the object they point to goes.
    strip.setViewX = nullptr;
    strip.onWheel = nullptr;
    setViewedComponent (nullptr, false);
}

void FXPanelViewPort::resized()
{
    juce::Viewport::resized();
    row.setBounds (0, 0, getWidth(), getHeight());
}

void FXPanelViewPort::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1c1c1e));
    g.fillRect (0, 16, juce::jmin (getWidth(), 16), juce::jmax (getHeight() - 16, 0));
}

void FXPanelViewPort::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // The row does not scroll under the wheel; the strip scrolls it.
}

void FXPanelViewPort::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    // The base class goes first, so that refreshStrip reads the position after the move.
    juce::Viewport::scrollBarMoved (bar, newRangeStart);
    if (bar == &getHorizontalScrollBar())
        refreshStrip();
}

void FXPanelViewPort::refreshStrip()
{
    const float content = static_cast<float> (row.getWidth());
    const float viewX = static_cast<float> (getViewPositionX());
    const float viewW = static_cast<float> (getViewWidth());
    // A row or view not laid out yet counts as fully visible.
    const float start = content > 0.0f ? viewX / content : 0.0f;
    // An 800 px row seen through 600 px from x 200 gives start 0.25, end 1.0 and ratio 1.33.
    const float end = content > 0.0f ? (viewX + viewW) / content : 1.0f;
    const float ratio = viewW > 0.0f ? content / viewW : 1.0f;
    strip.updateEntries (row.getModules(), row.getMenu(), start, end, ratio);
}

void FXPanelViewPort::afterLayout (int menuSlot)
{
    // The row's width as x is past the furthest position, and the viewport limits it to the right
    // end. Slots -1 to 1 restore the saved x; a lower value leaves the view alone.
    if (menuSlot > 1)
        setViewPosition (row.getWidth(), 0);
    else if (menuSlot >= -1)
        setViewPosition (static_cast<int> (savedViewX), 0);
    refreshStrip();
}

void FXPanelViewPort::scrollForDrag (FXModuleBase* frame)
{
    if (frame == nullptr)
        return;
    const auto bounds = frame->getBounds();
    const auto visible = getViewArea();
    if (bounds.getX() < visible.getX())
        setViewPosition (getViewPositionX() - edgeScrollStep, 0);
    // The view area is read again because the step above may have moved it.
    if (bounds.getRight() > getViewArea().getRight())
        setViewPosition (getViewPositionX() + edgeScrollStep, 0);
}

void FXPanelViewPort::wheelFromStrip (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Called directly, because this class's own mouseWheelMove does nothing.
    if (useMouseWheelMoveIfNeeded (e, wheel))
        return;
    // Not used here (a modifier held, or the view did not move): on to the strip's parent.
    for (auto* parent = strip.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (parent->isEnabled())
        {
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
            return;
        }
    }
}
