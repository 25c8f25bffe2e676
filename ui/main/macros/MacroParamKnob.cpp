#include "MacroParamKnob.h"

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

MacroParamKnob::MacroParamKnob (RumblixAudioProcessorEditor& owner, const juce::String& id)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox), editor (owner), macroId (id)
{
    auto& processor = editor.getProcessor();
    parameter = processor.getParamManager().getParameter (macroId);
    letter = macroId.getLastCharacters (1);

    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
    else
        setEnabled (false);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRotaryParameters (juce::MathConstants<float>::pi * 1.2f - 0.25f, juce::MathConstants<float>::pi * 2.8f + 0.25f,
                         true);

    if (auto* macro = dynamic_cast<MacroAudioParameter*> (parameter))
        nameLabel.setText (macro->getMacroLabel(), juce::dontSendNotification);
    nameLabel.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    hasMappings = processor.getMacroManager().getNumMappings (macroId) > 0;
}

MacroParamKnob::~MacroParamKnob() = default;

void MacroParamKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = juce::jmin (w, 24);
    const int b = juce::jmin (w - m, 4);
    const int c = w - m - b;
    const int d = juce::jmin (c, 32);
    dialArea = { m + b - (32 - d) / 2, (h - 32) / 2, 32, 32 };
    nameLabel.setBounds (m + b + d, 0, c - d, h);
}

void MacroParamKnob::paint (juce::Graphics& g)
{
    const auto rotary = getRotaryParameters();
    const auto p = (float) valueToProportionOfLength (getValue());
    const auto centre = dialArea.toFloat().getCentre();
    const auto radius = (float) dialArea.getWidth() / 2.0f - 3.25f;
    const juce::PathStrokeType stroke (6.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotary.startAngleRadians, rotary.endAngleRadians,
                         true);
    g.setColour (idleTrackColour);
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotary.startAngleRadians,
                         rotary.startAngleRadians + p * (rotary.endAngleRadians - rotary.startAngleRadians), true);
    g.setColour (idleColour);
    g.strokePath (value, stroke);

    const auto disc = juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre);
    g.fillEllipse (disc);
    g.setColour (ThemePalette::windowBackground);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText (letter, disc, juce::Justification::centred, true);
}
