/*
 * Draws a vertically centred block in paint, with the icon above two text lines, and places the
 * sample selector, a child component, below them in resized. Both methods work out the block's top
 * from the component's height and blockHeight, so a changed offset in one has to be matched in the
 * other. Showing goes through setVisible, which prepares the selector before the base class makes
 * the dialog visible.
 */
#include "LoadSampleDialog.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/samples/SampleComboBox.h"

#include <cmath>

namespace
{
/** The top strip of the area as tall as the font, never more than what is left. */
juce::Rectangle<float> takeLine (juce::Rectangle<float>& area, const juce::Font& font)
{
    return area.removeFromTop (juce::jmin (area.getHeight(), font.getHeight()));
}
} // namespace

LoadSampleDialog::LoadSampleDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    sampleSelector = std::make_unique<SampleComboBox> (editor, "Sample Selector");
    addAndMakeVisible (*sampleSelector);

    icon = orv::Drawable::fromData (BinaryData::sample_icon_svg, (size_t) BinaryData::sample_icon_svgSize);
    if (icon != nullptr)
        icon->setColour (ThemePalette::samplerChannel);
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the full types.
LoadSampleDialog::~LoadSampleDialog() = default;

void LoadSampleDialog::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible)
    {
        sampleSelector->refreshMenu();
        // Set without notification, so the placeholder text is not reported as a choice.
        sampleSelector->setText ("Choose a Sample", juce::dontSendNotification);
    }
    juce::Component::setVisible (shouldBeVisible);
}

void LoadSampleDialog::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto top = ((float) getHeight() - (float) blockHeight) / 2.0f;

    if (icon != nullptr)
        icon->drawWithin (g, { (w - 28.0f) / 2.0f, top, 28.0f, 28.0f }, juce::RectanglePlacement::centred, 1.0f);

    // Text starts 43 px into the block and may use the remaining 90; each takeLine call then cuts
    // its line off the top.
    auto text = juce::Rectangle<float> (0.0f, top + 28.0f + 15.0f, w, 90.0f);

    const auto titleFont = orv::LookAndFeel::getFont (orv::LookAndFeel::heading);
    g.setColour (ThemePalette::samplerChannel);
    g.setFont (titleFont);
    g.drawText ("Let's load a sample!", takeLine (text, titleFont), juce::Justification::centred, false);

    text.removeFromTop (juce::jmin (text.getHeight(), 10.0f));

    const auto hintFont = juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
    g.setColour (ThemePalette::textSecondary);
    g.setFont (hintFont);
    g.drawText ("Drop your sample here, or choose one from the dropdown.", takeLine (text, hintFont),
                juce::Justification::centred, false);
}

void LoadSampleDialog::resized()
{
    const auto x = std::round (((float) getWidth() - (float) selectorWidth) / 2.0f);
    // 109 plus the selector's height of 24 gives 133, so the selector ends at the block's bottom
    // edge.
    const auto y = std::round (((float) getHeight() - (float) blockHeight) / 2.0f + 109.0f);
    sampleSelector->setBounds ((int) x, (int) y, selectorWidth, selectorHeight);
}
