#pragma once

#include "SamplerTimeHandle.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/Drawable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;
class WaveformView;

/** The sampler's markers over the waveform view: start and end handles on the top
    row, loop start and loop end on a second row (only while looping is on), the
    played region, the fade-in and fade-out shape and the loop region with its
    cross-fade ramps. A handle or the bar between two handles drags its markers
    (snapping to the sample's zero crossings unless Shift is held); the markers keep
    start <= loop start <= loop end <= end. Dragged past an edge of a zoomed view, a
    50 ms timer scrolls the view and moves the marker with it.

    Markers are normalised parameter values (fractions of the whole sample); the view
    range arrives as message 18 (seconds). Message thread only: the loop-on listener
    hands changes from other threads over to the message thread.
*/
class SampleEditorOverlay : public juce::Component, public orv::MessageListener, private juce::Timer
{
public:
    enum MarkerHit
    {
        none = 0,
        start = 1,
        end = 2,
        startEndBar = 3,
        loopStart = 4,
        loopEnd = 5,
        loopBar = 6
    };

    /** A parameter attachment that knows the markers it may not pass. */
    class MarkerAttachment : public juce::ParameterAttachment
    {
    public:
        MarkerAttachment (juce::RangedAudioParameter& p, std::function<void (float)> callback)
            : juce::ParameterAttachment (p, std::move (callback)), parameter (&p)
        {
        }

        /** The normalised value limited by the neighbours' current values. */
        float limit (float value) const;

        juce::RangedAudioParameter* parameter = nullptr;
        juce::RangedAudioParameter* lowerNeighbour = nullptr;
        juce::RangedAudioParameter* upperNeighbour = nullptr;
    };

    /** Calls back on every value change of the loop-on parameter (value != 0), on the
        message thread: a change from another thread is forwarded asynchronously. */
    class LoopOnListener : public juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
    {
    public:
        explicit LoopOnListener (std::function<void (bool)> callbackToUse) : callback (std::move (callbackToUse)) {}
        ~LoopOnListener() override { cancelPendingUpdate(); }

        void parameterValueChanged (int, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        std::function<void (bool)> callback;

    private:
        void handleAsyncUpdate() override;
        std::atomic<bool> pendingValue { false };
    };

    SampleEditorOverlay (RumblixAudioProcessorEditor& editor, juce::String startId, juce::String endId, juce::String attackId,
                         juce::String decayId, juce::String loopOnId, juce::String loopStartId, juce::String loopEndId,
                         juce::String crossFadeId, juce::String reverseId, WaveformView* view);
    ~SampleEditorOverlay() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const orv::Message& message) override;

    /** Recomputes the pixel positions of the markers and places the handles. */
    void updateLayout();
    /** The marker under the event (handles first, loop row first while looping). */
    MarkerHit findMarkerAt (const juce::MouseEvent& e) const;

    /** The zero crossing of the sampler's sample nearest to d (0..1), with its
        direction in direction (0 falling, 1 rising). */
    float snapToZeroCrossing (float d, int& direction) const;

    /** The loaded sample's length in seconds (0 without a sample). */
    double sampleLengthSeconds() const;

    /** Runs the auto-scroll step the timer runs every 50 ms. */
    void autoScrollStep() { timerCallback(); }
    bool isAutoScrolling() const { return isTimerRunning(); }

    bool isLoopOn() const { return loopOnParameter->getValue() != 0.0f; }

    RumblixAudioProcessorEditor& editor;
    WaveformView* view = nullptr;

    juce::RangedAudioParameter* startParameter = nullptr;
    juce::RangedAudioParameter* endParameter = nullptr;
    juce::RangedAudioParameter* loopStartParameter = nullptr;
    juce::RangedAudioParameter* loopEndParameter = nullptr;
    juce::RangedAudioParameter* attackParameter = nullptr;
    juce::RangedAudioParameter* decayParameter = nullptr;
    juce::RangedAudioParameter* loopOnParameter = nullptr;
    juce::RangedAudioParameter* crossFadeParameter = nullptr;
    juce::RangedAudioParameter* reverseParameter = nullptr;

    std::unique_ptr<MarkerAttachment> startAttachment, endAttachment, loopStartAttachment, loopEndAttachment, attackAttachment, decayAttachment;
    std::unique_ptr<juce::ParameterAttachment> loopOnAttachment, crossFadeAttachment;
    std::unique_ptr<LoopOnListener> loopOnListener;
    juce::NormalisableRange<double> startRange, endRange, loopStartRange, loopEndRange, attackRange, decayRange, crossFadeRange;

    float startPos = 0.0f, endPos = 1.0f, loopStartPos = 0.0f, loopEndPos = 1.0f;
    float attackPos = 0.0f, decayPos = 1.0f, crossFadeFraction = 0.0f;
    int loopStartDirection = 0, loopEndDirection = 0;
    float visibleStart = 0.0f, visibleEnd = 0.0f, zoom = 1.0f, totalLength = 0.0f;
    bool snapEnabled = true;
    float snappedValue = 0.0f;
    MarkerHit pickedMarker = none, hoveredMarker = none;
    float valuesAtPress[4] {}; // start, end, loop start, loop end
    float pressX = 0.0f, lastDragX = 0.0f;

    SamplerTimeHandle startHandle, endHandle, loopStartHandle, loopEndHandle;
    juce::Label stereoLabel;
    std::unique_ptr<orv::Drawable> zeroCrossMatchIcon, zeroCrossMismatchIcon;
    bool attackHovered = false, decayHovered = false, crossFadeHovered = false, isStereo = false;

    /** Opens the sample edit menu at a popup click (set by the sample editor). */
    std::function<void (const juce::MouseEvent&)> onEditMenu;

    // Layout cache.
    float fullWidth = 0.0f, scrollOffset = 0.0f;
    float startX = 0.0f, endX = 0.0f, attackX = 0.0f, decayX = 0.0f, loopStartX = 0.0f, loopEndX = 0.0f;
    float loopWidth = 0.0f, crossFadeWidth = 0.0f;
    juce::Rectangle<int> waveArea, startEndBarArea, loopBarArea;

private:
    void timerCallback() override;
    void recomputeFades();
    void recomputeCrossFade();
    float xOf (float fraction) const { return fraction * fullWidth - scrollOffset; }
    static void write (juce::RangedAudioParameter* p, float normalised) { p->setValueNotifyingHost (normalised); }
    void writeLimited (MarkerAttachment& a, float normalised) { write (a.parameter, a.limit (normalised)); }
    void beginGestures (bool begin);
    juce::MouseCursor magnifierCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditorOverlay)
};
