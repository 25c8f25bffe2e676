/*
 * Wraps one parameter in a vertical slider with a value label, an icon, arrows and a macro dot.
 * The constructor looks the parameter up by id and attaches it to both slider and label; without
 * one the control is disabled and reads "N/A". The mouse handlers choose between dragging, typing
 * and the macro menu, and show or hide the dot and the help tip. resized places the label and the
 * dot, and also runs on hover and through handleMessage, because the dot is placed in another
 * component's coordinates.
 */
#include "DryWetParamControlBase.h"

#include "BinaryData.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/main/macros/MacroDot.h"

namespace
{
RumblixAudioProcessor* processorOf (WidgetHost& editor)
{
    // This is the address of a reference, so it is not null. Both the constructor's editor and the
    // editor member convert to WidgetHost.
    return &editor.getProcessor();
}

std::unique_ptr<juce::Drawable> recoloured (std::unique_ptr<juce::Drawable> drawable, juce::Colour colour)
{
    // Only opaque black is replaced, so other colours in the drawing stay as they are. A null
    // drawable passes through, and paint checks for it.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colour (0xff000000), colour);
    return drawable;
}
} // namespace

DryWetParamControlBase::DryWetParamControlBase (RumblixAudioProcessorEditor& e, juce::String parameterId,
                                                juce::Colour colour, std::unique_ptr<juce::Drawable> iconToUse,
                                                float inset)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      MacroDropTarget (e, parameterId),
      iconInset (inset)
{
    if (auto* processor = processorOf (e))
        parameter = processor->getParamManager().getParameter (parameterId);

    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
    else
        setEnabled (false);

    setMouseDragSensitivity (dragPixelsForFullRange);
    // With snapping off, a press leaves the value alone and the drag counts from where it was.
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    valueLabel.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.setBorderSize ({ 0, 0, 0, 0 });
    valueLabel.setColour (juce::Label::textColourId, ThemePalette::textSecondary);
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    valueLabel.setColour (juce::CaretComponent::caretColourId, colour);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, colour);
    valueLabel.setEditable (true, false, false);
    // Clicks pass through the label to the slider, so the text editor is opened from mouseDown
    // with Shift held. Because of the last argument above, losing the focus keeps the typed text.
    valueLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valueLabel);
    if (parameter != nullptr)
        labelAttachment = std::make_unique<orv::LabelParameterAttachment> (*parameter, valueLabel, false, nullptr);
    else
        valueLabel.setText ("N/A", juce::dontSendNotification);

    icon = recoloured (std::move (iconToUse), colour);
    stepperArrows = recoloured (juce::Drawable::createFromImageData (BinaryData::stepper_arrows_small_svg,
                                                                     BinaryData::stepper_arrows_small_svgSize),
                                ThemePalette::textSecondary);
    hoverArrows = recoloured (juce::Drawable::createFromImageData (BinaryData::stepper_arrows_small_svg,
                                                                   BinaryData::stepper_arrows_small_svgSize),
                              ThemePalette::textPrimary);

    dot = std::make_unique<MacroDot> (e, parameterId);
    macroDot = dot.get();
    // Registered last, when dot exists, because handleMessage uses it without a check.
    if (auto* processor = processorOf (e))
        processor->getMacroManager().addListener (this, true);
}

DryWetParamControlBase::~DryWetParamControlBase()
{
    // The order matters. Listening ends before the dot goes, the menu holds the dot's pointer and
    // so goes before it, and macroDot, which does not own the dot, is cleared first. The
    // attachments go while the slider and label they refer to are still alive.
    if (auto* processor = processorOf (editor))
        processor->getMacroManager().removeListener (this);
    macroDot = nullptr;
    macroMenu.reset();
    dot.reset();
    labelAttachment.reset();
    attachment.reset();
}

//==============================================================================
bool DryWetParamControlBase::pointerIsOver() const
{
    // Looks at each mouse or touch source, and counts children at any depth as part of the
    // control.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under == this || (under != nullptr && isParentOf (under)))
            return true;
    }
    return false;
}

float DryWetParamControlBase::contentOpacity() const noexcept
{
    // A fade of 0 gives 1, 0.5 gives 0.6 and 1 gives 0.2, so the icon and arrows stay faintly
    // visible when faded out.
    return static_cast<float> ((1.0 - static_cast<double> (fadeAmount)) * 0.8 + 0.2);
}

juce::Colour DryWetParamControlBase::getTextColour() const
{
    const auto base = isMouseOver (true) ? ThemePalette::textPrimary : ThemePalette::textSecondary;
    return base.interpolatedWith (ThemePalette::mutedB, fadeAmount);
}

void DryWetParamControlBase::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    // Moving this control or its parents does not call resized, so the dot is placed again before
    // it is shown.
    resized();
    dot->updateLabel();
    dot->showIf (dot->isAssigned);
    if (! helpText.empty())
        editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), static_cast<int> (helpText.size())));
    repaint();
}

