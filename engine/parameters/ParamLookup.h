#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Finds the instrument's parameters by identifier, so that modules bind to the
    parameter tree without knowing who owns it (the processor's ParamManager).

    A lookup for binding on the message thread while the graph is built, not for
    the audio path; the parameters it returns are read from any thread.
*/
class ParamLookup
{
public:
    virtual ~ParamLookup() = default;

    /** The parameter with exactly this identifier, or null. */
    virtual juce::RangedAudioParameter* getParameter (const juce::String& identifier) const = 0;
};
