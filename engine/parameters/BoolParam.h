#pragma once

#include "ParamInfoProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orv
{
/** An on/off host parameter with JUCE's own texts; modules read it as on at 0.5
    or more. Never automatable and never a modulation destination ("NA").

    Read from any thread without a lock; built on the message thread.
*/
class BoolParam : public juce::AudioParameterBool,
                  public ParamInfoProvider
{
public:
    BoolParam (const juce::String& parameterID, const juce::String& name, int versionHint, bool defaultValue);
    ~BoolParam() override;

    bool isAutomatable() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoolParam)
};
} // namespace orv
