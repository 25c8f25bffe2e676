/*
 * Ties a rotary slider to a host parameter and to the macro system. The attachment carries values
 * between parameter and slider, and painting takes the arc and pointer angles from the slider's
 * current value. The knob also listens to its value label's mouse events, so the two hover flags
 * together decide when label, badge and help tip go away. Knobs whose identifier contains "macro"
 * post hover messages; the others register for macro messages and pass them to their badge.
 */
#include "ParamKnob.h"

#include "BinaryData.h"
#include "LookAndFeel.h"
#include "ParamDisplayName.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

namespace
{
RumblixAudioProcessor* processorOf (WidgetHost& editor)
{
    return &editor.getProcessor();
}
} // namespace

// Styles 1 to 3 are 32 pixels taller than wide: a 4-pixel gap, 12 for the name and 16 for the
// value label.
juce::Rectangle<int> ParamKnob::sizeForStyle (int style)
{
    switch (style)
    {
        case 0: return { 24, 24 };
        case 1: return { 56, 88 };
        case 2: return { 72, 104 };
        case 3: return { 104, 136 };
        default: return {};
    }
}

ParamKnob::ParamKnob (WidgetHost& ed, juce::String id)
    : MacroDropTarget (ed, id), editorRef (ed), valueLabel (ed, id)
{
    auto* processor = processorOf (editorRef);
    if (processor != nullptr)
        parameter = processor->getParamManager().getParameter (id);
    jassert (parameter != nullptr);

    shadowImage = juce::ImageCache::getFromMemory (BinaryData::knob_shadow_png, BinaryData::knob_shadow_pngSize);

    badge = editorRef.createMacroBadge (id);
    macroDot = badge.get();

    // This calls resized(), which uses the badge and the shadow picture, so both must exist by
    // now.
    setSize (sizeForStyle (sizeStyle).getWidth(), sizeForStyle (sizeStyle).getHeight());
    setMouseDragSensitivity (getWidth() * 2);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The attachment gives the slider the parameter's range and current value, and ends with the
    // knob.
    if (parameter != nullptr)
        sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);

    // Events on the label reach this knob's own handlers, which tell the two apart by
    // eventComponent; false leaves out the label's children, such as its text editor.
    valueLabel.addMouseListener (this, false);
    addChildComponent (valueLabel);

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The last argument stops a drag at either end instead of letting the value wrap round.
    setRotaryParameters (startAngle, endAngle, true);

    if (parameter == nullptr)
        setEnabled (false);

    // The destructor repeats this macro test, so adding and removing the listener stay paired.
    if (! isMacroKnob() && processor != nullptr)
        processor->getMacroManager().addListener (this, true);
}

// Leaves the macro manager first, so that no message reaches a knob whose badge is already gone.
// The attachment refers to this slider and is dropped while the slider base still exists.
ParamKnob::~ParamKnob()
{
    if (! isMacroKnob())
        if (auto* processor = processorOf (editorRef))
            processor->getMacroManager().removeListener (this);

    valueLabel.removeMouseListener (this);
    badge.reset();
    macroDot = nullptr;
    shadowImage = {};
    popupMenu.reset();
    sliderAttachment.reset();
}

void ParamKnob::setNameOverride (const juce::String& name)
{
    nameOverride = name;
    repaint();
}

juce::String ParamKnob::getShownName() const
{
    // Setting an empty override brings the parameter's own short name back.
    if (nameOverride.isNotEmpty())
        return nameOverride;
    return parameter != nullptr ? guihelpers::getParamDisplayName (parameter->getName (1024)) : juce::String ("N/A");
}

// Style 0 at 24 pixels wide gives a 5-pixel arc; the other styles use a ninth of the width, about
// 6.2 pixels at 56.
float ParamKnob::getArcThickness() const noexcept
{
    return (float) getWidth() * (sizeStyle == 0 ? 5.0f / 24.0f : 1.0f / 9.0f);
}

// This is the radius of the stroke's centre line. Taking off half the thickness puts the outer
// edge on the component's side: 28 - 3.1 = 24.9 at 56 pixels wide.
float ParamKnob::getArcRadius() const noexcept
{
    return (float) getWidth() / 2.0f - getArcThickness() / 2.0f;
}

// The name takes what is left below the square dial. At 56 x 88 it covers y 60 to 72, just above
// the value label; a square knob gets an empty area.
juce::Rectangle<int> ParamKnob::getNameArea() const noexcept
{
    const auto w = getWidth(), h = getHeight();
    const auto m = juce::jmin (w, h);
    const auto gap = juce::jmin (4, h - m);
    return { 0, m + gap, w, juce::jmin (12, h - m - gap) };
}

