/*
 * Combines an inner slider track, a separate thumb, a value label and a painted name into one
 * control. Each value change of the track moves the thumb, while the thumb's mouse events are also
 * sent to the track. Mouse events of all three children come here as well, so entering or leaving
 * any of them updates the label, badge and help tip. Macro messages show or hide the badge, which
 * is positioned in the parent's coordinates.
 */
#include "ParamSlider.h"

#include "BinaryData.h"
#include "LookAndFeel.h"
#include "ParamDisplayName.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"
#include "ui/foundation/MacroBadge.h"

#include <cmath>

namespace
{
MacroManager* macroManagerOf (WidgetHost& editor)
{
    return &editor.getProcessor().getMacroManager();
}

// Goes through all mouse sources, so touches count too, and accepts the component itself or
// anything nested in it.
bool isOnOrDragging (juce::Component& c)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under != nullptr && (under == &c || c.isParentOf (under)))
            return true;
    }
    return false;
}
} // namespace

ParamSlider::ParamSlider (WidgetHost& e, juce::String parameterID)
    : MacroDropTarget (e, parameterID), editorPointer (&e), valueLabel (e, parameterID), thumb (e)
{
    thumb.centreColour = ThemePalette::controlBackground;
    thumb.ringColour = ThemePalette::textPrimary;

    badge = e.createMacroBadge (parameterID);
    macroDot = badge.get();

    // The track receives the badge's pointer, so the badge has to be created first.
    track = std::make_unique<ParamSliderInternal> (e, parameterID, badge.get());
    track->setTopLeftPosition (10, 20);
    addAndMakeVisible (*track);
    // This calls resized(), which needs the track and the badge in place.
    setSize (124, 60);

    track->onValueChange = [this] { placeThumb(); };
    track->addListener (this);
    track->addMouseListener (this, false);

    valueLabel.setJustificationType (juce::Justification::topRight);
    valueLabel.addMouseListener (this, false);
    addChildComponent (valueLabel);

    thumb.drawShadow = true;
    thumb.shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    thumb.setSize (34, 34);
    thumb.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    thumb.addMouseListener (this, false);
    // The thumb lies over the track and would otherwise keep its presses from it.
    thumb.addMouseListener (track.get(), false);
    addAndMakeVisible (thumb);

    if (auto* macros = macroManagerOf (e))
        macros->addListener (this, true);

    if (track->getParameter() == nullptr)
        setEnabled (false);
    // Setting the thumb's size keeps its top-left corner, so its centre is placed again at the
    // final size.
    placeThumb();
}

ParamSlider::~ParamSlider()
{
    if (auto* macros = macroManagerOf (*editorPointer))
        macros->removeListener (this);
    // The thumb's link to the track is cut while both still exist.
    thumb.removeMouseListener (track.get());
    macroDot = nullptr;
    badge.reset();
}

juce::String ParamSlider::getNameText() const
{
    if (nameOverride.isNotEmpty())
        return nameOverride;
    if (auto* parameter = track->getParameter())
        return guihelpers::getParamDisplayName (parameter->getName (100));
    return "N/A";
}

void ParamSlider::placeThumb()
{
    // An empty range has no proportion to work out, so the thumb goes to the middle.
    const float proportion = track->getMaximum() > track->getMinimum()
                                 ? (float) juce::jlimit (0.0, 1.0, track->valueToProportionOfLength (track->getValue()))
                                 : 0.5f;
    // The look-and-feel's own layout keeps the thumb in line with the slider area. An area at x 13
    // with width 78 and proportion 0.5 gives 52, plus the track's x of 10 makes 62.
    const auto layout = track->getLookAndFeel().getSliderLayout (*track);
    const float position = (float) layout.sliderBounds.getX() + proportion * (float) layout.sliderBounds.getWidth();
    thumb.setCentrePosition (track->getX() + juce::roundToInt (position), track->getY() + 8);
}

void ParamSlider::setTrackPosition (int x, int y)
{
    // The track starts 10 pixels inside this component, so x is the track's left edge, while y is
    // the component's top.
    setBounds (x - 10, y, getWidth(), getHeight());
}

// Asks where the pointer is now instead of keeping flags, so passing from one child to another
// does not count as leaving.
bool ParamSlider::isActive()
{
    return isOnOrDragging (*this) || valueLabel.isBeingEdited() || isMouseButtonDown (true);
}

