#pragma once

#include "ui/foundation/FadingComp.h"

#include <juce_events/juce_events.h>

#include <vector>

/** A fade amount from 0 (fully shown) to 1 (faded) pushed to every FadingComp
    registered with it. A running fade moves the amount by a tenth per 16 ms tick
    (ten ticks for a full fade) and stops at either end; a new start continues from
    the current amount, so a reversal mid-fade is smooth.
    fadeDirection: 1 towards 0 (fading in), 0 towards 1 (fading out), anything else
    holds. The container does not own its widgets. Message thread only.
*/
class FadingCompContainer : public juce::Timer
{
public:
    static constexpr int tickMs = 16;

    FadingCompContainer() = default;
    ~FadingCompContainer() override;

    /** Writes the amount and direction at once and pushes the amount to every widget;
        no timer runs. */
    void setFadeNow (float amount, int direction);
    /** Stops the timer, sets the direction and restarts the 16 ms ticks. */
    void startFade (int direction);

    void timerCallback() override;
    /** Called after each change of the amount made by the timer (and by setFadeNow). */
    virtual void fadeUpdated() {}

    std::vector<FadingComp*> fadingComps;
    float fadeAmount = 0.0f;
    int fadeDirection = 2;

private:
    void pushAmount();
};
