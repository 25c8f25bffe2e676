/*
 * Builds the failure text and shows alerts without waiting; failureMessage adds no separator, so
 * messages need a trailing space.
 */
#include "PackAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::String PackAlerts::failureMessage (const juce::String& message)
{
    return message + "Try again or contact " + supportAddress;
}

void PackAlerts::showAlertWindow (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}
