#pragma once

#include "BlobControlLayout.h"
#include "BlobPresetBar.h"

class RumblixAudioProcessorEditor;

/** The hidden side panel in which the blob of the macro page is edited: the preset bar
    on top and the control layout below. For now a plain opaque panel with its title;
    the blob view creates, places, shows and hides it.

    Threads: message thread only.
*/
class BlobMixerPanel : public juce::Component
{
public:
    BlobMixerPanel (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree);
    ~BlobMixerPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    BlobPresetBar presetBar;
    BlobControlLayout controlLayout;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobMixerPanel)
};
