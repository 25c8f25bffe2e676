#pragma once

#include "RumblixAudioProcessor.h"

/** The processor's editor: a fixed-size window content (1176 x 808 at zoom 1). Message thread only. */
class RumblixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int baseWidth = 1176;
    static constexpr int baseHeight = 808;

    explicit RumblixAudioProcessorEditor (RumblixAudioProcessor& owner);
    ~RumblixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumblixAudioProcessorEditor)
};
