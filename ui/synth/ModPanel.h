#pragma once

#include "ui/synth/InnerPanel.h"

#include <array>
#include <memory>

class ADSRTab;
class GlideTab;
class LFOTab;
class PanelSwitcher;
class RumblixAudioProcessorEditor;

/** The modulation card: five tabs, the "Vol", "Pitch" and "Filter" envelopes, "LFO"
    and "Glide", switched by a tab bar at the right of the title row. The title "Mod"
    takes the colour of the tab shown; the chosen tab is kept in the settings manager
    (not in the settings file), so a reopened editor shows it again.

    Pixels; message thread only.
*/
class ModPanel : public InnerPanel
{
public:
    static constexpr int tabCount = 5;
    static const std::array<juce::Colour, tabCount> tabColours;

    ModPanel (RumblixAudioProcessorEditor& owner);
    ~ModPanel() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    /** Draws the title into its fixed 100 x 24 box at (32, 28); the area is not used. */
    void drawTitle (juce::Graphics& g, juce::Rectangle<int> area) override;

    /** The row the title and the tab bar share. */
    juce::Rectangle<int> getTitleRow() const noexcept;
    juce::Colour getTitleColour() const noexcept { return titleColour; }

    PanelSwitcher& getSwitcher() noexcept { return *switcher; }
    /** The tab at a switcher index (0 Vol, 1 Pitch, 2 Filter, 3 LFO, 4 Glide; clamped). */
    juce::Component& getTab (int index) noexcept;
    ADSRTab& getEnvelopeTab (int index) noexcept;

private:
    void tabChanged (int index);

    std::unique_ptr<PanelSwitcher> switcher;
    std::unique_ptr<ADSRTab> volTab;
    std::unique_ptr<ADSRTab> pitchTab;
    std::unique_ptr<ADSRTab> filterTab;
    std::unique_ptr<LFOTab> lfoTab;
    std::unique_ptr<GlideTab> glideTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModPanel)
};
