/*
 * Draws a draggable thumb that sets one parameter by its height, or two by its position, and shows
 * a popup beside it. Two juce::Slider objects sit between thumb and parameters: a mouse action
 * moves the thumb, the sliders turn its position into values, and their attachments write these to
 * the parameters. A host change comes back through sliderValueChanged, which recentres the thumb.
 * Writes must fall between beginGestures and endGestures, and resized must have set the centre
 * limits before a position means anything.
 */
#include "XYParamControl.h"

#include "BinaryData.h"
#include "LookAndFeel.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

namespace
{
constexpr float thumbEdge = 2.0f;
constexpr float wheelStep = 0.17f;

// A null identifier is the vertical-only case and quietly gives null. An unknown one stops a debug
// build and also gives null, which leaves the control unbound.
juce::RangedAudioParameter* lookUp (WidgetHost& editor, const juce::String* id)
{
    if (id == nullptr)
        return nullptr;
    auto* parameter = editor.getProcessor().getParamManager().getParameter (*id);
    jassert (parameter != nullptr);
    return parameter;
}

// Divides by the length of the span, so callers first check that high is greater than low.
float proportionIn (float value, float low, float high)
{
    return (value - low) / (high - low);
}
} // namespace

XYParamControl::XYParamControl (WidgetHost& ed, const juce::String& parameterID,
                                const juce::String& thumbName)
    : XYParamControl (ed, nullptr, parameterID, thumbName)
{
}

XYParamControl::XYParamControl (WidgetHost& ed, const juce::String& xParameterID,
                                const juce::String& yParameterID, const juce::String& thumbName)
    : XYParamControl (ed, &xParameterID, yParameterID, thumbName)
{
}

// A null xParameterID selects the vertical-only form. The initialiser of valuePopup calls
// isBound(), which reads xParameter, yParameter and verticalOnly, so these must be declared ahead
// of it.
XYParamControl::XYParamControl (WidgetHost& ed, const juce::String* xParameterID,
                                const juce::String& yParameterID, const juce::String& thumbName)
    : editor (ed),
      xParameter (lookUp (ed, xParameterID)),
      yParameter (lookUp (ed, &yParameterID)),
      verticalOnly (xParameterID == nullptr),
      name (thumbName),
      valuePopup (isBound() ? yParameter : nullptr, &ed.getPopupLayer())
{
    // A missing identifier binds nothing at all: the pad stays disabled and empty.
    if (isBound())
    {
        if (! verticalOnly)
        {
            xAttachment = std::make_unique<juce::SliderParameterAttachment> (*xParameter, xSlider, nullptr);
            xSlider.addListener (this);
        }
        yAttachment = std::make_unique<juce::SliderParameterAttachment> (*yParameter, ySlider, nullptr);
        ySlider.addListener (this);
    }
    else
    {
        name = "N/A";
        setEnabled (false);
    }

    paramList = std::make_unique<PopupParamList> (editor, &editor.getPopupLayer());
    // Mouse events on the popups also arrive at this object's handlers, with the popup as
    // eventComponent. That lets mouseEnter and mouseExit manage the popups, and is why several
    // handlers compare eventComponent with this.
    paramList->addMouseListener (this, false);
    if (! verticalOnly)
        paramList->addParameter (isBound() ? xParameter : nullptr, {});
    paramList->addParameter (isBound() ? yParameter : nullptr, {});
    valuePopup.addMouseListener (this, false);
}

XYParamControl::~XYParamControl()
{
    // An open gesture is closed first, so that deleting the control in mid-drag does not leave the
    // host with one that never ends.
    endGestures();
    paramList.reset();
    valuePopup.removeMouseListener (this);
    upDownArrow.reset();
    leftRightArrow.reset();
    ySlider.removeListener (this);
    yAttachment.reset();
    xSlider.removeListener (this);
    xAttachment.reset();
}

bool XYParamControl::isBound() const noexcept
{
    return yParameter != nullptr && (verticalOnly || xParameter != nullptr);
}

PopupComponent& XYParamControl::getActivePopup() noexcept
{
    if (showValueLabel)
        return valuePopup;
    return *paramList;
}

