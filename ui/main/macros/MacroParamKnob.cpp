/*
 * A rotary dial for one macro parameter, with a drag handle on its left and an editable name on
 * its right. The knob also listens to the mouse events of the handle and the label, so its mouse
 * methods check eventComponent to tell which part was meant. Hovering is told to the macro manager
 * through postHover(); names and mapping counts come back through handleMessage(). That method
 * updates the label and hasMappings, from which paint() picks the dial's colours.
 */
#include "MacroParamKnob.h"

#include "BinaryData.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

namespace
{
// One disabled ancestor is enough to give false, even if the component itself is enabled.
bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}
} // namespace

MacroParamKnob::MacroParamKnob (RumblixAudioProcessorEditor& owner, const juce::String& id)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      editor (owner),
      macroId (id),
      handle (owner, id)
{
    auto& processor = editor.getProcessor();
    parameter = processor.getParamManager().getParameter (macroId);
    letter = macroId.getLastCharacters (1);

    handle.setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    // The attachment takes the slider's range and value from the parameter and keeps the two in
    // step. With no parameter the knob stays on screen but is disabled, and storedLabel() gives an
    // empty name.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);
    else
        setEnabled (false);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The sweep runs from about 202 degrees clockwise over the top, about 317 degrees in all,
    // leaving a gap at the bottom. The last argument stops a drag at the ends instead of letting
    // it wrap round.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.2f - 0.25f, juce::MathConstants<float>::pi * 2.8f + 0.25f,
                         true);

    nameLabel.setText (storedLabel(), juce::dontSendNotification);
    nameLabel.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A single click starts editing, a double click has no role of its own, and losing the focus
    // discards the typed text, so a name has to be confirmed with the return key.
    nameLabel.setEditable (true, false, true);
    nameLabel.addListener (this);
    // The second argument includes nested children, such as the text editor the label opens while
    // its name is edited.
    nameLabel.addMouseListener (this, true);
    addAndMakeVisible (nameLabel);

    processor.getMacroManager().addListener (this, true);
    hasMappings = processor.getMacroManager().getNumMappings (macroId) > 0;

    handle.style = 4;
    handle.mainColour = ThemePalette::textPrimary;
    handle.backgroundColour = ThemePalette::outline;
    handle.contentInsetX = 0.0f;
    handle.contentInsetY = 0.0f;
    handle.pill = true;
    const auto arrows = juce::Drawable::createFromImageData (BinaryData::dragmove_svg, (size_t) BinaryData::dragmove_svgSize);
    handle.setIcon (arrows.get(), 4);
    handle.addMouseListener (this, true);
    addAndMakeVisible (handle);
    // The macro may already be full when the knob is built, so the handle takes its state now
    // instead of waiting for a message.
    handle.updateForMappings();
}

MacroParamKnob::~MacroParamKnob()
{
    // Undoes the constructor's registrations while the handle and the label still exist, so none
    // of them can call a knob that is being destroyed.
    editor.getProcessor().getMacroManager().removeListener (this);
    handle.removeMouseListener (this);
    nameLabel.removeMouseListener (this);
    nameLabel.removeListener (this);
}

juce::String MacroParamKnob::storedLabel() const
{
    if (auto* macro = dynamic_cast<MacroAudioParameter*> (parameter))
        return macro->getMacroLabel();
    return {};
}

void MacroParamKnob::postHover (int messageId)
{
    // The letter in the first value tells listeners which macro is meant, as both knobs post the
    // same message IDs.
    auto* message = new orv::Message (messageId);
    message->values[0] = letter;
    editor.getProcessor().getMacroManager().sendMessage (message, orv::MessageBroadcaster::posted);
}

void MacroParamKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Space is given out from the left: handle, gap, dial, then the name with what remains. At 140
    // x 40, m is 24, b 4 and d 32, so the dial sits at (28, 4) and the name gets 80 pixels from x
    // 60. At a width of 50 just 22 are left for the dial; it keeps its 32 pixel size, centred on
    // them at x 23, and the name gets no width.
    const int m = juce::jmin (w, 24);
    const int b = juce::jmin (w - m, 4);
    const int c = w - m - b;
    const int d = juce::jmin (c, 32);
    handle.setBounds (0, 0, m, h);
    dialArea = { m + b - (32 - d) / 2, (h - 32) / 2, 32, 32 };
    nameLabel.setBounds (m + b + d, 0, c - d, h);

    // Rightward plus upward movement of twice the height covers the whole range.
    setMouseDragSensitivity (juce::jmax (1, 2 * h));
}

