/*
 * Binds the two-thumb slider to a pair of host parameters and swaps the texts, badges and help tip
 * around it as the pointer comes and goes. The constructor looks up and attaches the parameters
 * and registers for label mouse events and macro messages; the destructor takes this down in a
 * fixed order, because some parts hold raw pointers to others. Events from the value texts and
 * thumbs reach the same handlers as the control's own, so positions are converted first and an
 * exit is checked before it counts. Macro messages drive the same two badges as hovering does.
 */
#include "TwoParamSlider.h"

#include "ParamPopMenu.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"
#include "ui/foundation/MacroBadge.h"

namespace
{
constexpr int fadeMs = 160;

RumblixAudioProcessor* processorOf (WidgetHost& editor)
{
    return &editor.getProcessor();
}

// The base file's getTrackArea builds its centred block from this same font height, which keeps
// the text row in resized in step with that track.
float bookHeight()
{
    return orv::LookAndFeel::getFont (orv::LookAndFeel::body).getHeight();
}
} // namespace

TwoParamSlider::TwoParamSlider (WidgetHost& e, juce::String lowParameterID, juce::String highParameterID)
    : TwoValueSlider (e),
      lowID (lowParameterID),
      highID (highParameterID),
      lowValueLabel (e, lowParameterID),
      highValueLabel (e, highParameterID)
{
    auto* processor = processorOf (e);
    if (processor != nullptr)
    {
        lowParameter = processor->getParamManager().getParameter (lowID);
        highParameter = processor->getParamManager().getParameter (highID);
    }

    // Both parameters are needed: without either the control stays unbound and disabled.
    jassert (lowParameter != nullptr && highParameter != nullptr);
    if (lowParameter != nullptr && highParameter != nullptr)
        attachment = std::make_unique<TwoValueSliderParameterAttachment> (*lowParameter, *highParameter, *this);
    else
        setEnabled (false);

    lowValueLabel.setJustificationType (juce::Justification::topLeft);
    highValueLabel.setJustificationType (juce::Justification::topRight);
    for (auto* label : { &lowValueLabel, &highValueLabel })
    {
        // Enter and exit on a value text come here too, so moving onto a text to edit it does not
        // make it vanish.
        label->addMouseListener (this, false);
        label->setLookAndFeel (&labelLookAndFeel);
        addChildComponent (*label);
    }

    // Hover, layout and message code dereference both badges directly, so both must exist even
    // when a parameter is missing.
    lowBadge = e.createMacroBadge (lowID);
    highBadge = e.createMacroBadge (highID);

    if (processor != nullptr)
        processor->getMacroManager().addListener (this, true);

    lowNameLabel.setJustificationType (juce::Justification::topLeft);
    highNameLabel.setJustificationType (juce::Justification::topRight);
    for (auto* label : { &lowNameLabel, &highNameLabel })
    {
        label->setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
        label->setColour (juce::Label::textColourId, ThemePalette::textSecondary);
        label->setLookAndFeel (&labelLookAndFeel);
        // The name texts let the mouse through, so pointing at one still counts as entering the
        // control.
        label->setInterceptsMouseClicks (false, false);
        label->setBorderSize ({ 0, 0, 0, 0 });
        addChildComponent (*label);
    }

    // Each target is given a raw pointer to its badge, so the badges have to be created before
    // this and outlive the targets.
    lowDropTarget = std::make_unique<ControlHandleDropTarget> (getMinThumb(), lowID, lowBadge.get());
    highDropTarget = std::make_unique<ControlHandleDropTarget> (getMaxThumb(), highID, highBadge.get());
}

TwoParamSlider::~TwoParamSlider()
{
    // handleMessage uses the badges, so listening stops before they are released.
    if (auto* processor = processorOf (*editor))
        processor->getMacroManager().removeListener (this);
    // labelLookAndFeel is declared after the value labels and is therefore destroyed before them;
    // without this they would still refer to it.
    for (juce::Label* label : std::initializer_list<juce::Label*> { &lowValueLabel, &highValueLabel, &lowNameLabel, &highNameLabel })
        label->setLookAndFeel (nullptr);
    // Drop targets and menu were handed badge pointers; the targets go before the badges they
    // point to.
    lowDropTarget.reset();
    highDropTarget.reset();
    lowBadge.reset();
    highBadge.reset();
    menu.reset();
    // A drag still running ends its host gesture before the attachment goes.
    endDrag();
    attachment.reset();
}

//==============================================================================
void TwoParamSlider::refreshBadge (MacroBadge& badge, juce::RangedAudioParameter* parameter, const juce::String& onlyLetter)
{
    badge.updateLabel();
    const bool show = parameter != nullptr && badge.isAssigned && (onlyLetter.isEmpty() || badge.labelText == onlyLetter);
    if (show)
        badge.show (true);
    else
        badge.hide (false, false);
}

