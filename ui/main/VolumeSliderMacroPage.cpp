/*
 * Binds a horizontal slider to the output level parameter and draws a two-bar level meter beneath
 * its handle. A value change, from the pointer or the parameter, reaches placeHandle through
 * onValueChange. Separately, the timer reads two live levels, turns them into decibels and
 * repaints when they move; paint then maps decibels to x through meterPosition. Both paths rely on
 * the geometry that resized computes, and the view watcher starts and stops the timer.
 */
#include "VolumeSliderMacroPage.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

namespace
{
const juce::String levelID { "master2-master0-Output1-level" };
const juce::String helpText { "Controls the level of the master output" };
} // namespace

VolumeSliderMacroPage::VolumeSliderMacroPage (RumblixAudioProcessorEditor& owner)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), editor (owner), handle (owner)
{
    // With snapping off, a press leaves the value alone and a drag changes it by the distance
    // travelled.
    setSliderSnapsToMousePosition (false);
    parameter = editor.getProcessor().getParamManager().getParameter (levelID);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    handle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Set before the attachment is made, because its initial update may already change the value.
    onValueChange = [this] { placeHandle(); };

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, nullptr);

        // The meter uses the parameter's own scale, skew included.
        const auto range = parameter->getNormalisableRange();
        // The range functions receive start and end as their first two arguments; these are
        // ignored because the captured parameter range already knows its limits.
        meterRange = juce::NormalisableRange<double> (
            range.start, range.end,
            [range] (double, double, double proportion) { return (double) range.convertFrom0to1 ((float) proportion); },
            [range] (double, double, double value) { return (double) range.convertTo0to1 ((float) value); });
    }
    else
    {
        // Without the parameter the slider is disabled, but the meter still works on a linear
        // scale: 0 dB lies at 60 / 63, about 95 % of the bar.
        setEnabled (false);
        meterRange = juce::NormalisableRange<double> (-60.0, 3.0);
    }

    handle.setSize (37, 60);
    handle.addMouseListener (this, false);
    addAndMakeVisible (handle);
    // An initial value equal to the slider's own sends no change, so the handle is placed
    // explicitly.
    placeHandle();

    updateMeterTimer();
}

VolumeSliderMacroPage::~VolumeSliderMacroPage()
{
    // The handle holds a plain pointer to this listener, so it is unregistered while both objects
    // are whole.
    stopTimer();
    handle.removeMouseListener (this);
}

void VolumeSliderMacroPage::updateMeterTimer()
{
    if (InViewWatcher::isInView (*this))
    {
        // A running timer keeps the interval it has reached; a stopped one starts at the pace for
        // a fresh change.
        if (! isTimerRunning())
            startTimer (pace.next (true));
    }
    else
    {
        stopTimer();
    }
}

float VolumeSliderMacroPage::levelToDecibels (float level) noexcept
{
    // The negated test also catches NaN, which would pass a plain "level <= 0" check and spoil the
    // later comparisons.
    if (! (level > 0.0f))
        return -100.0f;
    // A level of 0.5 gives about -6 dB; 0.000001 would give -120 dB and is held at -100.
    return juce::jmax (20.0f * std::log10 (level), -100.0f);
}

float VolumeSliderMacroPage::meterPosition (float decibels) const
{
    // Clamping first keeps the conversion within its range: on the fallback scale -100 dB becomes
    // -60 and lands on the bar's left edge. Both bars share x and width, so leftBar serves for
    // either.
    const auto clamped = juce::jlimit (meterRange.start, meterRange.end, (double) decibels);
    const auto p = juce::jlimit (0.0, 1.0, meterRange.convertTo0to1 (clamped));
    return (float) p * leftBar.getWidth() + leftBar.getX();
}

