/*
 * Fills a combo box from a choice parameter and keeps the two in step through an attachment, with
 * an optional label painted above the box. The constructor decides whether the control is bound or
 * stays disabled. Mouse events of the box arrive here next to the component's own; they set
 * comboHovered, and the repaint that follows picks the label colour from it.
 */
#include "ParamComboBox.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/ParamDisplayName.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

ParamComboBox::ParamComboBox (RumblixAudioProcessorEditor& e, const char* parameterId)
    : labelFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body)), editor (e)
{
    if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor()))
        parameter = processor->getParamManager().getParameter (juce::String::fromUTF8 (parameterId));

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // The items go in before the attachment is made, because its first update selects one of
        // them by index. Ids start at 1 since JUCE keeps 0 for "nothing selected".
        comboBox.addItemList (choice->choices, 1);
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*choice, comboBox, nullptr);
    }
    else
    {
        parameter = nullptr;
        setEnabled (false);
    }

    addAndMakeVisible (comboBox);
    comboBox.addMouseListener (this, false);
    comboBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ParamComboBox::~ParamComboBox()
{
    comboBox.removeMouseListener (this);
    // The attachment refers to comboBox, so it has to go while the box still exists.
    attachment.reset();
}

juce::String ParamComboBox::getLabelText() const
{
    if (labelText.isNotEmpty())
        return labelText;
    return parameter != nullptr ? guihelpers::getParamDisplayName (parameter->getName (1024)) : juce::String();
}

juce::Colour ParamComboBox::getLabelColour() const
{
    return comboHovered ? ThemePalette::textPrimary : ThemePalette::textSecondary;
}

void ParamComboBox::mouseEnter (const juce::MouseEvent& e)
{
    // Events come from the box and from the area around it: only the box brightens the label, but
    // the help text shows for both.
    if (e.eventComponent == &comboBox)
        comboHovered = true;
    if (! helpText.empty())
        editor.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    repaint();
}

void ParamComboBox::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &comboBox)
        comboHovered = false;
    if (! helpText.empty())
        HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    repaint();
}

void ParamComboBox::paint (juce::Graphics& g)
{
    if (! showLabel)
        return;
    g.setFont (labelFont);
    g.setColour (getLabelColour());
    const int labelHeight = juce::jmin (getHeight(), (int) labelFont.getHeight());
    g.drawText (getLabelText(), juce::Rectangle<int> (0, 0, getWidth(), labelHeight), juce::Justification::centredLeft,
                false);
}

void ParamComboBox::resized()
{
    if (showLabel)
    {
        // With labelGap 6 and a 15 px font the box starts at y = 21. In a component only 10 px
        // high it starts at 10 and gets height 0, not a negative one.
        const int l = juce::jmin (getHeight(), (int) ((float) labelGap + labelFont.getHeight()));
        comboBox.setBounds (0, l, getWidth(), getHeight() - l);
    }
    else
    {
        comboBox.setBounds (getLocalBounds());
    }
}
