/*
 * Draws and lays out a parameter slider whose thumb, value text and macro badge are separate
 * components kept in step with the juce::Slider value. Value changes arrive through the attachment
 * or a drag and end in placeThumb, while paint derives the bar from the same valueProportion. The
 * thumb and value text forward their mouse events here, so hovering and dragging work as if the
 * slider were one surface. resized computes the rectangles that painting, thumb placement and drag
 * sensitivity all read. Macro messages and hovering decide when the badge shows.
 */
#include "ParamSliderFlexible.h"

#include "BinaryData.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/foundation/ThreeSliceImage.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroDot.h"

#include <cmath>

namespace
{
constexpr int thumbSize = 34;

// While a button is held the source keeps the pressed component, so this also
// holds while a drag goes outside.
bool isUnderPointerOrDragged (juce::Component& c)
{
    // Every mouse source counts, so a second touch keeps the slider in use too. The thumb and
    // value text are children and count through isParentOf.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under != nullptr && (under == &c || c.isParentOf (under)))
            return true;
    }
    return false;
}
} // namespace

ParamSliderFlexible::ParamSliderFlexible (RumblixAudioProcessorEditor& e, const juce::String& parameterId,
                                          const juce::String& captionText)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      MacroDropTarget (e, parameterId),
      editorRef (e),
      thumb (e),
      valueLabel (e, parameterId),
      accentColour (ThemePalette::accent),
      caption (captionText),
      captionFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body))
{
    trackShadow = juce::ImageCache::getFromMemory (BinaryData::slider_shadow_3_slice_2x_png,
                                                   BinaryData::slider_shadow_3_slice_2x_pngSize);
    // Without snapping, a press leaves the value alone and a drag moves it relative to where it
    // began; resized sets how many pixels make up the full range.
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    parameter = e.getProcessor().getParamManager().getParameter (parameterId);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);

    // Set after the attachment has sent its first update, so the thumb is placed by an explicit
    // call further down.
    onValueChange = [this] { placeThumb(); };

    valueLabel.setJustificationType (juce::Justification::topRight);
    // The label is a child and would otherwise keep its mouse events to itself. Forwarded events
    // carry the child's coordinates, which is why mouseDown and mouseDrag convert them.
    valueLabel.addMouseListener (this, false);
    addChildComponent (valueLabel);

    thumb.drawShadow = true;
    thumb.shadowSize = { 24, 24 };
    thumb.shadowImage = juce::ImageCache::getFromMemory (BinaryData::handle_shadow_png, BinaryData::handle_shadow_pngSize);
    thumb.setSize (thumbSize, thumbSize);
    thumb.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    thumb.addMouseListener (this, false);
    addAndMakeVisible (thumb);
    placeThumb();
    thumb.centreColour = ThemePalette::controlBackground;
    thumb.ringColour = ThemePalette::textPrimary;

    badge = std::make_unique<MacroDot> (e, parameterId);
    macroDot = badge.get();

    // Registered last, because handleMessage uses the badge without a null check.
    e.getProcessor().getMacroManager().addListener (this, true);
}

ParamSliderFlexible::~ParamSliderFlexible()
{
    // Listeners go first so that no message or mouse event reaches a half-dismantled slider. The
    // menu was given a pointer to the badge, so it is destroyed before it, and macroDot is cleared
    // before its target goes.
    editorRef.getProcessor().getMacroManager().removeListener (this);
    thumb.removeMouseListener (this);
    valueLabel.removeMouseListener (this);
    attachment.reset();
    menu.reset();
    macroDot = nullptr;
    badge.reset();
}

void ParamSliderFlexible::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    valueLabel.setUnderlineColour (colour);
    // The editor and caret ids are set on the label because a JUCE label hands its own explicit
    // colours to the text editor it opens.
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    valueLabel.setColour (juce::CaretComponent::caretColourId, colour);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, colour);
    valueLabel.repaint();
    repaint();
}

bool ParamSliderFlexible::isInUse()
{
    return isUnderPointerOrDragged (*this) || valueLabel.isBeingEdited();
}

