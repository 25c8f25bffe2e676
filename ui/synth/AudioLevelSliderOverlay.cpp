/*
 * Polls a level callback on a timer and fills a rounded bar to match: becoming visible starts the
 * timer, each poll picks the next interval, and being hidden stops it.
 */
#include "AudioLevelSliderOverlay.h"

#include <cmath>

AudioLevelSliderOverlay::AudioLevelSliderOverlay()
{
    setInterceptsMouseClicks (false, false);
}

AudioLevelSliderOverlay::~AudioLevelSliderOverlay()
{
    stopTimer();
}

void AudioLevelSliderOverlay::setColour (juce::Colour newColour)
{
    if (newColour != colour)
    {
        colour = newColour;
        repaint();
    }
}

void AudioLevelSliderOverlay::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto w = std::trunc ((float) getWidth() * shownLevel);
    if (w <= 0.0f || h <= 0.0f)
        return;
    g.setColour (colour);
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, h * 0.5f);
}

void AudioLevelSliderOverlay::timerCallback()
{
    const float level = getLevel != nullptr ? juce::jlimit (0.0f, 1.0f, getLevel()) : 0.0f;
    // Compared with the level last drawn, not the last reading, so a slow drift adds up: steps of
    // 0.001 reach the screen by the third poll.
    const bool changed = std::abs (level - shownLevel) > 0.002f;
    if (changed)
    {
        shownLevel = level;
        repaint();
    }
    if (const int ms = pace.next (changed); ms != getTimerInterval())
        startTimer (ms);
}

// The meter polls only while it can be seen.
void AudioLevelSliderOverlay::updateTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (pace.next (true));
    }
    else
    {
        stopTimer();
    }
}
