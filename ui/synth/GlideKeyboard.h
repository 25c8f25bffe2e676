#pragma once

#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/KeyFollowMidiReceiver.h"
#include "ui/synth/GlideKeyComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The glide tab's three-octave keyboard (36 keys, notes 24 to 59): when the played
    note changes, a dot travels from the last played key to the new one over the
    glide time (seconds, or a bar division at the key-follow module's tempo) and
    leaves a trail of dots, 11.5 px apart, that shrink and fade over at least 0.5 s.
    Notes outside the keys show nothing.

    Pixels and seconds; message thread only (notes come from the editor's key-follow
    receiver, the parameters through attachments, time from the animation timer,
    which runs only while a glide or its trail is moving).
*/
class GlideKeyboard : public juce::Component, public KeyFollowMidiReceiver::Listener, public guihelpers::AnimationTimer
{
public:
    static constexpr int numKeys = 36;
    static constexpr int lowestNote = 24;
    static constexpr float trailSpacing = 11.5f;

    struct AnimationState
    {
        float progress = 0.0f;
        float duration = 0.0f;
        /** Moves progress on by dt seconds; a duration of 0 or less lands at 1. */
        void advance (float dt);
    };

    struct TrailDot
    {
        bool started = false;
        AnimationState state;
        juce::Rectangle<float> bounds;
    };

    explicit GlideKeyboard (RumblixAudioProcessorEditor& editor);
    ~GlideKeyboard() override;

    void keyFollowNoteChanged (int previousNote, int newNote) override { noteChanged (previousNote, newNote); }
    /** Starts a glide from the last played note to newNote (-1: none). */
    void noteChanged (int previousNote, int newNote);
    void animationUpdate (double elapsedSeconds) override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** The glide time the next note would get, in seconds. */
    float computeGlideSeconds();
    /** The 8 x 8 dot of key index 0..35, in keyboard coordinates. */
    juce::Rectangle<float> dotForKey (int keyIndex) const;
    /** The moving dot now (between fromDot and toDot at the glide's progress). */
    juce::Rectangle<float> currentDot() const;

    const std::vector<TrailDot>& getTrail() const noexcept { return trail; }
    const AnimationState& getGlideMotion() const noexcept { return glideMotion; }
    float getTrailSeconds() const noexcept { return trailSeconds; }
    int getLastNote() const noexcept { return lastNote; }
    GlideKeyComponent& getKey (int index) noexcept { return *keys[(size_t) index]; }

    juce::Rectangle<float> fromDot, toDot;

private:
    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* syncParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> syncAttachment;
    bool syncOn = false;
    juce::RangedAudioParameter* secondsParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> secondsAttachment;
    float glideSeconds = 0.0f;
    juce::RangedAudioParameter* divisionParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> divisionAttachment;
    int divisionIndex = 0;
    std::vector<std::unique_ptr<GlideKeyComponent>> keys;
    AnimationState glideMotion;
    std::vector<TrailDot> trail;
    float trailSeconds = 0.5f;
    int lastNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlideKeyboard)
};