void ParamSliderFlexible::showValueLabelTemporarily()
{
    valueLabel.setVisible (true);
    juce::Component::SafePointer<ParamSliderFlexible> safeThis (this);
    juce::Timer::callAfterDelay (1000, [safeThis] {
        // Use is checked when the delay runs out, not when it starts. If the pointer is over the
        // slider by then, the text stays and mouseExit hides it later.
        if (safeThis != nullptr && ! safeThis->isInUse())
            safeThis->valueLabel.setVisible (false);
    });
}

// Position of the value from 0 to 1, following the slider's skew. An empty or reversed range gives
// 0 instead of a division by zero. Thumb and value bar both use it, so they agree.
float ParamSliderFlexible::valueProportion()
{
    if (getMaximum() <= getMinimum())
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
}

void ParamSliderFlexible::placeThumb()
{
    const float p = valueProportion();
    // The thumb's centre, not its edge, runs along the travel. For a 200 px wide slider the travel
    // is x = 12, width 176: at 0.5 the centre is 100 and the left edge 83; at 0 the left edge is
    // -5.
    const float x = thumbTravel.getX() + p * thumbTravel.getWidth() - (float) thumbSize * 0.5f;
    const float y = thumbTravel.getY() + (thumbTravel.getHeight() - (float) thumbSize) * 0.5f;
    thumb.setBounds (juce::roundToInt (x), juce::roundToInt (y), thumbSize, thumbSize);
    thumb.repaint();
}

void ParamSliderFlexible::resized()
{
    juce::Slider::resized();

    const float w = (float) getWidth(), h = (float) getHeight();
    const float f = captionFont.getHeight();
    // Caption and track form a block of f + 23 px, centred vertically. With h = 60 and f = 15 it
    // starts at 11. Thumb travel, track and value bar differ in height but share one centre line,
    // 15 px below the caption: here y = 41. Changing one offset alone breaks that.
    const float top = (h - (f + 23.0f)) / 2.0f;

    captionArea = { 4.5f, top, juce::jmax (0.0f, w - 9.0f), f };
    thumbTravel = { 12.0f, top + f + 7.0f, juce::jmax (0.0f, w - 24.0f), 16.0f };
    track = { 4.0f, top + f + 9.0f, w <= 8.0f ? 0.0f : w - 8.0f, 12.0f };
    valueBar = { 9.0f, top + f + 13.0f, juce::jmax (0.0f, w - 18.0f), 4.0f };

    // Dragging over the travel's width covers the whole range, so the thumb keeps pace with the
    // pointer: with 176 px of travel, 88 px is half the range. The sensitivity has to stay above
    // zero even when the slider has no width.
    setMouseDragSensitivity (juce::jmax (1, (int) thumbTravel.getWidth()));

    const float labelWidth = juce::jmin (50.0f, captionArea.getWidth());
    const auto labelArea = juce::Rectangle<float> (captionArea.getRight() - labelWidth, captionArea.getY(), labelWidth, f + 2.0f);
    valueLabel.setBounds (juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (labelArea.getX()), juce::roundToInt (labelArea.getY()),
                                                                    juce::roundToInt (labelArea.getRight()),
                                                                    juce::roundToInt (labelArea.getBottom())));
    placeThumb();

    const float textWidth = std::ceil (captionFont.getStringWidthFloat (caption));
    // The badge's 36 px square starts 2 px before the caption text ends and is centred on the
    // caption's height: for a 60 px text that is x = 4.5 + 58 = 62.5. A caption too long for its
    // area counts only up to the area's right edge.
    const float badgeX = captionArea.getX() + juce::jmin (captionArea.getWidth(), textWidth - 2.0f);
    auto badgeBounds = juce::Rectangle<float> (36.0f, 36.0f)
                           .withCentre (juce::Rectangle<float> (badgeX, captionArea.getY(), 36.0f, captionArea.getHeight()).getCentre());
    // The rectangle so far is in slider coordinates, but the badge is positioned in those of its
    // target parent.
    if (auto* parent = badge->getTargetParent())
        badgeBounds = parent->getLocalArea (this, badgeBounds);
    badge->setBounds (badgeBounds.toNearestInt());
}

