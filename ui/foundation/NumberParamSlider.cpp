/*
 * Binds a parameter to a slider that paints its own name, value and arrows. One attachment ties
 * the parameter to the slider's value, another to a label that stays hidden until a shift-click
 * opens its editor; showValueText keeps the painted value from showing beneath it. mouseDown sorts
 * the presses, and menuPress keeps the base slider out of the drag and release that follow a
 * popup-menu press. resized computes the arrow area that paint uses and centres the badge near it
 * in the parent's coordinates, so mouseEnter runs it before showing the badge.
 */
#include "NumberParamSlider.h"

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
RumblixAudioProcessor* processorOf (WidgetHost* editor)
{
    return editor != nullptr ? &editor->getProcessor() : nullptr;
}

juce::Font bookFont()
{
    return orv::LookAndFeel::getFont (orv::LookAndFeel::body);
}

juce::Font titleFont()
{
    return orv::LookAndFeel::getFont (orv::LookAndFeel::title);
}
} // namespace

// ed must not be null, since the base class is given a reference to it. An unknown parameterID is
// allowed and leads to the unbound state at the end.
NumberParamSlider::NumberParamSlider (WidgetHost* ed, const juce::String& parameterID,
                                      juce::Colour accent, int sliderStyle)
    : MacroDropTarget (*ed, parameterID),
      editor (ed),
      accentColour (accent),
      style (sliderStyle),
      nameFont (bookFont()),
      arrowColour (ThemePalette::textSecondary),
      arrowHoverColour (ThemePalette::textPrimary)
{
    auto* processor = processorOf (editor);
    if (processor != nullptr)
        parameter = processor->getParamManager().getParameter (parameterID);
    jassert (parameter != nullptr);

    useMainWindowHighlight = 1;
    // Made before the early return below, because resized, handleMessage and the hover methods use
    // the badge even when no parameter is bound.
    badge = editor->createMacroBadge (parameterID);
    macroDot = badge.get();

    if (processor != nullptr)
        processor->getMacroManager().addListener (this, true);

    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A press leaves the value where it is and only the distance dragged counts. The drag
    // sensitivity below is the number of pixels that sweep the full range.
    setSliderSnapsToMousePosition (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    stepperArrows = orv::Drawable::fromData (BinaryData::stepper_arrows_small_svg,
                                             (size_t) BinaryData::stepper_arrows_small_svgSize);
    if (stepperArrows != nullptr)
        stepperArrows->setColour (arrowColour);

    if (style == 1)
    {
        setMouseDragSensitivity (150);
        valueLabel.setFont (titleFont().withHeight (titleFont().getHeight() * 0.7f));
    }
    else
    {
        setMouseDragSensitivity (120);
        valueLabel.setFont (bookFont());
    }

    valueLabel.setJustificationType (juce::Justification::bottomLeft);
    valueLabel.setColour (juce::Label::textColourId, accentColour);
    // One click on the visible label edits it, and losing the focus keeps the typed text instead
    // of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setBorderSize ({ 0, 0, 0, 0 });
    valueLabel.onEditorShow = [this]
    {
        if (auto* textEditor = valueLabel.getCurrentTextEditor())
            textEditor->setBorder ({ 0, 4, 0, 4 });
    };
    // However the editor closes, this undoes the shift-click state: the painted value returns and
    // the label hides.
    valueLabel.onEditorHide = [this]
    {
        showValueText = true;
        repaint();
        valueLabel.setVisible (false);
    };
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, accentColour);
    valueLabel.setColour (juce::CaretComponent::caretColourId, accentColour);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, accentColour);
    // Added without being made visible, since paint normally draws the value.
    addChildComponent (valueLabel);

    if (parameter == nullptr)
    {
        displayName = "N/A";
        setEnabled (false);
        return;
    }

    displayName = guihelpers::getParamDisplayName (parameter->getName (1024));
    // This attachment also sets the slider's range, its text conversion and its double-click
    // default, on which paint and mouseDoubleClick rely.
    sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
    labelAttachment = std::make_unique<orv::LabelParameterAttachment> (*parameter, valueLabel, false, nullptr);
}

