#pragma once

#include "MessageListener.h"
#include "engine/parameters/XMLProvider.h"
#include "engine/parameters/ParamListener.h"

#include <atomic>

class AudioGraph;
class ParamManager;
class SynthManager;

/** The instrument's global settings ("GlobalSettings"), the same for every preset and
    kept in "settings.xml" in the data folder.

    Seeded from the embedded defaults, overlaid by the user's file for the keys the
    defaults know (a missing, unreadable or damaged file leaves the defaults), applied
    to the engine at start and after every preset load, and written back when the
    manager goes (through a temporary file; one that a save killed part-way left is
    removed at start). A file that exists but does not read completely is reported in
    one line and kept as it is: it is not saved over. The tuning parameters are
    mirrored into the tree while they change. Message thread; octaveOffset is read by the audio thread.
*/
class SettingsManager : public XMLProvider, public orv::ParamListener, private orv::MessageListener
{
public:
    SettingsManager (ParamManager& params, AudioGraph& graph, SynthManager& synth);
    ~SettingsManager() override;

    /** Applies the settings that act on the engine: every step below, in this order. */
    void applySettings();

    // One step per key: each reads its setting from the tree and acts on the engine.
    // The settings pages call the step of a key after writing it.
    void applyTectraMode();
    /** "octaveOffset" into octaveOffset. */
    void applyOctaveOffset();
    /** "phaseResetMode" into phaseResetMode and every module. */
    void applyPhaseResetMode();
    /** "tuningScale" into tuningScale and its step ratio into every module. */
    void applyTuningScale();
    /** "globalTune", "globalFineTune" and "a2TuneInHz" into their parameters and the modules. */
    void applyTuning();
    /** "bypassAttackSampler": decay-only flags of VCA, filter and voice EQ, the sampler's envelope. */
    void applyBypassAttackSampler();
    void applyCrossfadeSample();
    void applyTectraGlide();
    void applyPhaseLockEngines();
    /** "declickAttack" into the four envelopes. */
    void applyDeclickAttack();
    void applyFilterDcFix();
    /** "classicMacros" into MacroAudioParameter::useClassicMacros. */
    void applyClassicMacros();
    void applyNoteVelocity();

    /** "settings.xml" in the data folder. */
    static juce::File getSettingsFile();
    /** "playSamplePreviews" of a settings tree, true when absent. */
    static bool isPlaySamplePreviewsOn (const juce::ValueTree& settings);
    /** The frequency ratio of one step of a "tuningScale" value. */
    static float tuningScaleRatio (int value) noexcept;

    void paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue) override;
    void handleMessage (const orv::Message& message) override;

    /** Marks the next applied preset as a host's restore of a saved state: its tuning
        parameters keep the state's values and the settings follow them, so that a
        session reopens as it was saved. Presets chosen in the library still return
        to the settings. Cleared by the next applied preset or by forgetRestore(). */
    void takeTuningFromNextRestore() noexcept { tuningFromRestore = true; }
    void forgetRestore() noexcept { tuningFromRestore = false; }

    /** This manager as a listener of the preset manager's broadcaster (direct set). */
    orv::MessageListener& getPresetListener() noexcept { return *this; }

    std::atomic<int> octaveOffset { 1 };
    std::atomic<int> phaseResetMode { 1 };
    std::atomic<int> tuningScale { 1 };

    /** The tabs last shown on the Sound and Mod panels, so that a reopened editor shows
        them again; kept for the processor's life only (not in "settings.xml"). */
    int soundTabIndex = 0;
    int modTabIndex = 0;

private:
    void listenToTuning();

    ParamManager& params;
    AudioGraph& graph;
    SynthManager& synth;
    juce::RangedAudioParameter* globalTuneParam = nullptr;
    juce::RangedAudioParameter* globalFineTuneParam = nullptr;
    juce::RangedAudioParameter* a2TuneParam = nullptr;
    bool userFileKept = false;
    std::atomic<bool> tuningFromRestore { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsManager)
};
