/*
 * Moves a shared fade amount on timer ticks and passes it to the registered widgets. startFade
 * picks the direction, timerCallback steps the amount and stops at an end, and pushAmount hands it
 * out.
 */
#include "FadingCompContainer.h"

namespace
{
// Counted in tenths so that ten steps land exactly on 0 or 1 whatever the start.
constexpr double step = 0.1;
// Absorbs the float rounding of repeated tenths; a tiny remainder would otherwise cost an eleventh
// tick.
constexpr double snap = 1.0e-6;
} // namespace

FadingCompContainer::~FadingCompContainer()
{
    stopTimer();
}

void FadingCompContainer::setFadeNow (float amount, int direction)
{
    fadeAmount = juce::jlimit (0.0f, 1.0f, amount);
    fadeDirection = direction;
    pushAmount();
}

void FadingCompContainer::startFade (int direction)
{
    stopTimer();
    fadeDirection = direction;
    startTimer (tickMs);
}

void FadingCompContainer::timerCallback()
{
    const float before = fadeAmount;
    if (fadeDirection == 1)
    {
        const double next = static_cast<double> (fadeAmount) - step;
        if (next <= snap)
        {
            fadeAmount = 0.0f;
            stopTimer();
        }
        else
            fadeAmount = static_cast<float> (next);
    }
    else if (fadeDirection == 0)
    {
        const double next = static_cast<double> (fadeAmount) + step;
        if (next >= 1.0 - snap)
        {
            fadeAmount = 1.0f;
            stopTimer();
        }
        else
            fadeAmount = static_cast<float> (next);
    }

    // A fade started at its own end stops on the first tick without pushing anything.
    if (before != fadeAmount)
        pushAmount();
}

void FadingCompContainer::pushAmount()
{
    // The hook runs first: it sees the new fadeAmount while the widgets still hold the old one.
    fadeUpdated();
    for (auto* comp : fadingComps)
        if (comp != nullptr)
            comp->setFadeAmount (fadeAmount);
}
