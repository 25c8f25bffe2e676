/*
 * Appends the support line to a failure text, adding no separator.
 */
#include "PackMessages.h"

juce::String PackMessages::failureMessage (const juce::String& message)
{
    return message + "Try again or contact " + supportAddress;
}
