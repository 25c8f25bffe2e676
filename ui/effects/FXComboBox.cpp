/*
 * Ties a combo box to a choice parameter and draws its text and arrow itself. The constructor
 * fills the items and attaches the parameter; after that the attachment keeps selection and
 * parameter in step. Mouse enter and exit set the direction of the hover ramp, the timer moves
 * hoverProgress, and paint reads it together with the inherited fadeAmount to get one colour for
 * text and arrow.
 */
#include "FXComboBox.h"

#include "BinaryData.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

FXComboBox::FXComboBox (RumblixAudioProcessorEditor& e, const char* parameterId)
    : juce::ComboBox (juce::String()),
      colour (ThemePalette::accent),
      font (orv::LookAndFeel::getFont (orv::LookAndFeel::body)),
      editor (e)
{
    if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (e.getAudioProcessor()))
        parameter = processor->getParamManager().getParameter (juce::String (parameterId));

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
            addItem (choice->choices[i].trim(), i + 1); // some choice lists keep the space after each comma
        // Attached after the items are in, because the attachment selects the current choice at
        // once and works out its index from the number of items. Ids start at 1 since JUCE reads
        // id 0 as no selection.
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*choice, *this, nullptr);
    }
    else
    {
        // Also drops a parameter that exists but is not a choice, so getParameter returns null
        // whenever nothing is attached.
        parameter = nullptr;
        setEnabled (false);
    }

    arrow = orv::Drawable::fromData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    if (arrow != nullptr)
        arrow->setColour (ThemePalette::accent);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXComboBox::~FXComboBox()
{
    stopTimer();
    arrow.reset();
    attachment.reset();
}

void FXComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    // The ramp restarts from its end point, even when the opposite ramp was still running.
    hoverProgress = 0.0f;
    forward = true;
    restartAnimation (animationIntervalMs);
    if (! helpText.empty())
        editor.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), static_cast<int> (helpText.size())));
}

void FXComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    hoverProgress = 1.0f;
    forward = false;
    restartAnimation (animationIntervalMs);
    if (! helpText.empty())
        HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}

void FXComboBox::animationUpdate (double elapsedSeconds)
{
    // The step follows the time that really passed: a 20 ms tick adds 0.02 / 0.16 = 0.125, so a
    // full ramp takes about eight ticks, and late ticks do not lengthen it.
    const auto step = static_cast<float> (elapsedSeconds / duration);
    if (forward)
    {
        if (hoverProgress >= 1.0f)
            stopTimer();
        else if ((hoverProgress = juce::jmin (1.0f, hoverProgress + step)) >= 1.0f)
            stopTimer();
    }
    else
    {
        if (hoverProgress <= 0.0f)
            stopTimer();
        else if ((hoverProgress = juce::jmax (0.0f, hoverProgress - step)) <= 0.0f)
            stopTimer();
    }
    repaint();
}

juce::Colour FXComboBox::getCurrentColour() const
{
    // The blend towards grey comes first and the brightening second, so a fully faded box still
    // reacts to hovering.
    return colour.interpolatedWith (ThemePalette::mutedB, fadeAmount).brighter (0.9f * hoverProgress);
}

juce::Rectangle<float> FXComboBox::getBlockArea() const
{
    const float t = std::ceil (font.getStringWidthFloat (getText()));
    const float fh = static_cast<float> (static_cast<int> (font.getHeight()));
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    // A 100 px wide box with 40 px of text gives a block of 53 px at x = 8 + (84 - 53) / 2 = 23.5.
    // Text wider than the box makes the offset negative, and the block then overhangs both sides
    // equally.
    return { inset + (juce::jmax (w - 2.0f * inset, 0.0f) - (t + textToArrowBlock)) / 2.0f,
             inset + (juce::jmax (h - 2.0f * inset, 0.0f) - fh) / 2.0f, t + textToArrowBlock, fh };
}

void FXComboBox::paint (juce::Graphics& g)
{
    const auto c = getCurrentColour();
    g.setFont (font);
    g.setColour (c);

    const auto block = getBlockArea();
    const float textWidth = block.getWidth() - textToArrowBlock;
    g.drawText (getText(), block.withWidth (textWidth), juce::Justification::centredLeft, true);

    if (arrow != nullptr)
    {
        arrow->setColour (c);
        // The arrow takes the last 8 of the 13 px kept after the text, which leaves a 5 px gap
        // between them.
        const juce::Rectangle<float> box (block.getRight() - arrowSize, block.getY() + (block.getHeight() - arrowSize) / 2.0f,
                                          arrowSize, arrowSize);
        arrow->drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
    }
}