NumberParamSlider::~NumberParamSlider()
{
    // Unregistering comes first, as a message arriving later would reach handleMessage after the
    // badge is gone.
    if (auto* processor = processorOf (editor))
        processor->getMacroManager().removeListener (this);

    // The menu was given a raw pointer to the badge, so it goes before it, and macroDot is cleared
    // because it pointed there too. The attachments end while the label and the slider base they
    // are bound to still exist.
    popupMenu.reset();
    badge.reset();
    macroDot = nullptr;
    stepperArrows.reset();
    labelAttachment.reset();
    sliderAttachment.reset();
}

void NumberParamSlider::setDisplayName (const juce::String& name)
{
    displayName = name;
    repaint();
}

void NumberParamSlider::setSuffixOverride (const juce::String& suffix)
{
    // A separate flag lets an empty suffix remove the unit. Only style 1 reads it.
    hasSuffixOverride = true;
    suffixOverride = suffix;
    repaint();
}

juce::Rectangle<int> NumberParamSlider::getHighlightArea (juce::Component* relativeTo)
{
    if (relativeTo == nullptr)
        return {};

    // Grows the bounds by 6 px at the sides and 4 px above and below: a 100 x 40 slider gives 112
    // x 48, starting at (-6, -4), before conversion.
    const juce::Rectangle<int> area (-6, -4, getWidth() + 12, getHeight() + 8);
    return relativeTo->getLocalArea (this, area);
}

void NumberParamSlider::hideHelp()
{
    if (editor != nullptr)
        editor->hideHelpTip();
}

bool NumberParamSlider::isHighlighted() const
{
    // The button test keeps the highlight during a drag that has left the slider.
    return hovered || highlighted || isMouseButtonDown();
}

void NumberParamSlider::handleMessage (const orv::Message& message)
{
    badge->followMacroMessage (message, isShowing(), [this] { resized(); });
}

void NumberParamSlider::parentHierarchyChanged()
{
    badge->hide (true, true);
    badge->setTargetParent (getParentComponent());
}

void NumberParamSlider::resized()
{
    juce::Slider::resized();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto m = juce::jmin (h, (int) valueLabel.getFont().getHeight());
    valueLabel.setBounds (0, h - m, w, m);

    arrowArea = getLocalBounds();
    if (style == 1)
    {
        // The arrows follow the name: 40.2 px of text rounds up to 41, so x is 47. The jmin calls
        // keep the area inside a small slider.
        const auto x = juce::jmin (w, (int) std::ceil (nameFont.getStringWidthFloat (displayName)) + 6);
        const auto y = juce::jmin (h, 1);
        arrowArea = { x, y, juce::jmin (w - x, 6), juce::jmin (h - y, 12) };
    }
    else
    {
        // Room is reserved for "100 %" rather than the current text, so the arrows stay put while
        // the value changes.
        const auto x = juce::jmin (w, (int) std::ceil (bookFont().getStringWidthFloat ("100 %")) + 6);
        const auto height = juce::jmin (h, 15);
        arrowArea = { x, h - height, juce::jmin (w - x, 6), height };
    }

    auto area = arrowArea;
    // The badge is positioned in its target parent's coordinates; without a parent, the slider's
    // own are kept.
    if (auto* parent = badge->getTargetParent())
        area = parent->getLocalArea (this, arrowArea);
    badge->setSize (36, 36);
    badge->setCentrePosition (area.getX() + area.getWidth() / 2 + 2, area.getY() + area.getHeight() / 2);
}

