/*
 * Pairs a painted parameter name with an editable label that an attachment keeps in step with the
 * parameter. The row itself paints only the name and the drop marks, while the label is a child
 * and the badge is left for the owner to place and show.
 */
#include "ParamRow.h"

#include "LookAndFeel.h"
#include "ParamDisplayName.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

namespace
{
// Lets the constructor hand the base class an identifier before the parameter is checked; null
// becomes an empty one.
juce::String idOf (juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr ? parameter->getParameterID() : juce::String();
}
} // namespace

ParamRow::ParamRow (WidgetHost& ed, juce::RangedAudioParameter* p, const juce::String& rowName)
    : MacroDropTarget (ed, idOf (p)), name (rowName), parameter (p)
{
    jassert (parameter != nullptr);

    if (parameter != nullptr)
        attachment = std::make_unique<orv::LabelParameterAttachment> (*parameter, valueLabel, false, nullptr);

    valueLabel.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.setColour (juce::Label::textColourId, ThemePalette::textPrimary);
    valueLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // One click opens the editor, but only with a parameter bound. The last false keeps typed text
    // when focus is lost.
    valueLabel.setEditable (parameter != nullptr, false, false);
    valueLabel.setBorderSize ({ 0, 0, 0, 0 });
    addAndMakeVisible (valueLabel);

    badge = ed.createMacroBadge (parameterID);
    macroDot = badge.get();

    if (parameter == nullptr)
        setEnabled (false);
}

ParamRow::~ParamRow()
{
    // The base's reference to the badge is cleared before the badge is destroyed.
    macroDot = nullptr;
    badge.reset();
    attachment.reset();
}

juce::String ParamRow::getShownName() const
{
    if (name.isNotEmpty())
        return name;
    return parameter != nullptr ? guihelpers::getParamDisplayName (parameter->getName (1024)) : juce::String ("N/A");
}

void ParamRow::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    g.setColour (ThemePalette::rowText);
    g.drawText (getShownName(), juce::Rectangle<int> (4, 4, juce::jmax (0, w - 8), juce::jmax (0, h - 8)),
                juce::Justification::centredLeft, false);

    // Painted last, so the marks lie over the name.
    paintDropHighlight (g, getLocalBounds(), 5);
}

void ParamRow::resized()
{
    const auto w = juce::jmax (0, getWidth() - 8), h = juce::jmax (0, getHeight() - 8);
    // A row 200 pixels wide has 192 inside its margins, so the label runs from x 146 to 196. Below
    // 50 inner pixels it shrinks to fit.
    const auto labelWidth = juce::jmin (w, 50);
    valueLabel.setBounds (4 + w - labelWidth, 4, labelWidth, h);
}
