#pragma once

#include "ParamInfoProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orv
{
/** A host parameter that selects one of a list of texts; modules read its index.
    Never automatable and never a modulation destination ("NA").

    Read from any thread without a lock; built on the message thread.
*/
class ChoiceParam : public juce::AudioParameterChoice,
                    public ParamInfoProvider
{
public:
    using IndexToText = std::function<juce::String (int, int)>;
    using TextToIndex = std::function<int (const juce::String&)>;

    /** Empty text functions keep JUCE's: the choice text, and the index of an equal text. */
    ChoiceParam (const juce::String& parameterID,
                 const juce::String& name,
                 const juce::StringArray& choices,
                 int versionHint,
                 int defaultIndex,
                 const juce::String& label,
                 IndexToText indexToText = {},
                 TextToIndex textToIndex = {});

    ~ChoiceParam() override;

    bool isAutomatable() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceParam)
};
} // namespace orv