void XYParamControl::setThemeColours (juce::Colour theme, juce::Colour thumbFill, juce::Colour thumbText,
                                      juce::Colour arrow)
{
    themeColour = theme;
    thumbFillColour = thumbFill;
    thumbTextColour = thumbText;
    arrowColour = arrow;
    themeColoursSet = true;

    if (arrowsEnabled)
        for (auto* icon : { upDownArrow.get(), leftRightArrow.get() })
            if (icon != nullptr)
                icon->setColour (arrowColour);

    const auto colourEditing = [theme] (juce::Label& label)
    {
        label.setColour (juce::TextEditor::focusedOutlineColourId, theme);
        label.setColour (juce::CaretComponent::caretColourId, theme);
        label.setColour (juce::Label::outlineWhenEditingColourId, theme);
    };
    colourEditing (valuePopup.getValueLabel());
    for (auto& row : paramList->getRows())
        colourEditing (row->getValueLabel());

    resized();
    repaint();
}

void XYParamControl::enableArrowIcons()
{
    arrowsEnabled = true;
    upDownArrow = orv::Drawable::fromData (BinaryData::xy_slider_arrows_up_down_svg,
                                           (size_t) BinaryData::xy_slider_arrows_up_down_svgSize);
    if (! verticalOnly)
        leftRightArrow = orv::Drawable::fromData (BinaryData::xy_slider_arrows_left_right_svg,
                                                  (size_t) BinaryData::xy_slider_arrows_left_right_svgSize);

    if (themeColoursSet)
        for (auto* icon : { upDownArrow.get(), leftRightArrow.get() })
            if (icon != nullptr)
                icon->setColour (arrowColour);
    repaint();
}

void XYParamControl::setGradient (juce::Colour top, juce::Colour bottom)
{
    gradientEnabled = true;
    gradientTopColour = top;
    gradientBottomColour = bottom;
    repaint();
}

void XYParamControl::resized()
{
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    // Example: a name 30.4 wide gives 31 + 24 + 2 = 57, or 73 with arrows.
    const auto thumbWidth = std::ceil (font.getStringWidthFloat (name)) + (arrowsEnabled ? 40.0f : 24.0f) + 2.0f;
    const auto thumbHeight = font.getHeight() + 4.0f + 2.0f;
    thumbBounds.setSize (thumbWidth, thumbHeight);

    const auto w = (float) getWidth(), h = (float) getHeight();
    // The centre may travel only so far that the thumb stays 2 pixels inside the pad. With a width
    // of 200 and a thumb of 57 that is 30.5 to 169.5. In a pad too small for this, the maximum
    // collapses onto the minimum and the axis has no travel.
    minCentreX = thumbEdge + thumbWidth / 2.0f;
    maxCentreX = juce::jmax (minCentreX, w - thumbEdge - thumbWidth / 2.0f);
    minCentreY = thumbEdge + thumbHeight / 2.0f;
    maxCentreY = juce::jmax (minCentreY, h - thumbEdge - thumbHeight / 2.0f);

    sliderValueChanged (&xSlider);
    sliderValueChanged (&ySlider);
    // No real thumb equals this empty rectangle, so the next paint places the popup again even if
    // the thumb has not moved.
    placedThumb = { -1.0f, -1.0f, 0.0f, 0.0f };
}

void XYParamControl::sliderValueChanged (juce::Slider* slider)
{
    auto centre = thumbBounds.getCentre();

    if (slider == &ySlider)
    {
        const auto p = isBound() ? (float) ySlider.valueToProportionOfLength (ySlider.getValue()) : 0.0f;
        // The y axis points down while values grow upwards: proportion 0 is the lowest centre, 1
        // the highest. With limits 12 and 88, a proportion of 0.25 gives 88 - 0.25 * 76 = 69.
        centre.y = maxCentreY + p * (minCentreY - maxCentreY);
    }
    else if (slider == &xSlider)
    {
        if (verticalOnly || ! isBound())
            centre.x = (minCentreX + maxCentreX) / 2.0f;
        else
            centre.x = minCentreX + (float) xSlider.valueToProportionOfLength (xSlider.getValue()) * (maxCentreX - minCentreX);
    }

    thumbBounds.setCentre (centre);
    repaint();
}

