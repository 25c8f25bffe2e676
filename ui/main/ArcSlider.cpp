/*
 * A rotary slider that draws a thick arc and keeps a child disc at the arc point for the current
 * value. resized works out the circle from the component's height, and placeHandle turns the value
 * into valueAngle, which paint then uses as the end of the filled part. Both a value change and a
 * resize go through placeHandle, so the disc and the fill stay in step. Mouse events on the disc
 * come back through a listener and drive the slider as if they had hit the arc.
 */
#include "ArcSlider.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

ArcSlider::ArcSlider (RumblixAudioProcessorEditor& owner, juce::String parameterID, Orientation o,
                      juce::StringRef letter)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      editor (owner),
      orientation (o),
      handle (owner)
{
    // 220 to 320 degrees on the left, 140 down to 40 on the right. The right arc's end angle is
    // below its start, so that it runs anticlockwise and its maximum is at the top too.
    if (orientation == left)
        setRotaryParameters (3.8397243f, 5.5850534f, true);
    else if (orientation == right)
        setRotaryParameters (2.4434609f, 0.6981317f, true);

    // Set before the attachment exists, so that the attachment's first write of the parameter
    // value can already move the handle.
    onValueChange = [this]
    {
        placeHandle();
        repaint();
    };

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        editor.getProcessor().getParamManager().getValueTreeState(), parameterID, *this);

    handle.text = juce::String (letter);
    handle.drawShadow = true;
    handle.shadowSize = { MacroSliderHandle::discSize, MacroSliderHandle::discSize };
    handle.setSize (MacroSliderHandle::componentSize, MacroSliderHandle::componentSize);
    // The attachment may have sized the handle before its shadow was on: lay it out again.
    handle.resized();
    handle.repaint();
    handle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    handle.addMouseListener (this, false);
    addAndMakeVisible (handle);
}

// Members go in reverse order: the handle, then the attachment, then the slider.
ArcSlider::~ArcSlider()
{
    handle.removeMouseListener (this);
}

void ArcSlider::resized()
{
    juce::Slider::resized();

    const int w = getWidth(), h = getHeight();
    arcDiameter = (float) h - 4.0f;
    arcRadius = arcDiameter / 2.0f;
    const int d = (int) arcDiameter;
    // The circle may be much wider than the slider: at 236 x 562 its side is 558 and its x is
    // -161.
    arcBounds = { (w - d) / 2, (h - d) / 2, d, d };

    // The arc spans 100 degrees of its circle: move the circle so the arc sits near the middle.
    const float r = arcRadius;
    // 0.6428 is sin 40 degrees, so the arc lies between 0.6428 r and r to one side of the centre.
    // Moving the circle by r - m centres that band: with r = 279, m is 49.8 and the shift 229,
    // which puts the left arc between about x = 68 and 168 of 236.
    const float m = (r - 0.64278764f * r) / 2.0f;
    const int shift = (int) (r - m);
    if (orientation == left)
        arcBounds.translate (shift, 0);
    else if (orientation == right)
        arcBounds.translate (-shift, 0);

    // A drag along the arc's chord covers the whole range.
    setMouseDragSensitivity (juce::jmax (1, (int) (0.7660445f * r + 0.76604444f * r)));

    placeHandle();
}

void ArcSlider::placeHandle()
{
    const auto rotary = getRotaryParameters();
    const auto p = (float) valueToProportionOfLength (getValue());
    valueAngle = rotary.startAngleRadians + (rotary.endAngleRadians - rotary.startAngleRadians) * p;

    const auto centre = getArcCentre();
    // Slider angles start at 12 o'clock, cos and sin at 3 o'clock, hence the quarter turn. The
    // left knob at half its range has 270 degrees, which becomes 180: the disc sits at the far
    // left of the circle.
    const float angle = valueAngle - juce::MathConstants<float>::halfPi;
    handle.setSize (MacroSliderHandle::componentSize, MacroSliderHandle::componentSize);
    handle.setCentrePosition ((int) (centre.x + arcRadius * std::cos (angle)),
                              (int) (centre.y + arcRadius * std::sin (angle)));
}

void ArcSlider::paint (juce::Graphics& g)
{
    const auto rotary = getRotaryParameters();
    const auto centre = getArcCentre();
    const juce::PathStrokeType stroke (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotary.startAngleRadians,
                         rotary.endAngleRadians, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (track, stroke);

    if (! isEnabled())
        return;

    juce::Path value;
    value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotary.startAngleRadians, valueAngle, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.strokePath (value, stroke);
}

void ArcSlider::mouseDown (const juce::MouseEvent& e)
{
    // Events from the handle carry the handle's coordinates, and the handle moves during the drag.
    // Converting them to the slider's keeps the drag distance steady.
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
}

void ArcSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    juce::Slider::mouseDrag (e.getEventRelativeTo (this));
}
