#pragma once

#include "DryWetParamControlBase.h"
#include "ui/foundation/FadingCompContainer.h"

class RumblixAudioProcessorEditor;

/** The pair of return-amount boxes of one module: the synth channel
    (moduleId + "-drywetCh0") and the sampler channel (moduleId + "-drywetCh1"),
    side by side 8 px apart, both fading with this container. The owner sets the help
    texts, the bounds, the initial fade and starts fades. Message thread only.
*/
class DryWetParamControls : public juce::Component, public FadingCompContainer
{
public:
    DryWetParamControls (RumblixAudioProcessorEditor& editor, juce::String moduleId);
    ~DryWetParamControls() override;

    void resized() override;

    RumblixAudioProcessorEditor& editor;
    DryWetParamControlBase synthControl;
    DryWetParamControlBase sampleControl;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetParamControls)
};
