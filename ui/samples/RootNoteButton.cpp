/*
 * Shows the sample's root note by holding a juce::Value bound to the synth state and repainting
 * when it changes. A Value stays with the tree node it was taken from, so stateChanged and the
 * sampleChanged message both lead back to bindToRootNote. The button never writes the note itself:
 * showPicker opens a RootNotePicker that sets it through the synth manager, and the change returns
 * through the bound value.
 */
#include "RootNoteButton.h"

#include "RootNotePicker.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <BinaryData.h>

RootNoteButton::RootNoteButton (RumblixAudioProcessorEditor& ed)
    : juce::Button ("Root Note"), editor (ed)
{
    // The button registers with the synth manager in two separate ways, and the destructor has to
    // undo both. The constructor does not call bindToRootNote itself.
    auto& synth = editor.getProcessor().getSynthManager();
    if (! synth.listeners.contains (this))
        synth.listeners.add (this);
    synth.addListener (this, false);

    arrowIcon = orv::Drawable::fromData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    if (arrowIcon != nullptr && arrowIcon->get() != nullptr)
    {
        arrowIcon->setColour (ThemePalette::textSecondary);
        addAndMakeVisible (*arrowIcon->get());
        arrowIcon->get()->setInterceptsMouseClicks (false, false);
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

RootNoteButton::~RootNoteButton()
{
    rootNoteValue.removeListener (this);
    auto& synth = editor.getProcessor().getSynthManager();
    synth.removeListener (this);
    synth.listeners.remove (this);
    cancelPendingUpdate();
}

void RootNoteButton::bindToRootNote()
{
    // Detached while the source is switched, because referTo notifies listeners and valueChanged
    // would otherwise run in the middle of the rebind.
    rootNoteValue.removeListener (this);
    auto& synth = editor.getProcessor().getSynthManager();
    // The last argument makes property changes reach the value's listeners synchronously. Without
    // a "Sample" child the value is void, which getNoteText shows as empty text.
    rootNoteValue.referTo (synth.state.getChildWithName ("Sample").getPropertyAsValue ("note", nullptr, true));
    rootNoteValue.addListener (this);
    // Several rebinds in a row are merged into one repaint.
    triggerAsyncUpdate();
}

juce::String RootNoteButton::getNoteName (int note)
{
    if (note < 0 || note > 127)
        return {};
    // The last argument is the octave number given to middle C, so 61 reads "C#4".
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

bool RootNoteButton::isEffectivelyDisabled() const
{
    // A disabled ancestor counts as much as the button's own state.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;
    return false;
}

juce::String RootNoteButton::getNoteText() const
{
    if (isEffectivelyDisabled())
        return "-";

    // No "note" property (no sample set) reads as no note rather than as 0.
    const auto value = rootNoteValue.getValue();
    return value.isVoid() ? juce::String() : getNoteName ((int) value);
}

void RootNoteButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const bool lit = pickerOpen || shouldDrawButtonAsHighlighted;
    if (lit)
    {
        g.setColour (ThemePalette::samplerSpectrum.withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }

    const int w = getWidth(), h = getHeight();
    // Caption and note name share a 45 px box centred in the height, one at its top and one at its
    // bottom. A height of 61 puts the box at y = 8.
    const int y0 = (h - 45) / 2;
    const bool disabled = isEffectivelyDisabled();

    const auto captionColour = disabled ? ThemePalette::outline : (lit ? ThemePalette::samplerSpectrum : ThemePalette::textSecondary);
    g.setColour (captionColour);
    g.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    g.drawText ("Root Note", juce::Rectangle<int> (5, y0 + 1, w - 10, 45), juce::Justification::topLeft, false);
    // The arrow is recoloured only when the colour differs, so repeated paints leave it alone.
    if (arrowIcon != nullptr && arrowIcon->getColour() != captionColour)
        arrowIcon->setColour (captionColour);

    g.setColour (disabled ? ThemePalette::outline : ThemePalette::samplerSpectrum);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::title));
    g.drawText (getNoteText(), juce::Rectangle<int> (5, y0, w - 10, 45), juce::Justification::bottomLeft, false);
}

void RootNoteButton::resized()
{
    if (arrowIcon != nullptr && arrowIcon->get() != nullptr)
        arrowIcon->get()->setTransformToFit ({ 68.0f, 8.0f, 8.0f, 8.0f }, juce::RectanglePlacement::centred);
}

void RootNoteButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    editor.getMainWindow().showHelpTip (helpText);
}

void RootNoteButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}

void RootNoteButton::valueChanged (juce::Value& value)
{
    // JUCE hands listeners a temporary Value, so the source is compared rather than the object's
    // address.
    if (value.refersToSameSourceAs (rootNoteValue))
        repaint();
}

void RootNoteButton::stateChanged (const juce::ValueTree&)
{
    bindToRootNote();
}

void RootNoteButton::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::sampleChanged)
        bindToRootNote();
}

void RootNoteButton::handleAsyncUpdate()
{
    repaint();
}

void RootNoteButton::showPicker()
{
    pickerOpen = true;
    repaint();

    auto picker = std::make_unique<RootNotePicker> (editor);
    // The call-out box owns the picker and may outlive this button, hence the safe pointer. The
    // picker calls this from its destructor, so every way of closing the box clears the lit state.
    picker->onClose = [safeThis = juce::Component::SafePointer<RootNoteButton> (this)]
    {
        if (safeThis != nullptr)
        {
            safeThis->pickerOpen = false;
            safeThis->repaint();
        }
    };
    // The box takes its size from its content, so the picker is sized before the launch.
    picker->setSize (RootNotePicker::panelWidth, RootNotePicker::panelHeight);

    auto& mainWindow = editor.getMainWindow();
    // The area is in the main window's coordinates because that window becomes the box's parent.
    // It is shifted 62 px right and 12 px up from the button.
    const auto area = mainWindow.getLocalArea (this, juce::Rectangle<int> (62, -12, getWidth(), getHeight()));
    // The box deletes itself once dismissed, so this reference must not be kept.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (picker), area, &mainWindow);
    // A click outside closes the box and still acts on the component it lands on.
    box.setDismissalMouseClicksAreAlwaysConsumed (false);
    box.setAlpha (0.0f);
    // Fades the box in over 200 ms; passing its current bounds keeps it in place.
    juce::Desktop::getInstance().getAnimator().animateComponent (&box, box.getBounds(), 1.0f, 200, false, 0.6, 1.0);
}