// An empty letter accepts an assignment to any macro; otherwise the badge's label must match it.
// updateLabel() comes first because its fields are tested next.
void ParamSlider::refreshBadge (const juce::String& onlyLetter)
{
    badge->updateLabel();
    if (track->getParameter() != nullptr && badge->isAssigned && (onlyLetter.isEmpty() || badge->labelText == onlyLetter))
        badge->show (true);
    else
        badge->hide (false, false);
}

void ParamSlider::mouseEnter (const juce::MouseEvent&)
{
    valueLabel.setVisible (true);
    if (! helpText.empty())
        editorPointer->showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    track->repaint();
    refreshBadge ({});
    // Puts the badge beside the name again, since a move of this control alone does not call
    // resized().
    resized();
    repaint();
}

void ParamSlider::mouseExit (const juce::MouseEvent&)
{
    // Exits also arrive from the track, thumb and label, so nothing is hidden while the control is
    // still in use.
    if (isActive())
        return;
    valueLabel.setVisible (false);
    badge->hide (true, true);
    if (! helpText.empty() && editorPointer != nullptr)
        editorPointer->hideHelpTip();
    track->repaint();
    repaint();
}

void ParamSlider::parentHierarchyChanged()
{
    // Hidden before the switch, so the badge does not stay visible in the old parent.
    badge->hide (true, true);
    badge->setTargetParent (getParentComponent());
}

void ParamSlider::paint (juce::Graphics& g)
{
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    const auto base = isActive() ? ThemePalette::textPrimary : ThemePalette::textSecondary;
    g.setColour (base.interpolatedWith (ThemePalette::mutedB, fadeAmount));
    g.setFont (font);
    // The name starts at x 10, level with the track's left edge.
    g.drawText (getNameText(), juce::Rectangle<float> (10.0f, 0.0f, 104.0f, font.getHeight()),
                juce::Justification::centredLeft, false);
    paintDropHighlight (g, getLocalBounds(), 10);
}

void ParamSlider::resized()
{
    const int r = track->getRight();
    const int c = juce::jmax (0, r);
    const int labelWidth = juce::jmin (c, 50);
    const int rowHeight = juce::jmin (getHeight(), 16);
    // The label's right edge follows the track's, and its width is at most 50 pixels.
    valueLabel.setBounds (r - labelWidth, 0, labelWidth, rowHeight);

    placeThumb();

    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    // The badge follows the name. Text 40.3 pixels wide gives 41 + 4 = 45, so the badge's centre
    // is at x 63 and, in a 16-pixel row, y 7. A long name is held at the track's right edge.
    const float x = (float) (juce::jmin (c, (int) std::ceil (font.getStringWidthFloat (getNameText())) + 4) + juce::jmin (r, 0));
    auto bounds = juce::Rectangle<float> (36.0f, 36.0f)
                      .withCentre (juce::Rectangle<float> (x, 0.0f, 36.0f, (float) rowHeight).getCentre().translated (0.0f, -1.0f));
    // The badge reaches above this component, so its bounds are converted for the parent that
    // holds it.
    if (auto* parent = badge->getTargetParent())
        bounds = parent->getLocalArea (this, bounds);
    badge->setBounds (bounds.toNearestInt());
}

void ParamSlider::fadeChanged()
{
    // The children paint themselves, so each needs the amount; the repaint covers only the name.
    track->setFadeAmount (fadeAmount);
    valueLabel.setFadeAmount (fadeAmount);
    thumb.setFadeAmount (fadeAmount);
    repaint();
}

void ParamSlider::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::macroHoverStarted:
            if (isShowing())
            {
                // The badge is positioned before it may be shown.
                resized();
                const auto macroID = message.values[0].toString();
                // Both "macroA" and "A" end up as "A", the form compared with the badge's label.
                refreshBadge (macroID.startsWith ("macro") ? macroID.substring (5) : macroID);
            }
            break;
        case MessageId::macroDragStarted:
            // During a drag the badge shows for an assignment to any macro, not just one letter.
            if (isShowing())
                refreshBadge ({});
            break;
        case MessageId::macroHoverEnded:
        case MessageId::macroDragEnded:
            badge->hide (true, true);
            break;
        default:
            break;
    }
}
