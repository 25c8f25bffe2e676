#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

/** The bar at the top of the blob editor panel that names the blob being edited and
    shows its preview. For now it only keeps the source (0 unsaved, 1 file, 2 pack), the
    shown name and a preview taken through `requestSnapshot`; loading and saving blobs
    come later.

    Threads: message thread only; `requestSnapshot` calls back on the message thread.
*/
class BlobPresetBar : public juce::Component
{
public:
    BlobPresetBar (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree);
    ~BlobPresetBar() override;

    /** A pack's blob is shown: source 2, name and pack name `packName`. */
    void setPackBlob (const juce::String& packName);
    /** An unsaved blob is shown under `name`: source 0. */
    void setUnsavedBlob (const juce::String& name);
    /** Asks for a new preview when allowed and a snapshot function is set. */
    void refreshPreview (bool mayCapture);

    void paint (juce::Graphics& g) override;

    /** Called with a callback that receives the next frame of the blob; may be empty. */
    std::function<void (std::function<void (juce::Image)>)> requestSnapshot;

    int getSourceKind() const noexcept { return sourceKind; }
    const juce::String& getShownName() const noexcept { return shownName; }
    const juce::String& getPackName() const noexcept { return packName; }
    const juce::Image& getPreview() const noexcept { return preview; }

private:
    RumblixAudioProcessorEditor& editor;
    juce::ValueTree tree;
    int sourceKind = 0;
    juce::String shownName;
    juce::String packName;
    int generation = 0;
    juce::Image preview;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BlobPresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobPresetBar)
};
