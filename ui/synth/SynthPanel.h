#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The synth page (page 0): the sound, tone, modulation, filter and mixer panels with
    the effects row. For now a plain page that the main window places, shows and hides.

    Message thread only.
*/
class SynthPanel : public juce::Component
{
public:
    explicit SynthPanel (RumblixAudioProcessorEditor& editor);
    ~SynthPanel() override;

    void paint (juce::Graphics& g) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthPanel)
};
