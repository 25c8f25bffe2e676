/*
 * Runs a horizontal slider whose round handle is a child component placed from the value. Presses
 * on the handle arrive through a mouse listener, are converted to slider coordinates and go to the
 * toolkit's slider, which changes the value. The value object then notifies valueChanged(), which
 * moves the handle and repaints. resized() sets the geometry that both the handle and the value
 * bar use.
 */
#include "BlobMixerSlider.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ThreeSliceImage.h"

namespace BlobMixer
{
Slider::Slider (RumblixAudioProcessorEditor& editor, double minimum, double maximum, int numDecimals)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), thumb (editor)
{
    thumb.drawShadow = true;
    thumb.shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    thumb.shadowSize = { 24, 24 };
    thumb.ringColour = ThemePalette::textPrimary;
    thumb.centreColour = ThemePalette::controlBackground;
    thumb.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The listener lets this slider's own mouse handlers receive the handle's events.
    thumb.addMouseListener (this, false);
    addAndMakeVisible (thumb);

    decimals = numDecimals;
    // Zero decimals means whole steps of 1; otherwise an interval of 0 leaves the value
    // continuous.
    setRange (minimum, maximum, decimals == 0 ? 1.0 : 0.0);
    // A press on the track therefore doesn't make the value jump; dragging moves it from where it
    // was.
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    trackShadow = juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                   BinaryData::slider_shadow_3_slice_2x_pngSize);
    getValueObject().addListener (this);
}

Slider::~Slider()
{
    // The value object belongs to the base class and outlives this part of the object, so it must
    // not keep this listener.
    getValueObject().removeListener (this);
    thumb.removeMouseListener (this);
}

bool Slider::isIgnoredClick (const juce::MouseEvent& e) noexcept
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

double Slider::getProportion()
{
    return juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
}

void Slider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    if (onVisualChange)
        onVisualChange();
}

void Slider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    if (onVisualChange)
        onVisualChange();
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    if (isIgnoredClick (e))
        return;
    // An event from the handle carries the handle's coordinates, so it is converted before the
    // base class measures any movement.
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    if (isIgnoredClick (e))
        return;
    if (isEnabled())
        juce::Slider::mouseDrag (e.getEventRelativeTo (this));
    // Value listeners are called asynchronously, so the handle is moved here at once to keep up
    // with the pointer.
    placeHandle();
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e.getEventRelativeTo (this));
    if (onVisualChange)
        onVisualChange();
}

void Slider::valueChanged (juce::Value&)
{
    placeHandle();
    repaint();
    if (onVisualChange)
        onVisualChange();
}

// At 200 x 32 the track is 192 wide from x 4, the handle's centre travels 176 pixels from x 12,
// and the value bar is at most 182 wide.
void Slider::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float f = std::max (w - 8.0f, 0.0f);
    trackArea = { 4.0f, (h - 16.0f) / 2.0f + 2.0f, f, 12.0f };
    travelX = 12.0f;
    travelY = (h - 16.0f) / 2.0f;
    travelWidth = std::max (f - 16.0f, 0.0f);
    valueBarArea = { 9.0f, (h - 16.0f) / 2.0f + 6.0f, std::max (f - 10.0f, 0.0f), 4.0f };
    // Equal sensitivity and travel make the handle follow the pointer pixel for pixel. The minimum
    // of 1 covers a slider too narrow to have any travel.
    setMouseDragSensitivity (std::max (1, (int) travelWidth));
    placeHandle();
}

// Subtracting 17, half the handle's size, centres it on the value: with a travel of 176, a
// proportion of 0.5 gives 12 + 88 - 17 = 83, so the centre is at x 100.
void Slider::placeHandle()
{
    const auto p = (float) getProportion();
    thumb.setBounds (juce::roundToInt (travelX + p * travelWidth - 17.0f),
                     juce::roundToInt (travelY + (travelHeight - 34.0f) / 2.0f), 34, 34);
}

void Slider::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (trackArea, 6.0f);

    guihelpers::drawThreeSliceImage (g, trackArea.getSmallestIntegerContainer(), trackShadow);

    const auto p = (float) std::max (0.0, getProportion());
    g.setColour (ThemePalette::accent);
    g.fillRoundedRectangle (valueBarArea.withWidth (p * valueBarArea.getWidth()), valueBarArea.getHeight() / 2.0f);
}
} // namespace BlobMixer
