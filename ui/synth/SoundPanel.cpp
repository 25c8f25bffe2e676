/*
 * Stacks three tab components in one area, added hidden, and gives them to a PanelSwitcher along
 * with their names, colours and icons. The switcher reports a choice through onTabChanged;
 * tabChanged stores the index in the settings manager and derives the title's colour and
 * visibility from it. The constructor reads the same stored index back, so a newly built panel
 * starts on the last chosen tab.
 */
#include "SoundPanel.h"

#include "BinaryData.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/PanelSwitcher.h"

namespace
{
std::unique_ptr<juce::Drawable> parseIcon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

// Same order as the tabs given to the switcher, since tabChanged indexes this array with the tab
// number.
const juce::Colour tabColours[] = { ThemePalette::synthChannel, ThemePalette::samplerChannel, ThemePalette::tectra };
} // namespace

SoundPanel::SoundPanel (RumblixAudioProcessorEditor& owner)
    : InnerPanel (owner, "Sound", ThemePalette::textSecondary, false), synthTab (owner), sampleTab (owner),
      tectraTab (owner)
{
    showTitle = true;
    for (auto* tab : std::initializer_list<juce::Component*> { &synthTab, &sampleTab, &tectraTab })
        addChildComponent (tab);

    auto synthIcon = parseIcon (BinaryData::synth_icon_svg, BinaryData::synth_icon_svgSize);
    auto sampleIcon = parseIcon (BinaryData::sample_icon_svg, BinaryData::sample_icon_svgSize);
    auto tectraIcon = parseIcon (BinaryData::tectra_icon_svg, BinaryData::tectra_icon_svgSize);
    switcher = std::make_unique<PanelSwitcher> (
        std::vector<juce::Component*> { &synthTab, &sampleTab, &tectraTab },
        std::vector<std::string> { "Synth", "Sample", "Tectra\xe2\x84\xa2" }, radioGroupId,
        std::vector<juce::Colour> (std::begin (tabColours), std::end (tabColours)),
        std::vector<juce::Drawable*> { synthIcon.get(), sampleIcon.get(), tectraIcon.get() },
        std::vector<int> { 1, 2, 2 });

    switcher->onTabChanged = [this] (int index) { tabChanged (index); };
    addAndMakeVisible (*switcher);
    switcher->setCurrentTab (owner.getProcessor().getSettingsManager().soundTabIndex, false);
}

// Declared before the tabs, the switcher would by default be destroyed after them.
SoundPanel::~SoundPanel()
{
    // The switcher refers to the tabs; it goes first (it never deletes them).
    switcher.reset();
}

void SoundPanel::tabChanged (int index)
{
    editor.getProcessor().getSettingsManager().soundTabIndex = index;
    // An index outside 0..2 is still stored but leaves the title as it was, which keeps the
    // tabColours lookup in range.
    if (juce::isPositiveAndBelow (index, 3))
    {
        showTitle = index != 1;
        titleColour = tabColours[index];
        repaint();
    }
}

void SoundPanel::setVisible (bool shouldBeVisible)
{
    if (switcher != nullptr && switcher->getCurrentTab() == 0)
        synthTab.setVisible (shouldBeVisible);
    juce::Component::setVisible (shouldBeVisible);
}

void SoundPanel::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);
}

// The tabs cover the title's rectangle, so the title is drawn after the children.
void SoundPanel::paintOverChildren (juce::Graphics& g)
{
    if (showTitle)
        drawTitle (g, { 32, 28, 100, 24 });
}

void SoundPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // iw is at least 32, so the bar's width sw - 32 can't go negative. At 400 x 300, iw is 368 and
    // sw 262: the bar starts at x 138, is 230 wide and 25 high, and ends at 368, 32 px from the
    // right edge.
    const int iw = w - 32 >= 33 ? w - 32 : 32;
    const int ih = juce::jmin (juce::jmax (h - 32, 0), 49);
    const int sw = juce::jmin (iw, 262);
    switcher->setBounds (iw - sw + 32, 28, sw - 32, juce::jmax (ih, 24) - 24);

    const juce::Rectangle<int> tabArea (16, 16, juce::jmax (0, w - 32), juce::jmax (0, h - 32));
    for (auto* tab : std::initializer_list<juce::Component*> { &synthTab, &sampleTab, &tectraTab })
        tab->setBounds (tabArea);
}
