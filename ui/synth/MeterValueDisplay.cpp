/*
 * Polls a level and a peak from the synth, keeps them as linear values, and turns them into
 * decibel text only when painting. The timer runs while the component is showing, and each tick
 * also decides whether the output module's peak has been held long enough. A click clears the peak
 * in the module alone, so the display follows at the next tick.
 */
#include "MeterValueDisplay.h"

#include "engine/graph/Output.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

MeterValueDisplay::MeterValueDisplay (RumblixAudioProcessorEditor& e, juce::String module, juce::String levelId,
                                      juce::String peakId)
    : editor (e), moduleId (std::move (module)), levelValueId (std::move (levelId)), peakValueId (std::move (peakId))
{
    setBounds (0, 0, 140, 24);
    // Null when the graph has no such module or it is of another type. The readout still works
    // then, and clearModulePeak does nothing.
    outputModule = dynamic_cast<orv::Output*> (e.getProcessor().getSynthManager().getGraph().getModule (moduleId));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateTimer();
}

MeterValueDisplay::~MeterValueDisplay()
{
    stopTimer();
}

void MeterValueDisplay::updateTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (intervalMs);
    }
    else
    {
        stopTimer();
    }
}

float MeterValueDisplay::toDecibels (float linear) noexcept
{
    return linear > 0.0f ? juce::jmax (20.0f * std::log10 (linear), -100.0f) : -100.0f;
}

// From 10 dB up or down the fraction is cut off, not rounded: 12.7 gives "+12" and -42.9 gives
// "-42". Exactly 0 takes the minus branch.
juce::String MeterValueDisplay::formatDecibels (float dB)
{
    if (dB >= 10.0f)
        return "+" + juce::String ((int) dB);
    if (dB > 0.0f && dB < 10.0f)
        return "+" + juce::String (dB, 1);
    if (dB > -10.0f && dB <= 0.0f)
        return "-" + juce::String (std::abs (dB), 1);
    if (dB > -100.0f && dB <= -10.0f)
        return "-" + juce::String ((int) std::abs (dB));
    return juce::String ("\t-") + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
}

float MeterValueDisplay::readValue (const juce::String& valueId)
{
    return editor.getProcessor().getSynthManager().getModuleValue (valueId);
}

void MeterValueDisplay::clearModulePeak()
{
    if (outputModule != nullptr)
        outputModule->clearPeak();
}

void MeterValueDisplay::mouseEnter (const juce::MouseEvent&)
{
    editor.getMainWindow().showHelpTip (helpText);
}

void MeterValueDisplay::mouseExit (const juce::MouseEvent&)
{
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}

void MeterValueDisplay::mouseDown (const juce::MouseEvent&)
{
    clearModulePeak();
}

void MeterValueDisplay::timerCallback()
{
    const float previousLevel = level, previousPeak = peak;
    level = readValue (levelValueId);
    peak = readValue (peakValueId);

    const double now = clock();
    // highestPeak only ever rises, and each rise restarts the hold time.
    if (peak > highestPeak)
    {
        highestPeak = peak;
        peakTime = now;
    }

    // With a record at 1000 ms, the first tick from 7000 ms on clears the peak and restarts the
    // hold. Zeroing the local copy too lets this tick's repaint show the drop.
    if ((now - peakTime) * 0.001 >= peakHoldSeconds && peak > 0.0f)
    {
        clearModulePeak();
        peak = 0.0f;
        peakTime = now;
    }

    if (std::abs (level - previousLevel) > 0.0001f || std::abs (peak - previousPeak) > 0.0001f)
        repaint();
}

void MeterValueDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float peakDb = toDecibels (peak);
    const float levelDb = toDecibels (level);

    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    g.setFont (font);

    const int peakWidth = juce::jmin (w, 54);
    int rest = w - peakWidth;
    // The margin of 0.1 dB keeps a peak of exactly 1.0, which is 0 dB, from turning red.
    g.setColour (peakDb > 0.1f ? ThemePalette::alertRed : ThemePalette::outline);
    g.drawText (formatDecibels (peakDb) + " dB", rest, 0, peakWidth, h, juce::Justification::bottomRight, true);

    g.setColour (ThemePalette::accent);
    // Space is handed out from the right, each part limited to what remains, so a narrow component
    // never yields a negative width.
    const int unitWidth = juce::jmin ((int) std::ceil (font.getStringWidthFloat ("dB")), rest);
    rest -= unitWidth;
    g.drawText ("dB", rest, 0, unitWidth, h, juce::Justification::bottomRight, true);

    rest -= juce::jmin (rest, 4);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::title));
    g.drawText (formatDecibels (levelDb), 0, 3, rest, h, juce::Justification::bottomRight, true);
}
