#pragma once

#include "ControlHandle.h"
#include "EnvelopeNoteFeedback.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string_view>

class ADSRParamAttachment;
class WidgetHost;

/** The graphical editor of one envelope: the attack, decay, sustain and release shape
    of its four host parameters drawn as one curve over four equal segments (attack
    time, decay time, a fixed sustain plateau, release time) inside a 12-pixel margin,
    with a draggable point for each (1 attack, 2 decay, 3 sustain, 4 release; 0 none).
    While a note sounds, a dot runs along the curve at the envelope's live stage and
    level, polled every 25 ms only while the control is showing. Pointer entry into an
    owner's highlight component k lights handle k. A missing parameter leaves the
    control disabled and empty.

    Pixels; values normalised 0..1; message thread only.
*/
class ADSRParamControl : public juce::Component, private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void adsrValueChanged (ADSRParamControl*, int point) = 0;
        virtual void adsrDragStarted (ADSRParamControl*, int point) = 0;
        virtual void adsrDragEnded (ADSRParamControl*, int point) = 0;
        virtual void adsrHoverStarted (ADSRParamControl*, int point) = 0;
        virtual void adsrHoverEnded (ADSRParamControl*, int point) = 0;
    };

    /** The parameter IDs in the order attack, decay, sustain, release; the live-value
        identifiers of the envelope's stage and level ("...-stageOut", "...-levelOut");
        up to four components (may be null) that highlight the matching handle. */
    ADSRParamControl (WidgetHost& editor, const std::array<juce::String, 4>& parameterIDs,
                      juce::String stageValueID, juce::String levelValueID, juce::Colour colour,
                      std::array<juce::Component*, 4> highlightSources = {});
    ~ADSRParamControl() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Recomputes the point positions and the curve from the values and the size, and
        places the handles on them. */
    void updateLayout();
    /** Centres each 24 x 24 handle on its point and repaints. */
    void updateHandlePositions();
    /** One poll of the envelope's stage and level: places or hides the dot. */
    void updateNoteFeedback();
    /** True while the stage and level poll runs (only while the control is showing). */
    bool isPolling() const noexcept { return isTimerRunning(); }

    ControlHandle& getHandle (int point) noexcept { return handles[(size_t) juce::jlimit (1, 4, point) - 1]; }
    EnvelopeNoteFeedback& getNoteFeedback() noexcept { return *noteFeedback; }
    juce::RangedAudioParameter* getParameter (int point) const noexcept { return parameters[(size_t) juce::jlimit (1, 4, point) - 1]; }
    bool hasAttachment() const noexcept { return attachment != nullptr; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getHoverIndex() const noexcept { return hoverIndex; }
    /** The level (0..1) of the attack, decay and release curves at t in 0..1. */
    static float attackLevel (float t, float curve) noexcept;
    static float decayLevel (float t, float curve, float sustain) noexcept;
    static float releaseLevel (float t, float curve, float sustain) noexcept;

    std::string_view helpText;
    std::array<juce::NormalisableRange<double>, 4> ranges;
    std::array<float, 4> values {};
    float attackX = 0, decayX = 0, sustainY = 0, releaseStartX = 0, releaseEndX = 0;
    float segmentWidth = 0;
    int graphTop = 12, graphLeft = 12, graphHeight = 0;
    float curve = 0.5f;
    bool fillBelow = true;
    juce::Colour colour;
    float lineAlpha = 1.0f;

private:
    class ShowingWatcher;

    void timerCallback() override;
    void computePoints();
    void updatePolling();
    int handleIndexOf (const juce::Component* c) const noexcept;
    int highlightIndexOf (const juce::Component* c) const noexcept;
    juce::Path makeCurvePath() const;

    juce::ListenerList<Listener> listeners;
    int dragIndex = 0;
    int hoverIndex = 0;
    std::unique_ptr<EnvelopeNoteFeedback> noteFeedback;
    std::array<ControlHandle, 4> handles;
    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::unique_ptr<ADSRParamAttachment> attachment;
    juce::String stageValueID, levelValueID;
    std::array<juce::Component*, 4> highlightSources {};
    WidgetHost& editor;
    std::unique_ptr<ShowingWatcher> showingWatcher;
    juce::Path curvePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRParamControl)
};