// A held button or an open text edit keeps the knob active after the pointer has left it.
bool ParamKnob::isActive() const
{
    return overKnob || overLabel || isMouseButtonDown (true) || valueLabel.isBeingEdited();
}

void ParamKnob::postHover (int messageId)
{
    if (auto* processor = processorOf (editorRef))
    {
        auto* message = new orv::Message (messageId);
        // Only the identifier's last character is sent, so "macroA" goes out as "A".
        message->values[0] = parameterID.getLastCharacters (1);
        processor->getMacroManager().sendMessage (message, orv::MessageBroadcaster::posted);
    }
}

void ParamKnob::handleMessage (const orv::Message& message)
{
    // The callback lets the badge be centred again through resized().
    badge->followMacroMessage (message, isShowing(), [this] { resized(); });
}

void ParamKnob::parentHierarchyChanged()
{
    // The badge is placed in the knob's parent, so it can overhang the knob's corner. It is hidden
    // before it changes to the new parent.
    badge->hide (true, true);
    badge->setTargetParent (getParentComponent());
}

void ParamKnob::mouseEnter (const juce::MouseEvent& e)
{
    (e.eventComponent == &valueLabel ? overLabel : overKnob) = true;

    if (sizeStyle != 0)
        valueLabel.setVisible (true);
    // Moving the knob does not call resized(), so the badge is centred again before it can be
    // shown.
    resized();
    badge->updateLabel();
    badge->showIf (badge->isAssigned);

    if (isMacroKnob())
        postHover (28);
    // A string_view need not end in a zero, so the length goes along. The text must outlive the
    // knob's use of it.
    if (! helpText.empty())
        editorRef.showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));

    repaint();
}

void ParamKnob::mouseExit (const juce::MouseEvent& e)
{
    (e.eventComponent == &valueLabel ? overLabel : overKnob) = false;

    if (isMacroKnob())
        postHover (29);

    // Only the flag of the component just left was cleared; the label, badge and help tip stay
    // while something else keeps the knob active.
    if (! isActive())
    {
        valueLabel.setVisible (false);
        valueLabel.startUnderlineOut();
        badge->hide (true, true);
        if (! helpText.empty())
            editorRef.hideHelpTip();
        repaint();
    }

    juce::Slider::mouseExit (e);
}

void ParamKnob::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu press shows the macro menu and neither drags nor writes.
    menuPress = e.mods.isPopupMenu();
    if (menuPress)
    {
        if (! isMacroKnob() && parameter != nullptr && isEnabled())
        {
            // The menu is built on the first request and kept as a member, because it is shown
            // asynchronously and holds the look-and-feel it is drawn with. update() then renews
            // the ticks for each showing.
            if (popupMenu == nullptr)
                popupMenu = std::make_unique<ParamPopMenu> (&editorRef, parameterID, badge.get());
            popupMenu->update();
            popupMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
        }
        // The slider base does not see this press, so mouseDrag and mouseUp hold back the rest of
        // the gesture too.
        return;
    }

    juce::Slider::mouseDown (e);
}

void ParamKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuPress)
        juce::Slider::mouseDrag (e);
}

void ParamKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! menuPress)
        juce::Slider::mouseUp (e);
    // Cleared only after the test above; otherwise the base would get a release without its press.
    menuPress = false;
}

void ParamKnob::resized()
{
    juce::Slider::resized();

    const auto labelHeight = juce::jmin (getHeight(), 16);
    valueLabel.setBounds (0, getHeight() - labelHeight, getWidth(), labelHeight);

    cacheShadow();

    badge->setSize (36, 36);
    juce::Point<int> corner;
    // The knob's top-left corner, in the parent's coordinates, becomes the badge's centre. A knob
    // at (100, 50) puts the 36-pixel badge at (82, 32).
    if (auto* parent = badge->getTargetParent())
        corner = parent->getLocalPoint (this, corner);
    badge->setCentrePosition (corner);
}