// Clamps the position first, so callers may pass points outside the pad, but they must have opened
// the gesture. When a slider's value changes, its callback recentres the thumb on the value the
// slider accepted, which can differ from the pointer for a stepped range.
void XYParamControl::setThumbCentre (float x, float y)
{
    const auto cx = verticalOnly ? (float) getWidth() / 2.0f : juce::jlimit (minCentreX, maxCentreX, x);
    const auto cy = juce::jlimit (minCentreY, maxCentreY, y);
    thumbBounds.setCentre (cx, cy);

    if (! isBound())
        return;

    // Synchronous, so that each value reaches its parameter inside the gesture around
    // it. A pad no larger than the thumb along an axis leaves that axis as it is.
    if (! verticalOnly && maxCentreX > minCentreX)
        xSlider.setValue (xSlider.proportionOfLengthToValue (proportionIn (cx, minCentreX, maxCentreX)),
                          juce::sendNotificationSync);
    // Inverts the mapping in sliderValueChanged: with limits 12 and 88, a centre of 69 is 0.75 of
    // the way down and so 0.25 of the slider's length.
    if (maxCentreY > minCentreY)
        ySlider.setValue (ySlider.proportionOfLengthToValue (1.0 - proportionIn (cy, minCentreY, maxCentreY)),
                          juce::sendNotificationSync);
}

// Gestures are not counted: a second call while one is open does nothing, and the first
// endGestures closes it. Callers that may run inside another gesture therefore remember inGesture
// beforehand and leave an open one alone.
void XYParamControl::beginGestures()
{
    if (inGesture || ! isBound())
        return;
    inGesture = true;
    if (! verticalOnly)
        xParameter->beginChangeGesture();
    yParameter->beginChangeGesture();
}

void XYParamControl::endGestures()
{
    if (! inGesture)
        return;
    inGesture = false;
    if (! verticalOnly)
        xParameter->endChangeGesture();
    yParameter->endChangeGesture();
}

void XYParamControl::resetToDefaults()
{
    if (! isBound())
        return;

    const auto wasInGesture = inGesture;
    beginGestures();
    if (! verticalOnly)
        xSlider.setValue (xParameter->convertFrom0to1 (xParameter->getDefaultValue()), juce::sendNotificationSync);
    ySlider.setValue (yParameter->convertFrom0to1 (yParameter->getDefaultValue()), juce::sendNotificationSync);
    if (! wasInGesture)
        endGestures();
}

bool XYParamControl::isActive() const
{
    // The pointer's component as the mouse events left it (not a fresh pointer query).
    return isMouseOverOrDragging() || valuePopup.isMouseOverOrDragging (true) || paramList->isMouseOverOrDragging (true)
           || valuePopup.isEditingValue() || paramList->isEditingValue();
}

void XYParamControl::placePopup()
{
    auto& popup = getActivePopup();
    int contentWidth = 150, contentHeight = 30;
    popup.getContentSize (contentWidth, contentHeight);

    const auto thumb = thumbBounds.toNearestInt();
    const auto area = editor.getPopupLayer().getLocalArea (this, thumb);
    // The popup goes above only if the pad has room over the thumb for the content plus 12 pixels.
    // For a content height of 30, a thumb top at 42 puts it above and one at 41 below.
    const auto side = (float) thumb.getY() >= (float) contentHeight + 12.0f ? PopupComponent::above
                                                                            : PopupComponent::below;
    popup.positionAtArea (area, side);
    placedThumb = thumbBounds;
}

void XYParamControl::paint (juce::Graphics& g)
{
    // The popup follows the thumb. Only a moved thumb places it again: the list's size
    // query refreshes its badges, and their repaint must not paint the pad once more.
    if (thumbBounds != placedThumb)
        placePopup();

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cy = thumbBounds.getCentreY();
    const auto active = isActive();

    if (gradientEnabled)
    {
        g.setGradientFill (juce::ColourGradient (gradientTopColour, 0.0f, cy, gradientBottomColour, 0.0f, h, false));
        g.fillRect (juce::Rectangle<float> (0.0f, cy, w, juce::jmax (0.0f, h - cy)));
    }

    const auto line = themeColoursSet ? themeColour : (active ? ThemePalette::white : ThemePalette::textSecondary);
    g.setColour (line);
    g.fillRect (juce::Rectangle<float> (0.0f, cy - 0.5f, juce::jmax (0.0f, thumbBounds.getX()), 1.0f));
    g.fillRect (juce::Rectangle<float> (thumbBounds.getRight(), cy - 0.5f, juce::jmax (0.0f, w - thumbBounds.getRight()), 1.0f));

    const auto corner = thumbBounds.getHeight() / 2.0f;
    g.setColour (themeColoursSet ? thumbFillColour : ThemePalette::panelBackground);
    g.fillRoundedRectangle (thumbBounds, corner);
    g.setColour (line);
    g.drawRoundedRectangle (thumbBounds, corner, 1.0f);

    g.setColour (themeColoursSet ? thumbTextColour : line);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    g.drawText (name, thumbBounds.toNearestInt(), juce::Justification::centred, true);

    if (arrowsEnabled && active)
    {
        const auto tw = thumbBounds.getWidth(), th = thumbBounds.getHeight();
        // Each arrow is centred in a cell of up to 22 pixels at its end of the thumb; the left
        // cell gets what the right one leaves. In a thumb 73 wide the arrows start at 73 - 22 +
        // 5.5 = 56.5 and at 5.5.
        const auto n = juce::jmin (tw, 22.0f);
        const auto y = thumbBounds.getY() + (th - 11.0f) / 2.0f;
        if (upDownArrow != nullptr)
            upDownArrow->drawWithin (g, { thumbBounds.getX() + tw - n + (n - 11.0f) / 2.0f, y, 11.0f, 11.0f },
                                     juce::RectanglePlacement::centred, 1.0f);
        if (! verticalOnly && leftRightArrow != nullptr)
            leftRightArrow->drawWithin (g, { thumbBounds.getX() + (juce::jmin (tw - n, 22.0f) - 11.0f) / 2.0f, y, 11.0f, 11.0f },
                                        juce::RectanglePlacement::centred, 1.0f);
    }
}

