#include "TopBarMacroPage.h"

#include "shared/identifiers/BlobIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
std::unique_ptr<PathShadowCache> makeShadow()
{
    return std::make_unique<PathShadowCache> (juce::Colour (0x14000000), juce::Point<int> (0, 10), 10);
}

juce::Colour hexColour (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return juce::Colour ((juce::uint32) tree.getProperty (property).toString().getHexValue32());
}
} // namespace

TopBarMacroPage::TopBarMacroPage (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    logo = std::make_unique<LogoButton> (editor);
    logo->setStyle (1);
    addAndMakeVisible (*logo);

    presetButton = std::make_unique<orv::PresetButton> (editor, orv::PresetButton::macroPage);
    presetButton->setClickingTogglesState (true);
    presetButton->onClick = [this] { sendActionMessage ("show preset dialog"); };
    presetButton->onSavePresetRequested = [this] { sendActionMessage ("show saveas dialog"); };
    addAndMakeVisible (*presetButton);

    volume = std::make_unique<VolumeSliderMacroPage> (editor);
    addAndMakeVisible (*volume);

    presetShadow = makeShadow();
    logoShadow = makeShadow();
}

TopBarMacroPage::~TopBarMacroPage() = default;

void TopBarMacroPage::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    presetButton->setBounds (juce::Rectangle<int> (711, 62).withCentre ({ w / 2, h / 2 }));
    presetShadowPath.clear();
    presetShadowPath.addRoundedRectangle (presetButton->getBounds().toFloat(), 8.0f);
    presetShadow->setPath (presetShadowPath);

    const int a = juce::jmin (w, 23);
    const int b = juce::jmin (w - a, 62);
    logo->setBounds (a - (62 - b) / 2, (h - 62) / 2, 62, 62);
    logoShadowPath.clear();
    logoShadowPath.addRoundedRectangle (logo->getBounds().toFloat(), 8.0f);
    logoShadow->setPath (logoShadowPath);

    const int r = w - a - b;
    const int m = juce::jmin (r, 40);
    const int s = juce::jmin (r - m, 144);
    volume->setBounds (w - m - s, 0, s, h);
}

void TopBarMacroPage::paint (juce::Graphics& g)
{
    presetShadow->draw (g, presetShadowPath.getBounds().getTopLeft());
    logoShadow->draw (g, logoShadowPath.getBounds().getTopLeft());
}

void TopBarMacroPage::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != BlobIDs::backgroundColor && property != BlobIDs::foregroundColor)
        return;

    const auto background = hexColour (tree, BlobIDs::backgroundColor);
    const auto foreground = hexColour (tree, BlobIDs::foregroundColor);

    if (logo->getStyle() == 1)
    {
        logo->arrowColour = foreground;
        if (logo->logo != nullptr)
            logo->logo->setColour (foreground);
        logo->repaint();
    }

    presetButton->tintColour = foreground;
    presetButton->repaint();

    volume->handle.fillColour = foreground;
    volume->handle.lineColour = background;
    volume->handle.repaint();
    volume->repaint();
}
