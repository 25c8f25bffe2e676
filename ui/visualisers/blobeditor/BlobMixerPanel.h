#pragma once

#include "BlobControlLayout.h"
#include "BlobMixerIconButton.h"
#include "BlobPresetBar.h"

#include <functional>

class RumblixAudioProcessorEditor;

/** The side panel in which the macro page's blob is edited: the preset bar, a title row
    ("Blob Mixer", a die that rolls a random blob, a triangle that opens or closes every
    section) and a scrolling view of the control layout. The blob view creates, binds,
    places, shows and hides it. Sizes in pixels; message thread only.
*/
class BlobMixerPanel : public juce::Component
{
public:
    BlobMixerPanel (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree);
    ~BlobMixerPanel() override;

    /** Sets new values for the look of the blob, each inside its control's range, and
        shows the bar's "Random Blob". */
    void rollRandomBlob();
    /** Collapses every section when all are open, else opens them all. */
    void toggleAllSections();
    bool areAllSectionsExpanded() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The random source of the next roll; tests seed it. */
    std::function<juce::Random()> makeRandom = [] { return juce::Random(); };

    BlobPresetBar presetBar;
    BlobMixer::IconButton randomButton;
    BlobControlLayout controlLayout;
    juce::Viewport viewport;

    juce::Rectangle<int> titleArea, toggleArea;
    juce::Rectangle<int> getBackgroundArea() const noexcept { return backgroundArea; }

private:
    void layoutChanged();

    RumblixAudioProcessorEditor& editor;
    juce::ValueTree tree;
    juce::Rectangle<int> backgroundArea;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobMixerPanel)
};