void XYParamControl::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    const auto at = e.getPosition().toFloat();
    if (thumbBounds.contains (at))
        setMouseCursor (verticalOnly ? juce::MouseCursor::UpDownResizeCursor
                                     : juce::MouseCursor::UpDownLeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void XYParamControl::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu press (the right button on Linux) neither drags nor writes.
    if (e.eventComponent != this || ! isBound() || e.mods.isPopupMenu())
        return;

    // Alt must be the only modifier. The flag then blocks dragging until the button is released,
    // so that a slight movement does not overwrite the reset.
    if (e.mods.withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::altModifier))
    {
        altClicked = true;
        resetToDefaults();
        return;
    }

    dragging = thumbBounds.contains (e.position);
    if (dragging)
        beginGestures();
}

void XYParamControl::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || ! dragging || altClicked)
        return;
    // The grab offset is not kept, so the thumb's centre goes to the pointer with the first
    // movement.
    setThumbCentre (e.position.x, e.position.y);
    repaint();
}

void XYParamControl::mouseUp (const juce::MouseEvent&)
{
    altClicked = false;
    dragging = false;
    endGestures();
    repaint();
}

void XYParamControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || e.mods.isPopupMenu())
        return;
    resetToDefaults();
}

void XYParamControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // An event with the same time as the last one is taken as a repeat of it and dropped, so a
    // step delivered twice counts once.
    if (e.eventTime == lastWheelTime || ! isBound())
        return;
    lastWheelTime = e.eventTime;

    const auto dx = wheel.deltaX * wheelStep;
    // Wheel steps are fractions of the thumb's travel. The minus turns a positive deltaY into an
    // upward move, which raises the value: 0.5 gives -0.085, or 6.46 pixels up on a travel of 76.
    // A reversed wheel flips the y axis alone.
    const auto dy = wheel.deltaY * -wheelStep * (wheel.isReversed ? -1.0f : 1.0f);
    const auto moved = [] (float centre, float low, float high, float delta)
    {
        if (high <= low)
            return centre;
        return (proportionIn (centre, low, high) + delta) * (high - low) + low;
    };

    const auto centre = thumbBounds.getCentre();
    const auto wasInGesture = inGesture;
    beginGestures();
    setThumbCentre (moved (centre.x, minCentreX, maxCentreX, dx), moved (centre.y, minCentreY, maxCentreY, dy));
    if (! wasInGesture)
        endGestures();
}

void XYParamControl::mouseEnter (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Runs for the popups too, so moving from the pad onto the value popup calls show() after
    // mouseExit has called startHiding().
    placePopup();
    getActivePopup().show();

    if (! helpText.empty() && e.eventComponent == this)
        editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    repaint();
}

void XYParamControl::mouseExit (const juce::MouseEvent& e)
{
    // The list is left open while the pointer is on it or a value is being typed; otherwise moving
    // from the pad to the list would close it. Leaving the list later comes here again.
    if (showValueLabel)
        valuePopup.startHiding();
    else if (! paramList->isMouseOverOrDragging (false) && ! paramList->isEditingValue())
        paramList->startHiding();

    if (! isActive() && ! helpText.empty() && e.eventComponent == this)
        editor.hideHelpTip();
    repaint();
}
