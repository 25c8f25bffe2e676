#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** One assignment of a macro to a target parameter: the target's normalised
    sub-range driven by the macro, an invert flag and the soft-takeover state
    (following when locked; otherwise waiting until the macro passes the target,
    compared against the mapped value when pickup is on).

    Owned by its MacroAudioParameter, which changes the list on the message thread
    and reads it under its mapping lock. The fields are atomics so the editor may
    read them, and edit the range and invert flag, while the macro pushes.
*/
class MacroMapping
{
public:
    MacroMapping() = default;
    MacroMapping (const MacroMapping& other);
    MacroMapping& operator= (const MacroMapping& other);

    /** Normalised target value for a macro value x (inverted: 1 - x). */
    float getMappedValue (float macroValue) const noexcept;

    /** Side of t against d: 0 when t is above, 1 below, 2 equal. */
    static int sideCode (float t, float d) noexcept;

    juce::String macroID;
    juce::RangedAudioParameter* target = nullptr;
    std::atomic<float> rangeStart { 0.0f };
    std::atomic<float> rangeEnd { 1.0f };
    std::atomic<bool> locked { false };
    std::atomic<juce::int32> relation { 0 };
    std::atomic<bool> pickup { false };
    std::atomic<bool> inverse { false };
};
