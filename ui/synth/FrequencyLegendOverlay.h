#pragma once

#include "FrequencyPopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The transparent layer over the spectrum that explains its frequency axis: divider
    lines between the bass regions, the region names along the top ("Sub", "Main Bass",
    "Harmonics"), a frequency scale along the bottom, a help text for the region under
    the pointer and, when showHoverReadout is on, a cursor line and a FrequencyPopup
    with the frequency, note and cents under the pointer. The axis comes from the two
    mapping functions (hertz to a 0..1 proportion of the width and back); the default
    spans 20 Hz to 20480 Hz over ten octaves.

    The owner sets the public members and repaints. Pixels and hertz; message thread only.
*/
class FrequencyLegendOverlay : public juce::Component
{
public:
    explicit FrequencyLegendOverlay (RumblixAudioProcessorEditor& editor);
    ~FrequencyLegendOverlay() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The help text for a frequency under the pointer (fixed region edges 30, 65 and 260 Hz). */
    static const char* helpTextFor (float hz);

    /** The mappings, falling back to the defaults when an owner left one empty. */
    float toPosition (float hz) const;
    float toFrequency (float proportion) const;

    FrequencyPopup& getPopup() noexcept { return *popup; }
    float getHoverX() const noexcept { return hoverX; }

    /** 1: a separate "Hz" label opens the scale; 2: the first label carries " Hz"; else no unit. */
    int unitStyle = 1;
    bool showBandNames = true;
    bool showHoverReadout = false;
    std::vector<int> labelFrequencies { 65, 260, 1000, 10000 };
    std::vector<int> dividerFrequencies;
    std::function<float (float)> frequencyToPosition;
    std::function<float (float)> positionToFrequency;
    juce::Colour lineColour;

private:
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<FrequencyPopup> popup;
    float hoverX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyLegendOverlay)
};