void ParamSliderFlexible::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (track, 6.0f);
    if (trackShadow.isValid())
        guihelpers::drawThreeSliceImage (g, track.getSmallestIntegerContainer(), trackShadow);

    // The bar's range is 3 px wider at each end than the thumb's travel, so its end lies at most 3
    // px from the thumb's centre and stays under the thumb.
    const float end = valueBar.getX() + valueProportion() * valueBar.getWidth();
    const auto bar = juce::Rectangle<float> (juce::jmin (end, valueBar.getX()), valueBar.getY(),
                                             juce::jmax (0.0f, end - valueBar.getX()), valueBar.getHeight());
    if (! bar.isEmpty())
    {
        g.setColour (accentColour);
        g.fillRoundedRectangle (bar, valueBar.getHeight() * 0.5f);
    }

    g.setFont (captionFont);
    g.setColour (isInUse() ? ThemePalette::textPrimary : ThemePalette::textSecondary);
    g.drawText (caption, captionArea, juce::Justification::centredLeft, true);

    paintDropHighlight (g, getLocalBounds(), 10);
}

// Shows the badge if a macro is assigned and, unless onlyLetter is empty, its label equals that
// letter; hides it otherwise. The label is updated first because both tests read what it holds.
void ParamSliderFlexible::refreshBadge (const juce::String& onlyLetter)
{
    badge->updateLabel();
    if (parameter != nullptr && badge->isAssigned && (onlyLetter.isEmpty() || badge->labelText == onlyLetter))
        badge->show (true);
    else
        badge->hide (false, false);
}

void ParamSliderFlexible::mouseEnter (const juce::MouseEvent&)
{
    valueLabel.setVisible (true);
    if (! helpText.empty())
        editorRef.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    // Moving a slider without resizing it does not call resized, yet it shifts the badge's place
    // in the parent. Laying out again here puts the badge right before it is shown.
    resized();
    refreshBadge ({});
    repaint();
}

void ParamSliderFlexible::mouseExit (const juce::MouseEvent&)
{
    // Crossing from the slider onto its thumb or value text also sends an exit. Nothing is hidden
    // while the pointer is still inside, a drag goes on or the text is being edited.
    if (isInUse())
        return;
    valueLabel.setVisible (false);
    badge->hide (true, true);
    if (! helpText.empty())
        HelpComponent::hideHelpTip (editorRef.getMainWindow().getHelpComponent());
    repaint();
}

void ParamSliderFlexible::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        // The menu is built on the first such click and kept; update runs before each showing. Its
        // callback may come after the slider is gone, hence the SafePointer.
        if (menu == nullptr)
            menu = std::make_unique<ParamPopMenu> (&editorRef, parameterID, badge.get());
        menu->update();
        juce::Component::SafePointer<ParamSliderFlexible> safeThis (this);
        menu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int) {
            if (safeThis != nullptr)
                safeThis->repaint();
        });
    }
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
}

void ParamSliderFlexible::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDrag (e.getEventRelativeTo (this));
    placeThumb();
}

void ParamSliderFlexible::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The thumb and the value text pass their wheel events up to the slider and also
    // report them as its mouse listener: take each movement once.
    if (e.eventComponent == this)
        juce::Slider::mouseWheelMove (e, wheel);
}

void ParamSliderFlexible::parentHierarchyChanged()
{
    // Runs on being added, removed or moved with an ancestor. After a removal the target parent is
    // null, which resized allows for.
    badge->setTargetParent (getParentComponent());
    badge->hide (true, true);
}

void ParamSliderFlexible::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::macroHoverStarted:
            if (isShowing())
            {
                const auto macroID = message.values[0].toString();
                // "macroB" becomes "B", the form compared with the badge's label; an id without
                // the prefix is used whole.
                refreshBadge (macroID.startsWith ("macro") ? macroID.substring (5) : macroID);
            }
            break;
        case MessageId::macroDragStarted:
            if (isShowing())
                refreshBadge ({});
            break;
        case MessageId::macroHoverEnded:
        case MessageId::macroDragEnded:
            // Not tied to isShowing, so a slider that was hidden in the meantime drops its badge
            // too.
            badge->hide (true, true);
            break;
        default:
            break;
    }
}
