#pragma once

#include "engine/processor/MessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class LoadSampleDialog;
class MissingSampleDialog;
class RumblixAudioProcessorEditor;
class SampleEditor;

namespace orv
{
class LabelParameterAttachment;
}

/** The Sample tab of the Sound panel: the title "Sound" in the sampler colour, which
    a value label of the sampler's start, end and loop points replaces for 2 s after a
    change made with a mouse button held over the tab, and exactly one of the sample
    editor, the missing-sample dialog and the empty state with the sample selector.

    Message thread. The synth, preset and sample managers may send their sample
    messages from other threads (their pools); handleMessage then moves the view
    update to the message thread.
*/
class SampleTab : public juce::Component,
                  public orv::MessageListener,
                  public juce::Timer,
                  public juce::FileDragAndDropTarget
{
public:
    explicit SampleTab (RumblixAudioProcessorEditor& editor);
    ~SampleTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Messages 1, 4, 8, 9, 17 and 27 update the view; the rest are ignored. Any thread. */
    void handleMessage (const orv::Message& message) override;

    /** Reads the sample state and shows exactly one of the three views. */
    void updateSampleView();

    /** True when a path ends in .wav, .aiff or .aif (any case), or is a folder holding
        a file directly. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    /** One folder holding files: imported under a tag made from its name. Otherwise
        the files are imported, or, while a sample is missing, the first relinks it.
        Files the import refuses are named in the refused-files note until the next drop
        (their reasons go to standard error); so is a file dropped to relink a sample
        that is not in the library, which no file can relink. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Shows value label index (0..3) in place of the title while a mouse button is held
        over the tab, for 2000 ms after the last change. */
    void showValueLabel (int index);

    bool isSampleLoaded() const noexcept { return sampleLoaded; }
    bool isSampleMissing() const noexcept { return sampleMissing; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    /** "Not imported: " and the names of the files the last drop refused, in the title
        row between the title and the Sound card's tab bar; hidden when none, and while a
        value stands in the title's place. */
    juce::Label& getRefusedNote() noexcept { return refusedNote; }
    juce::Label& getValueLabel (int index) noexcept { return valueLabels[(size_t) index].label; }
    SampleEditor& getSampleEditor() noexcept { return *sampleEditor; }
    LoadSampleDialog& getLoadDialog() noexcept { return *loadDialog; }
    MissingSampleDialog& getMissingDialog() noexcept { return *missingDialog; }

    /** Brings the title back after the value labels' 2000 ms. */
    void timerCallback() override;

    static constexpr int valueLabelMs = 2000;

private:
    struct ValueLabel
    {
        juce::Label label;
        // After the label: the attachment detaches from it when destroyed.
        std::unique_ptr<orv::LabelParameterAttachment> attachment;
    };

    void clearRefusedNote();
    void refuseRelink (const juce::String& path);
    /** The name the sound's "Sample" entry gives its sample (empty without one). */
    juce::String getNameInPreset() const;

    RumblixAudioProcessorEditor* editor;
    bool sampleLoaded = false;
    bool sampleMissing = false;
    juce::Label titleLabel;
    std::array<ValueLabel, 4> valueLabels;
    juce::Rectangle<int> labelArea { 16, 12, 218, 24 };
    std::unique_ptr<SampleEditor> sampleEditor;
    std::unique_ptr<LoadSampleDialog> loadDialog;
    std::unique_ptr<MissingSampleDialog> missingDialog;
    juce::Label refusedNote; // above the views

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleTab)
};
