#pragma once

#include "ui/foundation/PollPace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The live level drawn over a mixer strip's volume bar: a rounded bar as wide as the
    level's proportion (0..1) of the width, in the meter colour. It polls getLevel every
    25 ms while it is showing and repaints only when the level moved by more than
    0.002. Clicks pass through it.

    Message thread only.
*/
class AudioLevelSliderOverlay : public juce::Component, public juce::Timer
{
public:
    static constexpr int intervalMs = 25; // while the level moves (PollPace rests it)

    AudioLevelSliderOverlay();
    ~AudioLevelSliderOverlay() override;

    void paint (juce::Graphics& g) override;

    /** One poll, as the timer runs it. */
    void timerCallback() override;

    float getShownLevel() const noexcept { return shownLevel; }
    bool isPolling() const noexcept { return isTimerRunning(); }
    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }

    /** The level as a proportion 0..1 of the bar; called on the message thread. */
    std::function<float()> getLevel;

private:
    // Starts and stops the poll when this or any ancestor is shown or hidden.
    struct ShowingWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (AudioLevelSliderOverlay& o) : juce::ComponentMovementWatcher (&o), owner (o) {}
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { owner.updateTimer(); }
        void componentVisibilityChanged() override { owner.updateTimer(); }
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        AudioLevelSliderOverlay& owner;
    };

    void updateTimer();

    float shownLevel = 0.0f;
    juce::Colour colour;
    PollPace pace { intervalMs };
    ShowingWatcher watcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLevelSliderOverlay)
};
