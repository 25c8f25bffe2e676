#pragma once

#include "ui/synth/InnerPanel.h"
#include "ui/synth/SampleTab.h"
#include "ui/synth/SynthTab.h"
#include "ui/synth/TectraTab.h"

#include <memory>

class PanelSwitcher;
class RumblixAudioProcessorEditor;

/** The Sound card of the synth page: the Synth, Sample and Tectra tabs under a tab
    bar. The title "Sound" takes the colour of the chosen tab and is hidden on the
    Sample tab (which shows its own); the chosen tab is remembered in the settings
    manager while the processor lives.

    Message thread only.
*/
class SoundPanel : public InnerPanel
{
public:
    explicit SoundPanel (RumblixAudioProcessorEditor& editor);
    ~SoundPanel() override;

    /** On the Synth tab the oscilloscope and the tab follow first. */
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    PanelSwitcher& getSwitcher() noexcept { return *switcher; }
    SynthTab& getSynthTab() noexcept { return synthTab; }
    SampleTab& getSampleTab() noexcept { return sampleTab; }
    TectraTab& getTectraTab() noexcept { return tectraTab; }
    bool isTitleShown() const noexcept { return showTitle; }
    juce::Colour getTitleColour() const noexcept { return titleColour; }

    static constexpr int radioGroupId = 1239;

private:
    void tabChanged (int index);

    std::unique_ptr<PanelSwitcher> switcher;
    SynthTab synthTab;
    SampleTab sampleTab;
    TectraTab tectraTab;
    bool showTitle = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundPanel)
};
