/*
 * Draws and drives a two-thumb range slider. The thumbs are child components that let clicks
 * through, so the slider itself receives the mouse and decides from pointerState and the thumbs'
 * bounds what a gesture means. Hovering, tracked in mouseMove, selects the thumb that shows a
 * press; a press on or outside the thumbs is left to juce::Slider, and one in the gap starts a
 * range drag handled here. Changes come back through valueChanged, which places the thumbs again.
 * Positions and range drags go through valueRange, so it has to match the slider's own range.
 */
#include "ORVMacroSlider.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ThreeSliceImage.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"

namespace
{
constexpr int thumbSize = 34;
constexpr int handleSize = 24;
constexpr int thumbCentreY = 18;
constexpr int thumbInset = 12;

// Looked up on each paint instead of being stored, so the colours follow the macro panel as it is
// now. The tree is invalid while the window has no macro panel.
juce::ValueTree liveBlob (RumblixAudioProcessorEditor& editor)
{
    auto& window = editor.getMainWindow();
    return window.macroPanel != nullptr ? window.macroPanel->getBlobConfig() : juce::ValueTree();
}
} // namespace

ORVMacroSlider::ORVMacroSlider (RumblixAudioProcessorEditor& owner, juce::RangedAudioParameter* macro,
                                juce::RangedAudioParameter* target)
    : juce::Slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox),
      editor (owner),
      minThumb (owner),
      maxThumb (owner),
      macroParameter (macro),
      targetParameter (target),
      shadowImage (juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                     BinaryData::slider_shadow_3_slice_2x_pngSize))
{
    setFadeAmount (0.0f);
    const auto handleShadow = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    for (auto* thumb : { &minThumb, &maxThumb })
    {
        thumb->shadowSize = { handleSize, handleSize };
        thumb->drawShadow = true;
        thumb->shadowImage = handleShadow;
        thumb->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        thumb->addMouseListener (this, false);
        // Without this the thumbs would take the press themselves, and the slider's own hit logic
        // in mouseDown would not see it first.
        thumb->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*thumb);
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSliderSnapsToMousePosition (false);
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff26292d));
    // The slider still has no size here; resized() places the thumbs again once it gets one.
    updateThumbs();
}

ORVMacroSlider::~ORVMacroSlider()
{
    minThumb.removeMouseListener (this);
    maxThumb.removeMouseListener (this);
}

// Goes through valueRange, so a skewed range gives the thumb's place on the track, not a linear
// share. In an unskewed range of 0 to 200, a minimum of 50 gives 0.25.
double ORVMacroSlider::getNormalisedMin() const
{
    return juce::jlimit (0.0, 1.0, valueRange.convertTo0to1 (getMinValue()));
}

double ORVMacroSlider::getNormalisedMax() const
{
    return juce::jlimit (0.0, 1.0, valueRange.convertTo0to1 (getMaxValue()));
}

// Centre x of a thumb for a proportion of 0..1. At a width of 224 the centres travel 200 px, so
// 0.25 lands on 12 + 50 = 62.
float ORVMacroSlider::thumbX (double proportion) const
{
    return (float) thumbInset + (float) proportion * (float) (getWidth() - 2 * thumbInset);
}

void ORVMacroSlider::updateThumbs()
{
    const auto place = [this] (ControlHandle& thumb, double proportion)
    {
        // The size has to be set first, because setCentrePosition works out the top left corner
        // from the current size.
        thumb.setSize (thumbSize, thumbSize);
        thumb.setCentrePosition (juce::roundToInt (thumbX (proportion)), thumbCentreY);
        // A fadeAmount of 0 gives the plain text colour, 1 the muted one.
        thumb.ringColour = ThemePalette::textPrimary.interpolatedWith (ThemePalette::mutedB, fadeAmount);
        thumb.repaint();
    };
    place (minThumb, getNormalisedMin());
    place (maxThumb, getNormalisedMax());
}

void ORVMacroSlider::resized()
{
    juce::Slider::resized();
    updateThumbs();
}

// JUCE calls this for changes that send a notification. After a change made with
// dontSendNotification, call updateThumbs() directly.
void ORVMacroSlider::valueChanged()
{
    updateThumbs();
}

