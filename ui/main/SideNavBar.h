#pragma once

#include "ui/foundation/AnimatedValue.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/main/LogoButton.h"
#include "ui/main/NavBarButton.h"
#include "ui/main/NavBarButtonFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The 56-pixel navigation bar at the left of the window: the logo and the buttons of
    the synth, macro and settings pages. A click writes the page to "openPanel" of the
    settings tree; the bar follows that property back (the page switch itself is the
    main window's). While the pointer rests on a page button a flag with the button's
    name slides out into the main window, gliding from button to button.

    On the macro page (1) the bar's background and logo slide out to the left over
    0.6 s and the buttons take the blob's foreground colour (the bar also listens to
    the live blob configuration tree for "foregroundColor"/"backgroundColor").
    Animations run on a 20 ms animation timer only while something moves.
    Pixels; message thread only.
*/
class SideNavBar : public juce::Component, public juce::ValueTree::Listener, public guihelpers::AnimationTimer
{
public:
    static constexpr int radioGroup = 1238;
    static constexpr int animationIntervalMs = 20;

    SideNavBar (juce::ValueTree stateTree, RumblixAudioProcessorEditor& editor);
    ~SideNavBar() override;

    /** Writes the page when the button is on and the page is not already the stored one. */
    void selectPanel (NavBarButton& button, int page);
    /** Sets the button of the current page and starts the macro-page animation when
        the page changed into or out of page 1. */
    void updateButtons();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void animationUpdate (double elapsedSeconds) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** The share of the bar's width the background and logo have moved out: 0 on the
        other pages, 1 from halfway through the macro-page animation. */
    float slideOut() const noexcept;

    RumblixAudioProcessorEditor& editor;
    juce::ValueTree stateTree;
    juce::CachedValue<int> openPanel;
    int currentPanel = 0;
    int previousPanel = 0;
    std::unique_ptr<LogoButton> logo;
    std::unique_ptr<NavBarButton> synthButton, macroButton, settingsButton;
    juce::Colour tint { 0xfffcc400 };
    // Starts at rest at 0 (backward), so a flag glide on another page cannot move it.
    AnimatedValue macroAmount { 0.0f, false, 0, 0.6f };
    std::unique_ptr<NavBarButtonFlag> flag;
    AnimatedValue flagMove { 0.0f, true, 0, 0.2f };
    NavBarButton* hoveredButton = nullptr;
    juce::Rectangle<int> flagStart, flagTarget;
    juce::Colour tintDark { 0x00000000 };

private:
    NavBarButton* buttonFor (juce::Component* c) const noexcept;
    bool pointerOverFlagOrButtons() const;
    void readCurrentPanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideNavBar)
};
