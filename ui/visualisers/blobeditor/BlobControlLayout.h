#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The blob editor's sections of controls bound to the live "BLOB_CONFIG" tree. For now
    it only keeps the tree it is bound to; the controls come later.

    Threads: message thread only.
*/
class BlobControlLayout : public juce::Component
{
public:
    BlobControlLayout (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree);

    /** Binds every control to its property of `blobTree`. */
    void bindToTree (const juce::ValueTree& blobTree);

    const juce::ValueTree& getBoundTree() const noexcept { return boundTree; }

private:
    RumblixAudioProcessorEditor& editor;
    juce::ValueTree boundTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobControlLayout)
};