void NumberParamSlider::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto highlighted = isHighlighted();

    g.setFont (nameFont);
    g.setColour (highlighted ? ThemePalette::textPrimary : ThemePalette::textSecondary);
    g.drawText (displayName, 0, 0, w, h, juce::Justification::topLeft, false);

    if (stepperArrows != nullptr)
    {
        stepperArrows->setColour (highlighted ? arrowHoverColour : arrowColour);
        stepperArrows->drawWithin (g, arrowArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    if (! showValueText || parameter == nullptr)
        return;

    g.setColour (accentColour);

    if (style == 1)
    {
        juce::StringArray parts;
        // "12.5 Hz" splits into "12.5" and "Hz". A text without a space leaves the unit empty, as
        // reading past the end of a StringArray gives an empty string.
        parts.addTokens (getTextFromValue (getValue()), " ", "");
        const auto number = parts[0];
        const auto unit = hasSuffixOverride ? suffixOverride : parts[1];

        const auto digits = titleFont();
        g.setFont (digits);
        g.drawText (number, 0, 0, w, h, juce::Justification::bottomLeft, false);

        // The unit starts 2 px after the digits and ends 3.38 px above the bottom, so it sits
        // closer to the larger digits' baseline.
        const auto left = juce::jmin ((float) w, digits.getStringWidthFloat (number) + 2.0f);
        const auto bottom = juce::jmin ((float) h, 0.13f * 26.0f);
        g.setFont (bookFont());
        g.drawText (unit, juce::Rectangle<float> (left, 0.0f, (float) w - left, (float) h - bottom),
                    juce::Justification::bottomLeft, false);
    }
    else
    {
        g.setFont (bookFont());
        // Both calls use the parameter's normalised 0 to 1 value, unlike style 1, which formats
        // the slider's own value.
        g.drawFittedText (parameter->getText (parameter->getValue(), 2), 0, 0, w, h,
                          juce::Justification::bottomLeft, 1);
    }
}

void NumberParamSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    juce::Slider::mouseEnter (e);

    if (! helpText.empty() && editor != nullptr)
        editor->showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));

    // Laid out again so that the arrows and badge match the current name and position before the
    // badge appears.
    resized();
    badge->updateLabel();
    badge->showIf (badge->isAssigned);
    repaint();

    if (onHover)
        onHover (true);
}

void NumberParamSlider::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    juce::Slider::mouseExit (e);

    // During a drag or while a value is being typed, the badge and help stay although the pointer
    // has left.
    if (! isMouseButtonDown() && ! valueLabel.isBeingEdited())
    {
        badge->hide (true, true);
        if (! helpText.empty())
            hideHelp();
    }

    repaint();

    if (onHover)
        onHover (false);
}

void NumberParamSlider::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu press neither starts a drag nor writes the parameter.
    menuPress = e.mods.isPopupMenu();
    if (menuPress)
    {
        if (parameter == nullptr || ! isEnabled())
            return;

        // Built on the first popup-menu press and kept as a member, because showMenuAsync returns
        // while the menu is still open. update runs before each showing.
        if (popupMenu == nullptr)
            popupMenu = std::make_unique<ParamPopMenu> (editor, parameter->getParameterID(), badge.get());
        popupMenu->update();
        popupMenu->showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
        return;
    }

    juce::Slider::mouseDown (e);

    if (e.mods.isShiftDown())
    {
        if (parameter == nullptr)
            return;
        // The painted value goes first so it does not show behind the editor. The label must be
        // visible before showEditor, as JUCE gives keyboard focus only to components that are
        // showing.
        showValueText = false;
        repaint();
        valueLabel.setVisible (true);
        valueLabel.showEditor();
        return;
    }

    setMouseCursor (juce::MouseCursor (juce::ImageCache::getFromMemory (BinaryData::linecursorbig_png,
                                                                         BinaryData::linecursorbig_pngSize),
                                       14, 5));
}

void NumberParamSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! menuPress)
        juce::Slider::mouseDrag (e);
}

void NumberParamSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! menuPress)
        juce::Slider::mouseUp (e);
    menuPress = false;
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void NumberParamSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The argument true discards the typed text. hideEditor does nothing when no editor is open,
    // so the steps of onEditorHide are repeated here.
    valueLabel.hideEditor (true);
    showValueText = true;
    repaint();
    valueLabel.setVisible (false);

    if (isEnabled() && ! menuPress)
        juce::Slider::mouseDoubleClick (e);
}
