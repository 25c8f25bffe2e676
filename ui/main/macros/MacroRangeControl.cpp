/*
 * Builds and lays out one editable row, with each control taking its own path to the engine. Range
 * edits go through the attachment, which is created only if both macro parameter and mapping
 * exist. The invert button asks that same attachment for the current mapping, whereas the remove
 * button passes only the target and macro IDs to the macro manager. Layout is worked out from the
 * right edge inwards, so the name label gets whatever width is left.
 */
#include "MacroRangeControl.h"

#include "BinaryData.h"
#include "MacroRangeAttachment.h"
#include "MacroRangeTitle.h"
#include "ORVMacroSlider.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"

namespace
{
// The result is null if the data cannot be parsed as an image. Only pure black is swapped for the
// colour.
std::unique_ptr<juce::Drawable> recoloured (const void* data, int size, juce::Colour colour)
{
    auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);
    return drawable;
}
} // namespace

MacroRangeControl::MacroRangeControl (const juce::String& id, const juce::String&, MacroMapping* mappingToEdit,
                                      RumblixAudioProcessorEditor& owner)
    : macroID (id),
      macroParameter (owner.getProcessor().getParamManager().getParameter (id)),
      mapping (mappingToEdit),
      target (mappingToEdit != nullptr ? mappingToEdit->target : nullptr),
      invertButton (owner, "Assign Invert"),
      removeButton (owner, "Remove Assignment"),
      editor (owner)
{
    auto& manager = editor.getProcessor().getMacroManager();

    // Icons only: the hover disc is the button's own background.
    for (auto* button : { &invertButton, &removeButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    }

    nameLabel = std::make_unique<juce::Label>();
    nameLabel->setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    nameLabel->setColour (juce::Label::textColourId, ThemePalette::textSecondary);
    nameLabel->setText (target != nullptr ? target->getName (64) : juce::String(), juce::dontSendNotification);
    nameLabel->setBorderSize ({ 0, 0, 0, 0 });
    addAndMakeVisible (*nameLabel);

    rangeSlider = std::make_unique<ORVMacroSlider> (editor, macroParameter, target);
    rangeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    rangeSlider->helpText = "Sets the range of the parameter that the macro knob should affect";
    // If either is missing the attachment stays null, and the invert handler below tests for that
    // before using it.
    if (macroParameter != nullptr && mapping != nullptr)
        rangeAttachment = std::make_unique<MacroRangeAttachment> (*macroParameter, *mapping, *rangeSlider, manager);
    addAndMakeVisible (*rangeSlider);

    auto normal = recoloured (BinaryData::macro_paramNormal_icon_svg, BinaryData::macro_paramNormal_icon_svgSize,
                              ThemePalette::textSecondary);
    auto inverse = recoloured (BinaryData::macro_paramInverse_icon_svg, BinaryData::macro_paramInverse_icon_svgSize,
                               ThemePalette::accent);
    // The first two images serve the off state and the last two the on state; the null slots
    // between are the pressed and disabled looks.
    invertButton.setImages (normal.get(), normal.get(), nullptr, nullptr, inverse.get(), inverse.get());
    invertButton.setEdgeIndent (6);
    invertButton.setClickingTogglesState (true);
    // Shows the stored flag without notifying, so building the row does not count as a click.
    invertButton.setToggleState (mapping != nullptr && mapping->inverse.load(), juce::dontSendNotification);
    invertButton.onClick = [this]
    {
        // The assignment is looked up again: the row may outlive it until the list
        // is rebuilt.
        if (auto* current = rangeAttachment != nullptr ? rangeAttachment->findMapping() : nullptr)
            editor.getProcessor().getMacroManager().setMappingInverse (*current, invertButton.getToggleState());
        rangeSlider->repaint();
    };
    invertButton.helpText = "Inverts the macro range";
    addAndMakeVisible (invertButton);

    auto cross = recoloured (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize, ThemePalette::textSecondary);
    removeButton.setImages (cross.get());
    removeButton.setEdgeIndent (12);
    removeButton.onClick = [this]
    {
        // Works by IDs and does not touch the mapping pointer, which may no longer be valid by the
        // time of the click.
        if (target != nullptr)
            editor.getProcessor().getMacroManager().removeParameterFromMacro (target->getParameterID(), macroID);
    };
    removeButton.helpText = "Clears the macro";
    addAndMakeVisible (removeButton);
}

MacroRangeControl::~MacroRangeControl()
{
    // The attachment's destructor unregisters from the slider, so it has to run while the slider
    // still exists.
    rangeAttachment.reset();
}

void MacroRangeControl::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int c = w - juce::jmin (w, 8);
    // Centres the disc on the width available to it. From 24 pixels of row width upwards x is 0;
    // at a width of 18 only 10 pixels remain and x becomes -3, so the disc is cut evenly on both
    // sides. In a 40-pixel row y is 12.
    const juce::Rectangle<int> circle (-((16 - juce::jmin (c, 16)) / 2), (h - 16) / 2, 16, 16);
    MacroRangeTitle::paintLetterDisc (g, editor, macroID, circle);
}

// Takes 8 pixels off the right, then the disc and its gap off the left, and hands out the
// remaining width c from the right. Each jmin stops a part or gap at what is left, so widths
// shrink to 0 and do not turn negative. At a width of 377, b is 369 and c starts at 345; it falls
// to 311 after the remove button and 277 after invert, which leaves 277 - 112 - 8 = 157 for the
// name.
void MacroRangeControl::resized()
{
    const int w = getWidth(), h = getHeight();
    const int b = w - juce::jmin (w, 8);
    const int s = juce::jmin (b, 16);
    const int g = juce::jmin (b - s, 8);
    int c = b - s - g;

    const int r = juce::jmin (c, 26);
    // The button keeps its full 26 pixels even if its slot r is narrower, and is centred on that
    // slot: with r at 10 it starts 8 pixels left of the slot.
    removeButton.setBounds (b - r - (26 - r) / 2, (h - 26) / 2, 26, 26);

    c = c - r - juce::jmin (c - r, 8);
    const int i = juce::jmin (c, 26);
    invertButton.setBounds (s + g + c - i - (26 - i) / 2, (h - 26) / 2, 26, 26);

    c = c - i - juce::jmin (c - i, 8);
    const int f = juce::jmin (c, 112);
    rangeSlider->setBounds (s + g + c - f, 0, f, h);
    nameLabel->setBounds (s + g, 0, c - f - juce::jmin (c - f, 8), h);
}