void MacroParamKnob::mouseEnter (const juce::MouseEvent& e)
{
    // Posted for the handle and the name too, so entering any of the three parts starts the hover.
    // The help tip below is kept to the knob itself.
    postHover (MessageId::macroHoverStarted);

    if (! helpText.empty() && e.eventComponent == this)
        editor.getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));

    juce::Slider::mouseEnter (e);
}

void MacroParamKnob::mouseExit (const juce::MouseEvent& e)
{
    // Moving from the dial to the handle or the name also ends up here. The hover therefore ends
    // only when the pointer is over none of the three and neither the dial nor the handle is held
    // down. The false leaves out children, which are tested on their own.
    const bool knobActive = isMouseOver (false) || isMouseButtonDown (false);
    const bool handleActive = handle.isMouseOver (true) || handle.isMouseButtonDown (true);

    if (! knobActive && ! handleActive && ! nameLabel.isMouseOver (true))
        postHover (MessageId::macroHoverEnded);

    // The tip belongs to the knob's own area, so it goes when the pointer moves on to the name,
    // even though the macro hover continues.
    if (! knobActive)
    {
        if (! helpText.empty())
            HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
        repaint();
    }

    juce::Slider::mouseExit (e);
}

// The knob also hears its handle and label: only its own presses reach the slider, so
// pressing the handle or the name opens no gesture on the macro parameter.
void MacroParamKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        juce::Slider::mouseDown (e);
}

void MacroParamKnob::mouseUp (const juce::MouseEvent& e)
{
    // Same test as in mouseDown(), so the slider sees a release only for a press it was given.
    if (e.eventComponent == this)
        juce::Slider::mouseUp (e);
}

// The enabled state is tested at each step, so disabling the knob or a parent also halts a drag
// already under way.
void MacroParamKnob::mouseDrag (const juce::MouseEvent& e)
{
    // Drags that start on the name or the handle never move the dial.
    if (e.eventComponent == this && enabledWithParents (*this))
        juce::Slider::mouseDrag (e);
}

// Reached only by a user's edit, since the knob sets the text itself without notification. The
// name is handed to the manager, not kept here; storedLabel() reads it from the parameter.
void MacroParamKnob::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel)
        editor.getProcessor().getMacroManager().setMacroLabel (macroId, nameLabel.getText());
}

void MacroParamKnob::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::macroLabelChanged)
    {
        // A notification here would call labelTextChanged() and send the name straight back to the
        // manager.
        nameLabel.setText (storedLabel(), juce::dontSendNotification);
    }
    else if (message.id == MessageId::macroMappingsChanged)
    {
        nameLabel.setText (storedLabel(), juce::dontSendNotification);
        hasMappings = editor.getProcessor().getMacroManager().getNumMappings (macroId) > 0;
        // The label keeps its own colour and has to be told; the dial picks its colours from
        // hasMappings at the next paint.
        nameLabel.setColour (juce::Label::textColourId, hasMappings ? liveBlobForeground (editor) : idleColour);
        repaint();
    }
}

void MacroParamKnob::paint (juce::Graphics& g)
{
    const auto rotary = getRotaryParameters();
    const auto p = (float) valueToProportionOfLength (getValue());
    const auto centre = dialArea.toFloat().getCentre();
    // A 32 pixel dial gives a radius of 12.75. The 6.5 pixel stroke lies half on each side of it,
    // so the ring covers 9.5 to 16 and just touches the dial's edge.
    const auto radius = (float) dialArea.getWidth() / 2.0f - 3.25f;
    const juce::PathStrokeType stroke (6.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotary.startAngleRadians, rotary.endAngleRadians,
                         true);
    g.setColour (hasMappings ? liveBlobBackground (editor) : idleTrackColour);
    g.strokePath (track, stroke);

    const auto valueColour = hasMappings ? liveBlobForeground (editor) : idleColour;
    juce::Path value;
    // Uses the same start as the track and a share p of its sweep: 0 draws no arc, 0.5 ends
    // straight up and 1 covers the whole track.
    value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotary.startAngleRadians,
                         rotary.startAngleRadians + p * (rotary.endAngleRadians - rotary.startAngleRadians), true);
    g.setColour (valueColour);
    g.strokePath (value, stroke);

    const auto disc = juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre);
    // Still filled with valueColour, so the disc matches the value arc. Its radius of 7 leaves a
    // 2.5 pixel gap to the ring.
    g.fillEllipse (disc);
    g.setColour (ThemePalette::windowBackground);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText (letter, disc, juce::Justification::centred, true);
}