void VolumeSliderMacroPage::timerCallback()
{
    auto& synth = editor.getProcessor().getSynthManager();
    const auto left = levelToDecibels (synth.getModuleValue (leftMeterId));
    const auto right = levelToDecibels (synth.getModuleValue (rightMeterId));

    // Differences up to 0.01 dB count as unchanged, which saves repaints and tells the pace that
    // the meter is at rest.
    const bool changed = std::abs (left - leftDb) > 0.01f || std::abs (right - rightDb) > 0.01f;
    leftDb = left;
    rightDb = right;
    if (changed)
        repaint();
    // The timer is restarted just when the pace asks for a different interval.
    if (const int ms = pace.next (changed); ms != getTimerInterval())
        startTimer (ms);
}

void VolumeSliderMacroPage::placeHandle()
{
    // Half the handle's width, 18.5, centres it on the value, and 11 = (60 - 38) / 2 centres it
    // vertically on the track. At width 223 the track is 186 long, so x runs from 0 to 186 and the
    // handle ends flush with the right edge.
    const auto p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    handle.setBounds (juce::roundToInt (p * trackLength + track.getX() - 18.5f), juce::roundToInt (track.getY() - 11.0f),
                      37, 60);
}

void VolumeSliderMacroPage::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The bars keep 7 pixels free at both sides. The handle's travel is 23 pixels shorter than a
    // bar, so for the same decibels handle centre and bar end line up exactly at the midpoint
    // alone. The lower limits of 0 keep a very narrow component from getting negative lengths.
    const auto W = juce::jmax (w - 14.0f, 0.0f);

    trackLength = juce::jmax (W - 23.0f, 0.0f);
    track = { 18.5f, (h - 38.0f) / 2.0f, trackLength, 38.0f };
    leftBar = { 7.0f, track.getY() + 10.0f, W, 7.0f };
    rightBar = { 7.0f, track.getY() + 21.0f, W, 7.0f };

    // A drag moves the value by the pointer's travel over the track: the handle follows it.
    setMouseDragSensitivity (juce::jmax (1, juce::roundToInt (trackLength)));
    placeHandle();
}

void VolumeSliderMacroPage::fillLevel (juce::Graphics& g, juce::Rectangle<float> bar, float decibels,
                                       float zeroDb) const
{
    const auto end = meterPosition (decibels);
    const juce::Rectangle<float> level (bar.getX(), bar.getY(), juce::jmax (end - bar.getX(), 0.0f), 7.0f);

    // The cast selects the 0 to 255 alpha overload: 0x66 is 102 / 255, or 40 %.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (level, 3.5f);

    if (decibels > 0.0f)
    {
        // The whole level shape is drawn again in red, clipped to the part right of 0 dB, so its
        // rounded end is kept. The saved state restores the clip before the other bar is drawn.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (zeroDb, bar.getY(), juce::jmax (end - zeroDb, 0.0f), 7.0f)
                                .getSmallestIntegerContainer());
        g.setColour (ThemePalette::alertRed);
        g.fillRoundedRectangle (level, 3.5f);
    }
}

void VolumeSliderMacroPage::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (leftBar, 3.5f);
    g.fillRoundedRectangle (rightBar, 3.5f);

    const auto zeroDb = meterPosition (0.0f);
    fillLevel (g, leftBar, leftDb, zeroDb);
    fillLevel (g, rightBar, rightDb, zeroDb);
}

void VolumeSliderMacroPage::mouseEnter (const juce::MouseEvent&)
{
    editor.getMainWindow().showHelpTip (helpText);
}

void VolumeSliderMacroPage::mouseExit (const juce::MouseEvent&)
{
    // The handle's exits arrive here too. The tip stays while a dragging, touch or pen source is
    // still over the slider or its handle.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (auto* under = source.getComponentUnderMouse())
            if ((under == this || under == &handle) && (source.isDragging() || source.isTouch() || source.isPen()))
                return;

    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}

void VolumeSliderMacroPage::mouseDown (const juce::MouseEvent& e)
{
    // Events from the handle carry its coordinates, and the handle moves during a drag. Converting
    // them gives a steady frame: x 10 on a handle at 93 becomes 103.
    juce::Slider::mouseDown (e.getEventRelativeTo (this));
}

void VolumeSliderMacroPage::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDrag (e.getEventRelativeTo (this));
}
