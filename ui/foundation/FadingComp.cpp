/*
 * Stores the clamped amount before notifying, so fadeChanged reads the new value.
 */
#include "FadingComp.h"

#include <juce_core/juce_core.h>

void FadingComp::setFadeAmount (float amount)
{
    fadeAmount = juce::jlimit (0.0f, 1.0f, amount);
    fadeChanged();
}
