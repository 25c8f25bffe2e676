/*
 * Hosts five modulation tabs in one card and lets a PanelSwitcher decide which is visible. A tab
 * change comes back through tabChanged(), which stores the index in the settings and recolours the
 * title. One index order, Vol, Pitch, Filter, LFO, Glide, is shared by tabColours, the switcher's
 * lists and getTab(), and must change in all of them together.
 */
#include "ModPanel.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/synth/ADSRTab.h"
#include "ui/synth/GlideTab.h"
#include "ui/synth/LFOTab.h"
#include "ui/synth/PanelSwitcher.h"

const std::array<juce::Colour, ModPanel::tabCount> ModPanel::tabColours {
    ThemePalette::volEnvelope, ThemePalette::pitchEnvelope, ThemePalette::filterEnvelope, ThemePalette::lfo,
    ThemePalette::keyboard,
};

namespace
{
// Null when the editor's processor is of another type; callers then start at tab 0 and store
// nothing.
SettingsManager* settingsOf (RumblixAudioProcessorEditor& editor)
{
    if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor()))
        return &processor->getSettingsManager();
    return nullptr;
}
} // namespace

ModPanel::ModPanel (RumblixAudioProcessorEditor& owner)
    : InnerPanel (owner, "Mod", ThemePalette::textSecondary, false)
{
    // Pitch shows ADSR3 and Filter ADSR2: the engine's default connections.
    volTab = std::make_unique<ADSRTab> (owner, tabColours[0], "synth0-voice0-ADSR1");
    pitchTab = std::make_unique<ADSRTab> (owner, tabColours[1], "synth0-voice0-ADSR3");
    filterTab = std::make_unique<ADSRTab> (owner, tabColours[2], "synth0-voice0-ADSR2");
    lfoTab = std::make_unique<LFOTab> (owner);
    glideTab = std::make_unique<GlideTab> (owner, tabColours[4]);

    // Added hidden, since the switcher shows the chosen one. This order sets only the stacking,
    // not the tab index.
    for (juce::Component* tab : { (juce::Component*) volTab.get(), (juce::Component*) filterTab.get(),
                                  (juce::Component*) pitchTab.get(), (juce::Component*) lfoTab.get(),
                                  (juce::Component*) glideTab.get() })
        addChildComponent (tab);

    switcher = std::make_unique<PanelSwitcher> (
        std::vector<juce::Component*> { volTab.get(), pitchTab.get(), filterTab.get(), lfoTab.get(), glideTab.get() },
        std::vector<std::string> { "Vol", "Pitch", "Filter", "LFO", "Glide" }, 1240,
        std::vector<juce::Colour> (tabColours.begin(), tabColours.end()), std::vector<juce::Drawable*> {},
        std::vector<int> {});
    switcher->onTabChanged = [this] (int index) { tabChanged (index); };
    // Added after the tabs to stay in front of them, as they also cover the title row.
    addAndMakeVisible (*switcher);

    const auto* settings = settingsOf (owner);
    // Must follow the onTabChanged assignment, so that restoring the tab also colours the title.
    // The switcher clamps the index and the callback writes it back: a stored 7 becomes 4.
    switcher->setCurrentTab (settings != nullptr ? settings->modTabIndex : 0, false);
}

// Left to itself, C++ would destroy the switcher last, as it is declared first, and its destructor
// still uses the tab pointers.
ModPanel::~ModPanel()
{
    // The switcher points at the tabs: it goes first.
    switcher.reset();
    glideTab.reset();
    lfoTab.reset();
    filterTab.reset();
    pitchTab.reset();
    volTab.reset();
}

juce::Component& ModPanel::getTab (int index) noexcept
{
    switch (juce::jlimit (0, tabCount - 1, index))
    {
        case 0: return *volTab;
        case 1: return *pitchTab;
        case 2: return *filterTab;
        case 3: return *lfoTab;
        default: return *glideTab;
    }
}

// Covers the first three tab indices only; 3 and above give the filter envelope, negative values
// the volume one.
ADSRTab& ModPanel::getEnvelopeTab (int index) noexcept
{
    switch (juce::jlimit (0, 2, index))
    {
        case 0: return *volTab;
        case 1: return *pitchTab;
        default: return *filterTab;
    }
}

void ModPanel::tabChanged (int index)
{
    if (auto* settings = settingsOf (editor))
        settings->modTabIndex = index;
    if (index >= 0 && index < tabCount)
        titleColour = tabColours[(size_t) index];
    repaint();
}

juce::Rectangle<int> ModPanel::getTitleRow() const noexcept
{
    // A 400 x 300 card gives a row of 336 x 25 at (32, 28). The height shrinks on cards under 81
    // px and reaches 0 at 56.
    return { 32, 28, juce::jmax (0, getWidth() - 64), juce::jmax (0, juce::jmin (getHeight() - 32, 49) - 24) };
}

void ModPanel::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);
}

void ModPanel::paintOverChildren (juce::Graphics& g)
{
    // The tabs cover the whole card, title row included: the title goes on top.
    drawTitle (g, getTitleRow());
}

void ModPanel::drawTitle (juce::Graphics& g, juce::Rectangle<int>)
{
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.setColour (titleColour);
    g.drawText (title, juce::Rectangle<float> (32.0f, 28.0f, 100.0f, 24.0f), juce::Justification::centredLeft, true);
}

void ModPanel::resized()
{
    const auto row = getTitleRow();
    const int switcherWidth = juce::jmin (row.getWidth(), 215);
    // Right-aligned in the row: on a 400 px wide card it spans x 153 to 368.
    switcher->setBounds (row.getX() + row.getWidth() - switcherWidth, row.getY(), switcherWidth, row.getHeight());

    const juce::Rectangle<int> tabArea (16, 16, juce::jmax (0, getWidth() - 32), juce::jmax (0, getHeight() - 32));
    // Hidden tabs are sized too, so a switch needs no layout and the fade can use the bounds a tab
    // already has.
    for (int i = 0; i < tabCount; ++i)
        getTab (i).setBounds (tabArea);
}
