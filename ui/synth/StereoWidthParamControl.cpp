/*
 * Binds a vertical slider to a width parameter and draws the value as a wedge in a half disc. The
 * two proportion overrides turn the slider's direction upside down, and getFill turns it back for
 * painting. resized caches the half disc as a path, while paint works out the wedge from the
 * current value with the same radius. Hovering opens the value popup and the help tip, and isInUse
 * keeps the highlight while the pointer is on the popup or its value is being edited.
 */
#include "StereoWidthParamControl.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
// Angles run clockwise from 12 o'clock. The extra full turn in right keeps it above left, so the
// arc passes over the top instead of the bottom.
constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float left = 3.0f * halfPi;  // 9 o'clock
constexpr float right = 5.0f * halfPi; // 3 o'clock, through 12
} // namespace

StereoWidthParamControl::StereoWidthParamControl (RumblixAudioProcessorEditor& e, const juce::String& parameterId)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      font (orv::LookAndFeel::getFont (orv::LookAndFeel::body)),
      colour (ThemePalette::accent),
      editor (e)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseDragSensitivity (90);
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    parameter = e.getProcessor().getParamManager().getParameter (parameterId);
    if (parameter != nullptr)
    {
        sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
        valuePopup = std::make_unique<PopupValueLabel> (parameter, &e.getMainWindow());
        initPopupLabel();
    }
    // Set after the attachment has sent its first value, so initPopupLabel does the first text
    // refresh. The popup is looked up at each change because an owner may have replaced it.
    onValueChange = [this] {
        if (valuePopup != nullptr)
            valuePopup->refreshText();
        repaint();
    };
}

// The attachment goes first, so no parameter change reaches the slider while its popup is being
// removed.
StereoWidthParamControl::~StereoWidthParamControl()
{
    sliderAttachment.reset();
    valuePopup.reset();
}

// Only exact zero reads "Off": 0.004 gives "0 %" and 0.35 gives "35 %".
juce::String StereoWidthParamControl::valueText (float value)
{
    if (value == 0.0f)
        return "Off";
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

// The text function belongs to the popup object, so a replacement popup needs this call again; the
// function must be in place before the text is refreshed.
void StereoWidthParamControl::initPopupLabel()
{
    if (valuePopup == nullptr)
        return;
    valuePopup->setTextFunction ([] (float v) { return valueText (v); });
    valuePopup->allowedSides = PopupComponent::below;
    valuePopup->refreshText();
}

// The parameter's own range (with its skew) upside down: a larger proportion is a
// narrower image.
double StereoWidthParamControl::proportionOfLengthToValue (double proportion)
{
    // The top of the slider is proportion 1 and so gives the range's start. Proportion 0.25
    // becomes p = 0.75, three quarters of the way through the parameter's normalised range.
    const auto p = juce::jlimit (0.0, 1.0, 1.0 - proportion);
    if (parameter != nullptr)
        return parameter->convertFrom0to1 ((float) p);
    return getMinimum() + p * (getMaximum() - getMinimum());
}

// Must stay the exact inverse of proportionOfLengthToValue, or a drag would make the value jump.
// Without a parameter, an empty range yields 1.0, the narrow end.
double StereoWidthParamControl::valueToProportionOfLength (double value)
{
    if (parameter != nullptr)
        return 1.0 - parameter->convertTo0to1 ((float) value);
    const auto span = getMaximum() - getMinimum();
    return span > 0.0 ? 1.0 - juce::jlimit (0.0, 1.0, (value - getMinimum()) / span) : 1.0;
}

// A normalised value of 0.35 has proportion 0.65 and comes back here as 0.35. An empty range
// counts as no fill.
float StereoWidthParamControl::getFill()
{
    if (getMaximum() <= getMinimum())
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, 1.0 - valueToProportionOfLength (getValue()));
}

float StereoWidthParamControl::captionSpace() const
{
    return showCaption ? (float) captionGap + font.getHeight() : 0.0f;
}

bool StereoWidthParamControl::isInUse()
{
    return isMouseOverOrDragging (true)
           || (valuePopup != nullptr && (valuePopup->isMouseOver (true) || valuePopup->isEditingValue()));
}

void StereoWidthParamControl::resized()
{
    juce::Slider::resized();
    if (valuePopup != nullptr && valuePopup->getParentComponent() != nullptr)
        valuePopup->positionRelativeTo (*this);

    const float w = (float) getWidth(), h = (float) getHeight();
    // With a 15 px font and the 9 px gap, a captioned control of 79 x 50 gets r = 50 - 24 = 26,
    // centred on the bottom edge. The path is rebuilt only here, so caption settings and font must
    // be set before the bounds.
    const float r = juce::jmax (0.0f, juce::jmin (w, h) - captionSpace());
    background.clear();
    if (r > 0.0f)
    {
        background.addCentredArc (w * 0.5f, h, r, r, 0.0f, left, right, true);
        background.closeSubPath();
    }
}

void StereoWidthParamControl::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool inUse = isInUse();
    if (showCaption)
    {
        g.setFont (font);
        g.setColour (inUse ? ThemePalette::textPrimary : ThemePalette::textSecondary);
        g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (h, font.getHeight())),
                    juce::Justification::centred, false);
    }

    const float fill = getFill();
    g.setColour (ThemePalette::controlBackground);
    g.fillPath (background);

    // The same formula as in resized; if the two differ, the wedge no longer fits the half disc.
    const float d = juce::jmax (0.0f, juce::jmin (w, h) - captionSpace());
    const float cx = w * 0.5f;
    if (fill > 0.0f)
    {
        juce::Path wedge;
        // The angle left unfilled on each side. A fill of 0.35 leaves 58.5 degrees per side, so
        // the wedge spans 63 of the 180 degrees.
        const float open = halfPi * (1.0f - fill);
        wedge.addPieSegment (cx - d, h - d, 2.0f * d, 2.0f * d, left + open, right - open, 0.0f);
        g.setColour (colour);
        g.fillPath (wedge);
    }
    else
    {
        g.setColour (inUse ? ThemePalette::textPrimary : ThemePalette::separator);
        g.fillRect (juce::Rectangle<float> (cx - 0.5f, h - d, 1.0f, d));
    }
}

void StereoWidthParamControl::mouseEnter (const juce::MouseEvent&)
{
    if (valuePopup != nullptr)
    {
        valuePopup->positionRelativeTo (*this);
        valuePopup->show();
    }
    // helpText is a string_view without a guaranteed terminator, so its length is passed along.
    if (! helpText.empty())
        editor.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    repaint();
}

void StereoWidthParamControl::mouseExit (const juce::MouseEvent&)
{
    if (valuePopup != nullptr)
        valuePopup->startHiding();
    // When the pointer has moved onto the popup, or a drag or edit is still going on, the help tip
    // and highlight stay.
    if (isInUse())
        return;
    if (! helpText.empty())
        HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    repaint();
}
