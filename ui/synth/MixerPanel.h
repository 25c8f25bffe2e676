#pragma once

#include "ui/synth/InnerPanel.h"

#include <memory>

class MixerControl;
class RumblixAudioProcessorEditor;

/** The Mixer card of the synth page: the title "Mixer" and the three channel strips
    (Synth, Sample, Tectra) stacked 47 px high, overlapping by 7 px.

    Message thread only.
*/
class MixerPanel : public InnerPanel
{
public:
    explicit MixerPanel (RumblixAudioProcessorEditor& editor);
    ~MixerPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    MixerControl& getSynthStrip() noexcept { return *synthStrip; }
    MixerControl& getSampleStrip() noexcept { return *sampleStrip; }
    MixerControl& getTectraStrip() noexcept { return *tectraStrip; }

private:
    std::unique_ptr<MixerControl> synthStrip, sampleStrip, tectraStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPanel)
};
