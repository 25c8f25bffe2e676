#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small overlay panel that its owner shows and hides explicitly (macro badge,
    macro assignment popup, frequency and oscillator option popups), each with or
    without a fade of fadeTimeMs, a hide optionally after hideDelayMs. Pointer entry
    shows it; pointer exit hides it after the delay unless hideOnMouseExit is off.
    It lives in targetParent or, without one, on the desktop as a temporary window
    (whose alpha Linux ignores: it appears unfaded).

    Message thread only.
*/
class PopupComponentBetter : public juce::Component, public juce::Timer
{
public:
    explicit PopupComponentBetter (juce::Component* targetParent);
    ~PopupComponentBetter() override;

    /** Called after the popup left its parent; empty by default. */
    virtual void popupHidden() {}
    /** The delayed hide. */
    void timerCallback() override;

    /** Brings the popup into its parent, faded in when animated; nothing when already
        showing. */
    void show (bool animate);
    /** Leaves the parent now, or after hideDelayMs when delayed (a show in between
        keeps the popup). Animated, it fades out through a snapshot and becomes
        invisible. */
    void hide (bool animate, bool delayed);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent&) override {}

    bool isPopupShowing() const noexcept { return showing; }

    std::function<void()> onHide;
    bool hideOnMouseExit = true;
    int fadeTimeMs = 160;
    int hideDelayMs = 300;

protected:
    juce::Component* targetParent = nullptr;
    bool showing = false;
    bool fadeOutOnHide = true;

private:
    void finishHide (bool animate);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupComponentBetter)
};