// Replaces the base class painting completely, so background, track, range bar and marker are all
// drawn here; the thumbs paint themselves on top as children.
void ORVMacroSlider::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (findColour (juce::Slider::backgroundColourId));

    const juce::Rectangle<int> track (8, 12, w - 16, 12);
    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (track.toFloat(), 6.0f);
    guihelpers::drawThreeSliceImage (g, track, shadowImage);

    const auto blob = liveBlob (editor);
    const float xMin = thumbX (getNormalisedMin()), xMax = thumbX (getNormalisedMax());
    const float left = juce::jmin (xMin, xMax);
    g.setColour (getBlobBackgroundColour (blob));
    // If the maximum lies left of the minimum, left equals xMax and the bar has zero width instead
    // of a negative one.
    g.fillRoundedRectangle (left, 16.0f, xMax - left, 4.0f, 2.0f);

    if (targetParameter != nullptr)
    {
        const float v = targetParameter->getValue();
        g.setColour (getBlobForegroundColour (blob));
        // The 4 px marker is centred on the value along the track, which starts at x = 8. With w =
        // 216 and v = 0.5 it starts at 8 + 100 - 2 = 106.
        g.fillRect (8.0f + (float) (w - 16) * v - 2.0f, 12.0f, 4.0f, 12.0f);
    }
}

void ORVMacroSlider::fadeHover (ControlHandle& thumb, bool in)
{
    thumb.startHover (in);
}

void ORVMacroSlider::fadePress (ControlHandle& thumb, bool in)
{
    thumb.startPress (in);
}

void ORVMacroSlider::mouseMove (const juce::MouseEvent& e)
{
    // Events may arrive relative to another component, so the position is converted before it is
    // compared with the thumbs' bounds.
    const auto p = e.getEventRelativeTo (this).getPosition();
    const auto follow = [this, p] (ControlHandle& thumb, int state)
    {
        const bool inside = thumb.getBounds().contains (p);
        if (! inside && pointerState == state)
        {
            fadeHover (thumb, false);
            pointerState = none;
        }
        else if (inside && pointerState != state)
        {
            fadeHover (thumb, true);
            pointerState = state;
        }
    };
    // The maximum is tested last, so it holds pointerState where the thumbs overlap.
    follow (minThumb, overMinimum);
    follow (maxThumb, overMaximum);
    juce::Slider::mouseMove (e);
}

void ORVMacroSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (! helpText.empty())
        editor.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    juce::Slider::mouseEnter (e);
}

void ORVMacroSlider::mouseExit (const juce::MouseEvent& e)
{
    // A range drag is left alone here: its state ends in mouseUp.
    if (pointerState == overMinimum || pointerState == overMaximum)
    {
        auto& thumb = pointerState == overMinimum ? minThumb : maxThumb;
        fadePress (thumb, false);
        fadeHover (thumb, false);
        pointerState = none;
    }
    // Moving onto a child also counts as an exit; isMouseOver (true) includes children, so the
    // help tip stays until the pointer has left the whole slider.
    if (! isMouseOver (true) && ! helpText.empty())
        HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    juce::Slider::mouseExit (e);
}

void ORVMacroSlider::mouseDown (const juce::MouseEvent& e)
{
    if (pointerState == overMinimum || pointerState == overMaximum)
        fadePress (pointerState == overMinimum ? minThumb : maxThumb, true);

    const int x = e.getEventRelativeTo (this).x;
    // With centres at 62 and 162 the thumbs cover 45 to 79 and 145 to 179, so a press at x = 100
    // drags the range. When the thumbs touch or overlap there is no gap and every press goes to
    // the base slider.
    if (x <= minThumb.getRight() || x >= maxThumb.getX())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // A press between the thumbs drags the whole range.
    pointerState = draggingRange;
    // mouseDrag measures from these start values, not from the last position, so clamping at an
    // end loses nothing when the pointer comes back.
    dragStartMin = getNormalisedMin();
    dragStartMax = getNormalisedMax();
}

void ORVMacroSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pointerState == draggingRange)
    {
        const auto ev = e.getEventRelativeTo (this);
        // A slider no wider than a thumb still moves (and never divides by zero).
        const double travel = juce::jmax (1, getWidth() - minThumb.getWidth());
        // Whole pixels as a share of the travel: at a width of 224 the travel is 190, so 19 px
        // shift both ends by 0.1.
        const double d = std::round (ev.position.x - ev.mouseDownPosition.x) / travel;
        // Each end is clamped separately: a start of 0.25 and 0.75 moved by 0.3 gives 0.55 and
        // 1.0, and moving back to 0 restores both.
        const double newMin = juce::jlimit (0.0, 1.0, dragStartMin + d);
        const double newMax = juce::jlimit (0.0, 1.0, dragStartMax + d);
        setMinAndMaxValues (valueRange.convertFrom0to1 (newMin), valueRange.convertFrom0to1 (newMax),
                            juce::sendNotificationAsync);
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void ORVMacroSlider::mouseUp (const juce::MouseEvent& e)
{
    // The hover state is kept after a thumb press, since the pointer may still be on the thumb and
    // a second press needs it.
    if (pointerState == overMinimum || pointerState == overMaximum)
        fadePress (pointerState == overMinimum ? minThumb : maxThumb, false);
    else if (pointerState == draggingRange)
        pointerState = none;
    juce::Slider::mouseUp (e);
}
