#pragma once

#include "TectraKeyComponent.h"
#include "ui/foundation/KeyFollowMidiReceiver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The small keyboard under the sub-oscillator's display: one octave for the sub
    range (keys 0..11, left of splitX) and two for the main range (keys 12..35, MIDI
    notes 36..59), labelled "C0", "C1" and "C2". A played note from 24 to 59 lights
    its pitch class in the sub octave and, from 36 up, its own key in the main
    octaves; other notes light nothing.

    Message thread only: the editor's note receiver calls it there.
*/
class TectraKeyboard : public juce::Component, private KeyFollowMidiReceiver::Listener
{
public:
    explicit TectraKeyboard (RumblixAudioProcessorEditor& editor);
    ~TectraKeyboard() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The receiver's callback (also callable directly): lights the keys of newNote. */
    void keyFollowNoteChanged (int previousNote, int newNote) override;

    static constexpr int numKeys = 36;
    const TectraKeyComponent& getKey (int index) const { return *keys[(size_t) index]; }
    juce::Rectangle<float> getSubBlock() const noexcept { return subBlock; }
    juce::Rectangle<float> getMainBlock() const noexcept { return mainBlock; }

    /** The x (px) where the main range starts on the display above; the tab sets it. */
    int splitX = 104;

private:
    void layoutBlock (juce::Rectangle<float> block, int firstKey, int numBlockKeys);

    std::vector<std::unique_ptr<TectraKeyComponent>> keys;
    juce::Rectangle<float> subBlock, mainBlock;
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraKeyboard)
};
