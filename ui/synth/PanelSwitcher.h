#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IconTextButton;

/** The small tab bar of the Sound and Mod panels: a right-aligned row of toggle
    buttons in one radio group, one per tab, showing one tab component and fading
    between them (160 ms). The owner builds, adds and sizes the tab components; the
    switcher only shows and hides them and owns its buttons. Sizes in pixels.

    Message thread only.
*/
class PanelSwitcher : public juce::Component
{
public:
    /** colours, icons and iconInsets may be empty; otherwise one entry per name. The
        icons are only read (each button keeps recoloured copies). */
    PanelSwitcher (const std::vector<juce::Component*>& tabs, const std::vector<std::string>& names, int radioGroupId,
                   const std::vector<juce::Colour>& colours, const std::vector<juce::Drawable*>& icons,
                   const std::vector<int>& iconInsets);
    ~PanelSwitcher() override;

    /** Shows tab index (clamped to the tabs there are), hides the others, turns its
        button on and calls onTabChanged. With animate the new tab fades in and the
        others fade out. */
    void setCurrentTab (int index, bool animate);
    int getCurrentTab() const noexcept { return currentIndex; }
    int getNumTabs() const noexcept { return tabCount; }

    /** The button of tab index (for tests and layout checks); null when out of range. */
    IconTextButton* getButton (int index) const;

    void resized() override;

    std::function<void (int)> onTabChanged;
    bool animateOnClick = true;

    static constexpr int fadeMs = 160;

private:
    int tabCount = 0;
    int currentIndex = 0;
    std::vector<std::string> names;
    std::vector<juce::Component*> tabs;
    std::vector<std::unique_ptr<IconTextButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSwitcher)
};
