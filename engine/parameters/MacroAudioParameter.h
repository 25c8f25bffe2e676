#pragma once

#include "MacroMapping.h"
#include "ParamInfoProvider.h"
#include "XMLProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

/** A macro host parameter ("macroA", "macroB"), 0..1 on a 0.001 grid, that drives
    up to sixteen target parameters through MacroMapping records with soft
    takeover. Its mappings are mirrored in its "MACRO_MAPPINGS" tree.

    Threads:
    - setValue / valueChanged run on whichever thread moves the macro, the audio
      thread included (MIDI controller 1). That path allocates nothing, touches no
      ValueTree and only try-locks the mapping list: when the list is being edited
      the push is deferred and replayed on the message thread.
    - parameterValueChanged runs on the thread that moved a target; it also only
      try-locks (a hand move that meets a list edit is ignored).
    - addMapping, removeMapping, getMappings, updateState, restoreFromTree and
      setMacroLabel are message-thread calls. A mapping change made on another
      thread rewrites the tree later, on the message thread.
*/
class MacroAudioParameter : public juce::RangedAudioParameter,
                            public XMLProvider,
                            public orv::ParamInfoProvider,
                            private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int maxMappings = 16;

    /** The "classicMacros" setting: hand moves of targets are ignored and the next
        macro move overwrites them. Written by the settings manager. */
    static inline std::atomic<bool> useClassicMacros { false };

    MacroAudioParameter (const juce::String& identifier, const juce::String& name);
    ~MacroAudioParameter() override;

    float getValue() const override;
    void setValue (float newNormalisedValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** The macro's value, 0..1. */
    float get() const noexcept { return value.load(); }

    /** Pushes the value x to the targets, mapping by mapping. */
    virtual void valueChanged (float x);

    /** Maps a target; returns the existing mapping for a target already mapped, or
        null when sixteen mappings exist (or the target is null or a macro). */
    MacroMapping* addMapping (juce::RangedAudioParameter* target);

    /** Removes the mapping of that target; nothing happens when it is not mapped. */
    void removeMapping (juce::RangedAudioParameter* target);

    /** The mappings in list order. Pointers stay valid until the list changes. */
    juce::Array<MacroMapping*> getMappings();

    /** A copy of the mappings in list order, to hand to moveTargets later. */
    std::vector<MacroMapping> copyMappings();

    /** Gives each mapping of a parameter moved elsewhere (first -> second) the new
        target in its place in the list, with the range, inversion and takeover state
        it had in `before` (a copyMappings taken before the parameters' values moved;
        its order is the list's). A mapping of a parameter that only receives another
        one's goes. Message thread. */
    void moveTargets (const std::vector<std::pair<juce::RangedAudioParameter*, juce::RangedAudioParameter*>>& moves,
                      const std::vector<MacroMapping>& before);

    /** Rewrites the tree from the mappings (message thread). */
    void updateState();

    /** Rebuilds the mappings from a "MACRO_MAPPINGS" tree. Children whose target is
        not in the parameter tree, or beyond the sixteenth mapping, are skipped. */
    void restoreFromTree (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);

    void setMacroLabel (const juce::String& label);
    juce::String getMacroLabel() const { return macroLabel; }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void writeTarget (MacroMapping& mapping, float normalisedValue);
    void requestStateUpdate();
    bool writeState (bool mayWaitForTheList);
    void replayPendingWork();

    // Runs deferred tree rewrites and pushes on the message thread.
    class PendingWork : private juce::Timer
    {
    public:
        explicit PendingWork (MacroAudioParameter& ownerIn);
        ~PendingWork() override;

    private:
        void timerCallback() override;
        MacroAudioParameter& owner;
    };

    juce::NormalisableRange<float> range;
    std::array<MacroMapping, maxMappings> mappings;
    int numMappings = 0;
    bool isUpdatingTargets = false;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    std::function<juce::String (float, int)> valueToText;
    std::function<float (const juce::String&)> textToValue;
    juce::String macroLabel;

    juce::CriticalSection mappingLock;
    std::atomic<bool> stateUpdatePending { false };
    std::atomic<bool> pushPending { false };
    PendingWork pendingWork { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroAudioParameter)
};
