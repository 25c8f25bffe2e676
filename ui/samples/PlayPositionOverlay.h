#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;
class WaveformView;

/** The play head over the waveform view: a white line at the first voice's sampler
    position while any voice sounds, at the sample's start otherwise. Its timer polls
    the position every 12 ms (the view starts and stops it) and repaints only when the
    position changed.

    Message thread; the position, the held flags and the envelope stages are values
    the audio thread publishes atomically.
*/
class PlayPositionOverlay : public juce::Component, public juce::Timer
{
public:
    PlayPositionOverlay (RumblixAudioProcessorEditor& editor, WaveformView& owner);
    ~PlayPositionOverlay() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** Whether a voice holds a note or has envelope 1, 2 or 3 away from idle. */
    bool anyVoiceSounds() const;

    /** The x of the play head for a position 0..1 of the sample, in this overlay's
        coordinates. */
    float headX (float position) const;

    RumblixAudioProcessorEditor& editor;
    WaveformView& owner;
    float lastPosition = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayPositionOverlay)
};
