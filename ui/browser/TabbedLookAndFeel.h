#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The tab bar look of the settings page: every tab 100 px wide, no tab shape, only
    the text (SemiBold 21) centred in the top 40 px, in the accent colour for the
    selected tab and the secondary text colour otherwise; hovering changes nothing.
    Set on the tab bar only. Message thread only.
*/
class TabbedLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TabbedLookAndFeel();
    ~TabbedLookAndFeel() override;

    int getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth) override;
    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h) override;

    static constexpr int tabWidth = 100;
    static constexpr int tabTextHeight = 40;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabbedLookAndFeel)
};
