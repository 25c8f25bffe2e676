#pragma once

#include "ui/browser/About.h"
#include "ui/browser/GeneralSettings.h"
#include "ui/browser/TabbedLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The settings page's tabs: "Settings" (GeneralSettings) and "About" (About), with a
    40 px tab bar at the top in TabbedLookAndFeel and a 100 x 3 accent bar under the
    selected tab. A tab change fades the new page in and slides the bar under its tab,
    both over 200 ms; nothing moves while the page has no width yet. Owns its pages
    (the tab component does not delete them). Message thread only.
*/
class SettingsTabs : public juce::TabbedComponent
{
public:
    /** The accent bar under the selected tab. */
    class SelectedTabIndicator : public juce::Component
    {
    public:
        SelectedTabIndicator();
        ~SelectedTabIndicator() override;
        void paint (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedTabIndicator)
    };

    static constexpr int tabBarDepth = 40;
    static constexpr int fadeMs = 200;

    explicit SettingsTabs (RumblixAudioProcessorEditor& editor);
    ~SettingsTabs() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void currentTabChanged (int newIndex, const juce::String& tabName) override;

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<GeneralSettings> generalSettings;
    std::unique_ptr<About> about;
    std::unique_ptr<TabbedLookAndFeel> tabLookAndFeel;
    std::unique_ptr<SelectedTabIndicator> indicator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTabs)
};
