#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the pack export and import report to the user: a title and a message, handed
    to a shower the editor supplies (tests record them instead). Failure messages end
    with the support address.

    Message thread.
*/
class PackMessages
{
public:
    using Shower = std::function<void (const juce::String& title, const juce::String& message)>;

    static constexpr const char* supportAddress = "support@rumblix.invalid";
    static constexpr const char* failureTitle = "Oops!";

    /** The failure text: the message followed by "Try again or contact " and the address. */
    static juce::String failureMessage (const juce::String& message);
};
