#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The alert windows of the pack export and import: an information alert with one
    "OK" button, shown asynchronously, and the support address every failure message
    ends with. The shower can be replaced (tests record the alerts instead).

    Message thread.
*/
class PackAlerts
{
public:
    using Shower = std::function<void (const juce::String& title, const juce::String& message)>;

    static constexpr const char* supportAddress = "support@rumblix.invalid";
    static constexpr const char* failureTitle = "Oops!";

    /** The failure text: the message followed by "Try again or contact " and the address. */
    static juce::String failureMessage (const juce::String& message);

    /** Shows an information alert window. */
    static void showAlertWindow (const juce::String& title, const juce::String& message);
};
