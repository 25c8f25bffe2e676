#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;
class SampleComboBox;

namespace orv
{
class Drawable;
}

/** The Sample tab's empty state: the sample icon, "Let's load a sample!", a drop hint
    and the sample selector, as a 133 px block centred vertically. Fills no background
    (the tab's card shows through). Each time it is shown the selector's menu is
    brought up to date and reads "Choose a Sample".

    Message thread only.
*/
class LoadSampleDialog : public juce::Component
{
public:
    LoadSampleDialog (RumblixAudioProcessorEditor&);
    ~LoadSampleDialog() override;

    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SampleComboBox& getSampleSelector() noexcept { return *sampleSelector; }

    static constexpr int blockHeight = 133;
    static constexpr int selectorWidth = 240;
    static constexpr int selectorHeight = 24;

private:
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<SampleComboBox> sampleSelector;
    std::unique_ptr<orv::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSampleDialog)
};