void TwoParamSlider::hideBadgesLater()
{
    lowBadge->hide (true, true);
    highBadge->hide (true, true);
}

// Counts the control, its thumbs and their children, but not the value texts, which mouseExit
// tests separately. A running drag also counts, even when the pointer has left the bounds.
bool TwoParamSlider::pointerIsOnControl()
{
    // The components the fixture's and the user's pointer events are tracked on (not
    // the pointer's screen position).
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under == this || under == &getMinThumb() || under == &getMaxThumb()
            || (under != nullptr && (getMinThumb().isParentOf (under) || getMaxThumb().isParentOf (under))))
            return true;
        if (source.isDragging() && isDraggingNow())
            return true;
    }
    return false;
}

// The in-place editor is a child of the label, so the isParentOf test covers a pointer over the
// editor as well.
static bool isUnderPointerOrEdited (juce::Label& label)
{
    if (label.isBeingEdited())
        return true;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under != nullptr && (under == &label || label.isParentOf (under)))
            return true;
    }
    return false;
}

void TwoParamSlider::mouseEnter (const juce::MouseEvent&)
{
    lowValueLabel.setVisible (true);
    highValueLabel.setVisible (true);
    resized();

    refreshBadge (*lowBadge, lowParameter, {});
    refreshBadge (*highBadge, highParameter, {});

    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (auto* name : { &lowNameLabel, &highNameLabel })
    {
        // fadeOut animates a snapshot of the component, so hiding the real label right after it
        // does not cut the fade short. A name already hidden is not faded again.
        if (name->isVisible())
            animator.fadeOut (name, fadeMs);
        name->setVisible (false);
    }
    for (auto* value : { &lowValueLabel, &highValueLabel })
    {
        // Enter also arrives when the pointer moves between the track, a thumb and a text. A value
        // text that is fully opaque and at rest is left alone then, so it does not flicker.
        if (! (value->isVisible() && value->getAlpha() >= 1.0f && ! animator.isAnimating (value)))
        {
            value->setAlpha (0.0f);
            value->setVisible (true);
            animator.animateComponent (value, value->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
        }
    }

    // The length is passed explicitly, so the help text needs no terminating zero.
    if (! helpText.empty())
        editor->showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    repaint();
}

void TwoParamSlider::mouseExit (const juce::MouseEvent&)
{
    // Leaving one part for another also sends an exit. While the pointer is still on the control,
    // only a repaint is needed.
    if (pointerIsOnControl())
    {
        repaint();
        return;
    }
    // A value text being pointed at or edited keeps both texts, the badges and the help tip in
    // place.
    if (isUnderPointerOrEdited (lowValueLabel) || isUnderPointerOrEdited (highValueLabel))
        return;

    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (auto* value : { &lowValueLabel, &highValueLabel })
    {
        if (value->isVisible())
            animator.fadeOut (value, fadeMs);
        value->setVisible (false);
    }
    // fadeIn does nothing to a name that is already visible and opaque, so repeated exits do not
    // restart it.
    for (auto* name : { &lowNameLabel, &highNameLabel })
        animator.fadeIn (name, fadeMs);
    if (! helpText.empty() && editor != nullptr)
        editor->hideHelpTip();
    hideBadgesLater();
    repaint();
}

void TwoParamSlider::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    if (e.mods.isPopupMenu() && isEnabled())
    {
        // Where the thumbs overlap the low one wins, the same priority hitTestPart uses.
        const bool onLow = getMinThumb().getBounds().toFloat().contains (e.position);
        const bool onHigh = ! onLow && getMaxThumb().getBounds().toFloat().contains (e.position);
        if (onLow || onHigh)
        {
            // Replacing the pointer destroys the previous menu. The new one is kept as a member
            // because it must outlive this call: the menu is shown asynchronously.
            menu = std::make_unique<ParamPopMenu> (editor, onLow ? lowID : highID, onLow ? lowBadge.get() : highBadge.get());
            menu->update();
            // The control may be deleted while the menu is open, so the callback goes through a
            // safe pointer rather than this.
            juce::Component::SafePointer<TwoParamSlider> safeThis (this);
            menu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int) {
                if (safeThis != nullptr)
                    safeThis->repaint();
            });
        }
    }
    TwoValueSlider::mouseDown (event);
}

void TwoParamSlider::mouseDrag (const juce::MouseEvent& event)
{
    TwoValueSlider::mouseDrag (event.getEventRelativeTo (this));
}