// Runs on resizing only, so a style change that alters the arc thickness needs a resize to renew
// the picture. The old picture is cleared first, so an early return leaves nothing stale for
// paint() to draw.
void ParamKnob::cacheShadow()
{
    // The shadow fills 19/14 of the cap, top-aligned with it; scaled once per size.
    scaledShadow = {};
    const auto w = getWidth(), m = juce::jmin (getWidth(), getHeight());
    const auto t = getArcThickness();
    const juce::Rectangle<float> cap (t, t, juce::jmax (0.0f, (float) w - 2.0f * t), juce::jmax (0.0f, (float) m - 2.0f * t));
    if (! shadowImage.isValid() || cap.isEmpty())
        return;

    // At 56 pixels wide the cap is about 43.6 across and the shadow area about 59.1. Keeping the
    // same top edge lets the surplus show below the cap.
    const auto area = juce::Rectangle<float> (cap.getWidth() * 19.0f / 14.0f, cap.getHeight() * 19.0f / 14.0f)
                          .withCentre (cap.getCentre())
                          .withY (cap.getY());
    // The larger ratio keeps the picture's proportions and still covers the whole area.
    const auto scale = juce::jmax (area.getWidth() / (float) shadowImage.getWidth(),
                                   area.getHeight() / (float) shadowImage.getHeight());
    const auto size = juce::Point<float> ((float) shadowImage.getWidth(), (float) shadowImage.getHeight()) * scale;
    const auto placed = juce::Rectangle<float> (size.x, size.y).withCentre (area.getCentre()).toNearestInt();
    if (placed.isEmpty())
        return;

    scaledShadow = shadowImage.rescaled (placed.getWidth(), placed.getHeight(), juce::Graphics::highResamplingQuality);
    scaledShadowPosition = placed.getPosition();
}

void ParamKnob::fadeChanged()
{
    // The label paints itself, so it needs the amount handed on.
    valueLabel.setFadeAmount (getFadeAmount());
    valueLabel.fadeChanged();
    repaint();
}

void ParamKnob::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto m = juce::jmin (w, h);
    const auto fade = getFadeAmount();
    const auto active = isActive();

    paintDropHighlight (g, { 0, 0, w, m }, 10);

    // Angles run clockwise from the top. A proportion of 0.5 gives 3.52 + 0.5 x 5.53 = 6.28, a
    // full turn, so the middle of the range points straight up.
    const auto angleOf = [] (double proportion) { return startAngle + (float) proportion * (endAngle - startAngle); };
    const auto valueAngle = angleOf (valueToProportionOfLength (getValue()));
    const auto symmetric = isSymmetricSkew();
    // getDefaultValue() is already normalised, so it goes straight into angleOf.
    const auto arcStart = symmetric && parameter != nullptr ? angleOf (parameter->getDefaultValue()) : startAngle;

    const auto arcColour = ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, fade);
    const auto trackColour = active ? ThemePalette::meterBackground : ThemePalette::meterBackground.withAlpha ((juce::uint8) 0xb2);

    const auto t = getArcThickness();
    const auto cx = (float) (w / 2), cy = (float) (m / 2);
    const auto radius = getArcRadius();
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    const auto strokeArc = [&] (float from, float to, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    strokeArc (startAngle, endAngle, trackColour);
    // The tick spans 0.04 radians, about one pixel at radius 24.9, and still marks the middle when
    // the value arc has no length.
    if (symmetric)
        strokeArc (juce::MathConstants<float>::twoPi - 0.02f, juce::MathConstants<float>::twoPi + 0.02f, arcColour);
    if (parameter != nullptr)
        strokeArc (arcStart, valueAngle, arcColour);

    if (sizeStyle == 0)
        return;

    const juce::Rectangle<float> cap (t, t, juce::jmax (0.0f, (float) w - 2.0f * t), juce::jmax (0.0f, (float) m - 2.0f * t));

    // Drawn before the cap, which then covers all but the part that sticks out.
    if (scaledShadow.isValid())
        g.drawImageAt (scaledShadow, scaledShadowPosition.x, scaledShadowPosition.y);

    g.setColour (ThemePalette::knobBody);
    g.fillEllipse (cap);
    g.setColour (ThemePalette::knobRim);
    // Moving in by half the 2-pixel line keeps the rim inside the cap.
    g.drawEllipse (cap.reduced (1.0f).withSize (juce::jmax (0.0f, cap.getWidth() - 2.0f), juce::jmax (0.0f, cap.getHeight() - 2.0f)),
                   2.0f);

    if (parameter != nullptr)
    {
        // The dot shares the value arc's angle and circles at a third of the cap's width.
        const auto pointer = cap.getCentre().getPointOnCircumference (cap.getWidth() / 3.0f, valueAngle);
        g.setColour (arcColour);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (pointer));
    }

    const auto nameColour = (active ? ThemePalette::textPrimary : ThemePalette::textSecondary)
                                .interpolatedWith (ThemePalette::mutedB, fade);
    g.setColour (nameColour);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    g.drawText (getShownName(), getNameArea(), juce::Justification::centred, false);
}
