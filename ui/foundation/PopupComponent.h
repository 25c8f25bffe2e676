#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small hover-driven panel beside the control it belongs to (value popups, the
    popup parameter list): it shows itself when the pointer enters it or its owner
    calls show, fades in over fadeTimeMs, and hides hideDelayMs after the pointer
    leaves. It lives in targetParent (the main window) or, without one, on the desktop
    as a temporary window (whose alpha Linux ignores: it appears unfaded).

    Subclasses give the content size and draw the content inside the rounded box.
    Pixels throughout. Message thread only.
*/
class PopupComponent : public juce::Component, public juce::Timer
{
public:
    enum Sides
    {
        above = 1,
        below = 2,
        left = 4,
        right = 8,
        allSides = 31
    };

    /** Where a popup of a content size goes beside a target, both in the popup's
        coordinate space. Pure: the placement rules of positionRelativeTo. */
    static juce::Rectangle<int> placeBeside (juce::Rectangle<int> target, juce::Rectangle<int> available,
                                             int contentWidth, int contentHeight, int marginX, int marginY,
                                             int allowedSides);
    /** Where a popup goes centred above (side 1) or below (any other side) an area:
        its box 12 pixels from the area. Pure. */
    static juce::Rectangle<int> placeAtArea (juce::Rectangle<int> area, int side, int contentWidth,
                                             int contentHeight, int marginX, int marginY);

    explicit PopupComponent (juce::Component* targetParent);
    ~PopupComponent() override;

    /** Sets the content size (callers preset 150 x 30). */
    virtual void getContentSize (int& width, int& height) = 0;
    /** Draws the content, clipped to contentArea with the origin at its top-left. */
    virtual void paintContent (juce::Graphics& g, int width, int height) = 0;

    /** Brings the popup into its parent and fades it in; nothing when already showing. */
    void show();
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    /** The delayed hide. */
    void timerCallback() override;

    /** Places the popup beside the target, in its parent's space; before its first
        show, in the space of the target parent it will be shown in. */
    void positionRelativeTo (juce::Component& target);
    void positionAtArea (juce::Rectangle<int> area, int side);
    /** Sets the bounds; a fade-in that is running ends there rather than where the
        popup was when it started. */
    void placeAt (juce::Rectangle<int> bounds);

    void paint (juce::Graphics& g) override;

    bool isPopupShowing() const noexcept { return showing; }
    juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }

    std::function<void()> onShow;
    std::function<void()> onHide;
    int fadeTimeMs = 160;
    int hideDelayMs = 300;
    int marginY = 0;
    int marginX = 0;
    /** Sides positionRelativeTo may use (Sides bits); the other rules stay. */
    int allowedSides = allSides;

protected:
    juce::Component* targetParent = nullptr;
    juce::Rectangle<int> contentArea;
    bool showing = false;

private:
    juce::Point<int> measureContent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupComponent)
};
