/*
 * Shows a parameter's value as editable text with an animated underline. A progress from 0 to 1
 * drives both the underline's width and the blend from idle to hover text colour. Enter and exit
 * events set its start and direction, and animationUpdate moves it to the end and stops the timer.
 * hoverArmed carries the hover over an edit, because the text editor covering the label causes
 * exit and enter events of its own.
 */
#include "ParamValueLabel.h"

#include "LookAndFeel.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

ParamValueLabel::ParamValueLabel (WidgetHost& ed, juce::String parameterID)
    : editor (ed),
      underlineColour (ThemePalette::accent),
      hoverTextColour (ThemePalette::textPrimary),
      idleTextColour (ThemePalette::textSecondary)
{
    parameter = editor.getProcessor().getParamManager().getParameter (parameterID);

    setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, idleTextColour);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A single click opens the editor, a double click has no extra role, and losing focus keeps
    // the typed text.
    setEditable (true, false, false);
    setBorderSize ({ 0, 0, 0, 0 });

    if (parameter != nullptr)
        attachment = std::make_unique<orv::LabelParameterAttachment> (*parameter, *this, false, nullptr);
    else
        setEditable (false, false, false);
}

ParamValueLabel::~ParamValueLabel()
{
    attachment.reset();
}

void ParamValueLabel::startUnderline (float from, bool growing)
{
    progress = from;
    towardsOne = growing;
    restartAnimation (20);
}

void ParamValueLabel::startUnderlineOut()
{
    hoverArmed = true;
    startUnderline (1.0f, false);
    repaint();
}

void ParamValueLabel::mouseEnter (const juce::MouseEvent& e)
{
    if (hoverArmed)
        startUnderline (0.0f, true);
    // Re-arms after an edit that ended under the pointer: that first enter plays nothing, the next
    // one animates again.
    if (getCurrentTextEditor() == nullptr)
        hoverArmed = true;
    juce::Label::mouseEnter (e);
}

void ParamValueLabel::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
    {
        // The text editor has opened over the label, so the pointer has not really left. The
        // underline stays, and disarming keeps the editor's own enter event from restarting it at
        // 0.
        if (getCurrentTextEditor() != nullptr)
            hoverArmed = false;
        else if (hoverArmed)
            startUnderline (1.0f, false);
    }
    else if (e.eventComponent != nullptr && e.eventComponent == getCurrentTextEditor())
    {
        startUnderline (1.0f, false);
        hoverArmed = true;
    }
    juce::Label::mouseExit (e);
}

void ParamValueLabel::editorShown (juce::TextEditor* textEditor)
{
    juce::Label::editorShown (textEditor);
    // Sends the editor's mouse events to this label; the second branch of mouseExit depends on it.
    if (textEditor != nullptr)
        textEditor->addMouseListener (this, false);
}

void ParamValueLabel::visibilityChanged()
{
    juce::Label::visibilityChanged();
    if (! isVisible())
        stopTimer();
}

void ParamValueLabel::animationUpdate (double elapsedSeconds)
{
    const auto step = (float) elapsedSeconds / underlineSeconds;
    // Steps by elapsed time, not by tick: 0.035 s moves progress by 0.25. The clamp lands exactly
    // on 0 or 1, which makes the equality test below reliable.
    progress = juce::jlimit (0.0f, 1.0f, progress + (towardsOne ? step : -step));
    if (progress == (towardsOne ? 1.0f : 0.0f))
        stopTimer();
    repaint();
}

void ParamValueLabel::paint (juce::Graphics& g)
{
    const auto fade = getFadeAmount();
    const auto textColour = idleTextColour.interpolatedWith (hoverTextColour, progress)
                                .interpolatedWith (ThemePalette::outline, fade);

    g.fillAll (findColour (juce::Label::backgroundColourId));

    const auto factor = isEnabled() ? 1.0f : 0.5f;
    auto frameColour = juce::Colours::transparentBlack;

    // During an edit the text editor shows the text, so the label draws none beneath it.
    if (getCurrentTextEditor() == nullptr)
    {
        const auto alpha = juce::jmin (255, juce::roundToInt (textColour.getAlpha() * factor));
        g.setColour (textColour.withAlpha ((juce::uint8) alpha));
        g.setFont (getFont());
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        g.drawFittedText (getText(), area, getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / getFont().getHeight())),
                          getMinimumHorizontalScale());
        const auto outline = findColour (juce::Label::outlineColourId);
        frameColour = outline.withAlpha (juce::jmin (1.0f, outline.getFloatAlpha() * factor));
    }
    else if (isEnabled())
    {
        frameColour = findColour (juce::Label::outlineColourId);
    }

    g.setColour (frameColour);
    g.drawRect (getLocalBounds());

    const auto textWidth = getFont().getStringWidthFloat (getText());
    // Never wider than the label, and centred: at progress 0.5, a 40 pixel text in a 60 pixel
    // label gives a 20 pixel line starting at x = 20.
    const auto width = progress * juce::jmin ((float) getWidth(), textWidth);
    g.setColour (underlineColour.interpolatedWith (ThemePalette::mutedB, fade));
    g.fillRect (juce::Rectangle<float> (((float) getWidth() - width) * 0.5f, (float) getHeight() - 1.0f, width, 1.0f));
}
