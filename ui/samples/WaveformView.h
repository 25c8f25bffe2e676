#pragma once

#include "PlayPositionOverlay.h"
#include "engine/processor/MessageBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The loaded sample's waveform: every channel of the visible time range, the part
    between the start and end markers in the region colour and the rest in the outline
    colour. A vertical drag zooms around the press position, a horizontal drag or a
    horizontal wheel scrolls (momentum events are damped). Every range change is sent
    as message 18 (start, end, zoom, total length; direct delivery) and stored in
    SampleManager::waveformRange so that a rebuilt editor opens at the same place.

    All times are seconds. The owner (the sample editor) writes the range members and
    fills the thumbnail when a sample is set; setSampleAudio does both for it.

    Message thread only. The play-position child reads the sampler's published play
    position without locks.
*/
class WaveformView : public juce::Component, public juce::ChangeListener, public orv::MessageBroadcaster
{
public:
    explicit WaveformView (RumblixAudioProcessorEditor& editor);
    ~WaveformView() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Draws one channel of the visible range into the area in at most three strips:
        before the start marker (outline colour), between the markers (regionColour),
        after the end marker (outline colour). */
    void drawRegions (juce::Graphics& g, int channel, juce::Rectangle<int> area, float alpha);

    /** Sends message 18 to the direct listeners and stores the range in the sample
        manager. */
    void sendViewRange();

    /** What the owner does when the sampler has a sample: the length and the range
        (the stored one when it is set, else the whole sample), message 18, the
        thumbnail filled with the first numFrames frames of the audio, a repaint. */
    void setSampleAudio (const juce::AudioBuffer<float>& audio, int numFrames, double sampleRate);

    RumblixAudioProcessorEditor& editor;
    /** The thumbnail's reader factory; the view only adds blocks of loaded audio. */
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 20 };
    juce::AudioThumbnail thumbnail;
    PlayPositionOverlay playPositionOverlay;
    juce::Colour regionColour;

    bool interactionBlocked = false;
    bool pressed = false;
    int pointerX = 0;

    float totalLength = 1.0f;
    float visibleLength = 0.0f;
    float visibleStart = 0.0f;
    float visibleEnd = 0.0f;
    float zoom = 1.0f;

    juce::RangedAudioParameter* startParameter = nullptr;
    juce::RangedAudioParameter* endParameter = nullptr;
    float startMarkerTime = 0.0f;
    float endMarkerTime = 0.0f;

    juce::Point<float> lastDragOffset;
    float wheelInertia = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
};