void DryWetParamControlBase::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
    // Moving onto a child also counts as leaving this component. The dot and tip stay in that
    // case, and while the value is being typed.
    if (pointerIsOver() || valueLabel.isBeingEdited())
        return;
    dot->hide (true, true);
    if (! helpText.empty())
        editor.hideHelpTip();
}

void DryWetParamControlBase::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
    // Shift is tested first, so it wins over a right click or Ctrl. The menu is built on first
    // use, kept for later and updated before each showing.
    if (e.mods.isShiftDown())
    {
        if (parameter != nullptr)
            valueLabel.showEditor();
    }
    else if ((e.mods.isPopupMenu() || e.mods.isCtrlDown()) && parameter != nullptr)
    {
        if (macroMenu == nullptr)
            macroMenu = std::make_unique<ParamPopMenu> (&editor, parameterID, dot.get());
        macroMenu->update();
        // The menu answers later, when this control may be gone, so the callback holds a
        // SafePointer and checks it.
        juce::Component::SafePointer<DryWetParamControlBase> safeThis (this);
        macroMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int) {
            if (safeThis != nullptr)
                safeThis->repaint();
        });
    }
    repaint();
}

void DryWetParamControlBase::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    repaint();
}

void DryWetParamControlBase::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Passing true discards what was typed, so an open editor cannot overwrite the value after the
    // double click.
    if (valueLabel.isBeingEdited())
        valueLabel.hideEditor (true);
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void DryWetParamControlBase::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    if (auto* parent = getParentComponent())
    {
        // The dot's target is this control's grandparent, which can be null while the parent is
        // not yet placed. This runs again when an ancestor changes, and the dot stays hidden until
        // it is next shown.
        dot->setTargetParent (parent->getParentComponent());
        dot->hide (true, true);
    }
}

void DryWetParamControlBase::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float innerW = juce::jmax (w - 16.0f, 0.0f);
    const float innerH = juce::jmax (h - 12.0f, 0.0f);
    const float opacity = contentOpacity();

    const float t = isMouseButtonDown() ? 3.0f : 1.0f;
    g.setColour (ThemePalette::separator);
    // The outline is moved in by half its thickness so that the whole line falls inside the
    // bounds, 1.5 px for the 3 px line of a pressed button.
    g.drawRoundedRectangle (t / 2.0f, t / 2.0f, juce::jmax (w - t, 0.0f), juce::jmax (h - t, 0.0f), 4.0f, t);

    // The icon takes its room first and the arrows get what is left. At width 80 the icon spans x
    // 8 to 20 and the arrows 66 to 72; resized uses the same sums to put the label between them,
    // at 20 to 60.
    const float i = juce::jmin (innerW, 12.0f);
    if (icon != nullptr)
        icon->drawWithin (g,
                          { 8.0f + iconInset, 6.0f + iconInset, juce::jmax (i - 2.0f * iconInset, 0.0f),
                            juce::jmax (innerH - 2.0f * iconInset, 0.0f) },
                          juce::RectanglePlacement::fillDestination, opacity);

    const float m = juce::jmin (innerW - i, 6.0f);
    if (auto* arrows = isMouseOver (true) ? hoverArrows.get() : stepperArrows.get())
        arrows->drawWithin (g, { 8.0f + innerW - m, 6.0f, m, innerH }, juce::RectanglePlacement::centred, opacity);

    // Set here because it depends on hover and fade. Setting an unchanged colour does nothing, so
    // this does not cause endless repaints.
    valueLabel.setColour (juce::Label::textColourId, getTextColour());

    if (isDraggingOver())
        paintDropHighlight (g, getLocalBounds(), 10);
}

void DryWetParamControlBase::resized()
{
    juce::Slider::resized();
    const int innerW = juce::jmax (getWidth() - 16, 0);
    const int i = juce::jmin (innerW, 12);
    const int gap = juce::jmin (innerW - i, 6);
    const int a = juce::jmin (innerW - i - gap, 6);
    valueLabel.setBounds (8 + i, 0, innerW - i - gap - a, juce::jmax (getHeight(), 0));

    dot->setSize (36, 36);
    // The dot's 36 px box is centred 3 px inside the top left corner, so it reaches 15 px beyond
    // the control. With a target parent the point is converted to that component's coordinates;
    // otherwise it stays local.
    juce::Point<int> corner (3, 3);
    if (auto* target = dot->getTargetParent())
        corner = target->getLocalPoint (this, corner);
    dot->setCentrePosition (corner);
}

void DryWetParamControlBase::fadeChanged()
{
    // Opacity and text colour are worked out from fadeAmount in paint, so a repaint is enough.
    repaint();
}

void DryWetParamControlBase::handleMessage (const orv::Message& message)
{
    // The dot gets resized as a callback because its size and position are set there.
    dot->followMacroMessage (message, isShowing(), [this] { resized(); });
}
