#pragma once

#include "ui/foundation/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The small readout over the spectrum (70 x 36 px): the frequency under the pointer
    ("100.0 Hz", "1.0 kHz"), the nearest note ("G1") and its deviation in cents
    ("+34c"). Lives in the main window, never takes the pointer and never hides by
    itself; the legend shows and hides it.

    Message thread only.
*/
class FrequencyPopup : public PopupComponentBetter
{
public:
    explicit FrequencyPopup (RumblixAudioProcessorEditor& editor);
    ~FrequencyPopup() override;

    void paint (juce::Graphics& g) override;

    /** "100.0" for 1 to below 1000 Hz, "1.0" (kHz) up to 22050 Hz, else empty. */
    static juce::String valueText (float hz);
    /** "Hz", "kHz" or empty, as valueText. */
    static juce::String unitText (float hz);
    /** The sharp name and octave of the nearest note ("A3" at 440 Hz); empty below note 0. */
    static juce::String noteText (float hz);
    /** The deviation from that note in whole cents, toward zero ("+31c", "0c", "-13c");
        empty where noteText is. */
    static juce::String centsText (float hz);

    /** Hertz. */
    float frequency = 0.0f;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyPopup)
};