void TwoParamSlider::parentHierarchyChanged()
{
    for (auto* badge : { lowBadge.get(), highBadge.get() })
    {
        // Badges are placed in their target parent's coordinates. They are hidden before the
        // parent changes, and resized then works out their bounds for the new one.
        badge->hide (true, true);
        badge->setTargetParent (getParentComponent());
    }
    resized();
}

void TwoParamSlider::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight(), f = bookHeight();
    // The block is the font height plus 35 pixels, centred vertically; a control lower than that
    // gets a negative top.
    const float top = (h - f - 35.0f) * 0.5f;
    const float rowHeight = juce::jmin (f + 35.0f, f + 3.0f);
    const float t = juce::jmax (0.0f, w - 12.0f);

    // The low value takes up to 50 pixels first and the high value gets what is left. At a width
    // of 100, t is 88: low spans 6 to 56, high gets 38 and spans 56 to 94. The names share the
    // same room in halves of 44.
    const float lowWidth = juce::jmin (t, 50.0f);
    const float highWidth = juce::jmin (t - juce::jmin (t, 50.0f), 50.0f);
    lowValueLabel.setBounds (juce::Rectangle<float> (6.0f, top, lowWidth, rowHeight).getSmallestIntegerContainer());
    highValueLabel.setBounds (juce::Rectangle<float> (6.0f + t - highWidth, top, highWidth, rowHeight).getSmallestIntegerContainer());
    lowNameLabel.setBounds (juce::Rectangle<float> (6.0f, top, t * 0.5f, rowHeight).getSmallestIntegerContainer());
    highNameLabel.setBounds (juce::Rectangle<float> (6.0f + t * 0.5f, top, t * 0.5f, rowHeight).getSmallestIntegerContainer());

    // The base layout sets the slider rectangle, so it has to run before the badges are placed
    // from it.
    TwoValueSlider::resized();

    const auto rect = getSliderRect();
    const float centreY = (float) rect.getCentreY() - 8.0f;
    // The badges sit at the two ends of the slider rectangle, 8 pixels above its centre, and do
    // not follow the thumbs.
    const std::pair<MacroBadge*, float> badges[] = { { lowBadge.get(), (float) rect.getX() }, { highBadge.get(), (float) rect.getRight() } };
    for (const auto& [badge, x] : badges)
    {
        // Without a target parent the bounds stay in this control's own coordinates.
        auto bounds = juce::Rectangle<float> (36.0f, 36.0f).withCentre ({ x, centreY });
        if (auto* parent = badge->getTargetParent())
            bounds = parent->getLocalArea (this, bounds);
        badge->setBounds (bounds.toNearestInt());
    }
}

void TwoParamSlider::setColour (int colourId, juce::Colour colour)
{
    // Only the track colour is passed on to the value texts, for underline, caret and editing
    // outline; the base receives every colour.
    if (colourId == juce::Slider::trackColourId)
    {
        for (auto* label : { &lowValueLabel, &highValueLabel })
        {
            label->setUnderlineColour (colour);
            label->setColour (juce::TextEditor::focusedOutlineColourId, colour);
            label->setColour (juce::CaretComponent::caretColourId, colour);
            label->setColour (juce::Label::outlineWhenEditingColourId, colour);
        }
    }
    TwoValueSlider::setColour (colourId, colour);
}

void TwoParamSlider::fadeChanged()
{
    lowValueLabel.setFadeAmount (fadeAmount);
    highValueLabel.setFadeAmount (fadeAmount);
    TwoValueSlider::fadeChanged();
}

void TwoParamSlider::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::macroHoverStarted:
            if (isShowing())
            {
                // Layout runs again first, so the badges appear at the current place in their
                // parent.
                resized();
                const auto macroID = message.values[0].toString();
                // An ID such as "macroA" is cut to "A" to compare with the badge's label; an ID
                // without the prefix is compared whole.
                const auto letter = macroID.startsWith ("macro") ? macroID.substring (5) : macroID;
                refreshBadge (*lowBadge, lowParameter, letter);
                refreshBadge (*highBadge, highParameter, letter);
            }
            break;
        case MessageId::macroDragStarted:
            if (isShowing())
            {
                // A macro being dragged shows the badge of each parameter that has an assignment,
                // whichever macro it is.
                refreshBadge (*lowBadge, lowParameter, {});
                refreshBadge (*highBadge, highParameter, {});
            }
            break;
        case MessageId::macroHoverEnded:
        case MessageId::macroDragEnded:
            // Hiding does not depend on isShowing, so badges shown earlier also go if the control
            // was hidden in between.
            hideBadgesLater();
            break;
        default:
            break;
    }
}
