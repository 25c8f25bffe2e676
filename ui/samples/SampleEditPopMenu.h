#pragma once

#include "ui/foundation/CustomPopItem.h"
#include "ui/foundation/FilterComboBoxLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

/** The play-direction row of the sample edit menu; remembers whether reverse was on
    when the menu was refreshed. */
class SampleEditPopItem : public CustomPopItem
{
public:
    using CustomPopItem::CustomPopItem;
    juce::String getExtraText() const override { return {}; }

    bool reverseWasOn = false;
};

/** The popup menu over the waveform (section "Edit:"): switch the sampler's play
    direction, open the sample metadata dialog, show the sample file in the file
    manager. The marker overlay makes it once, calls update before each showing and
    shows it asynchronously; every row acts through its own action (id -1).

    Message thread only; the loaded sample's descriptor is copied under the sampler's
    sample lock.
*/
class SampleEditPopMenu : public juce::PopupMenu
{
public:
    SampleEditPopMenu (juce::String reverseParameterID, RumblixAudioProcessorEditor& editor);
    virtual ~SampleEditPopMenu();

    /** Rebuilds the rows from the reverse parameter's current value. */
    void update();

    /** The file of the sample loaded on the first voice's sampler: its original path
        when set, else its place in "Samples"; an empty File when neither names an
        existing file. */
    juce::File getLoadedSampleFile() const;

    juce::String reverseParameterID;
    RumblixAudioProcessorEditor& editor;
    FilterComboBoxLNF lookAndFeel;

    /** Shows a file in the desktop's file manager; tests replace it. */
    std::function<void (const juce::File&)> revealFile = [] (const juce::File& f) { f.revealToUser(); };

private:
    void setPlayDirection (bool reverseWasOn);
    void openMetadataDialog();
    void revealLoadedSample();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditPopMenu)
};
