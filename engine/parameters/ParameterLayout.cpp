/*
 * Builds the instrument's host parameters from a table that ties each module type name to an adder
 * function. createParameterLayout goes through the module catalogue by id, finds the adder for the
 * module's type and lets it append its rows through the ParameterFactory functions. Position in
 * the layout follows from catalogue order first and row order inside the adder second, so
 * inserting, removing or swapping a row shifts the host index of what comes after it. The short
 * ids feed the identifiers, so respelling one creates a different parameter for saved states.
 */
#include "ParameterLayout.h"

#include "ParameterFactory.h"
#include "RangeHelpers.h"

using namespace ParameterFactory;

// The result need not be unique: an adder may give several rows the same parameterName, such as
// "On-Off" twice in addADSRParameters. Look parameters up by identifier, not by this name.
juce::String makeParameterName (const ModuleInfo& info, const juce::String& parameterName)
{
    return info.levelName + ": " + info.displayName + "-" + juce::String (info.instanceNumber) + " | " + parameterName;
}

// Returns a new layout on each call; only the adder table is shared between calls.
ParameterLayout createParameterLayout()
{
    using Adder = void (*) (ParameterLayout&, const ModuleInfo&);
    // The text must equal ModuleInfo's typeName exactly, since a module whose name matches no row
    // adds nothing and reports no error. The order of these rows has no effect on host order. Note
    // that "Synth" leads to addSettingsParameters.
    static const std::pair<const char*, Adder> adders[] = {
        { "KeyFollow", addKeyFollowParameters },
        { "ADSR", addADSRParameters },
        { "LFO", addLFOParameters },
        { "SineOsc", addSineOscParameters },
        { "TectraOscillator", addTectraOscillatorParameters },
        { "AnalogOscillator", addAnalogOscillatorParameters },
        { "Sampler", addSamplerParameters },
        { "Limiter", addLimiterParameters },
        { "Eq", addEqParameters },
        { "Mixer", addMixerParameters },
        { "AnalogFilter", addAnalogFilterParameters },
        { "VCA", addVCAParameters },
        { "TubeDistortion", addTubeDistortionParameters },
        { "TapeDrive", addTapeDriveParameters },
        { "Crusher", addCrusherParameters },
        { "Compressor", addCompressorParameters },
        { "Waveshaper", addWaveshaperParameters },
        { "Noise", addNoiseParameters },
        { "Pedals", addPedalsParameters },
        { "Bypass", addBypassParameters },
        { "MasterEQ", addMasterEQParameters },
        { "Output", addOutputParameters },
        { "Synth", addSettingsParameters },
    };

    // Catalogue order is host order; types without parameters are skipped.
    ParameterLayout layout;
    // The catalogue has to be the outer loop. With the table outside, parameters would be grouped
    // by module type and the host indices would change.
    for (int id = 0; id < ModuleInfo::numCatalogueEntries; ++id)
    {
        const ModuleInfo info (id);
        // The search does not stop at a match, so a type name listed twice would run both adders
        // for the same module.
        for (const auto& [typeName, adder] : adders)
            if (info.typeName == typeName)
                adder (layout, info);
    }
    // The layout owns its parameters and can be moved but not copied.
    return layout;
}

// Glide has two settings side by side, a note value in "glide" and a time in "glide_ms", with
// "glide_bpm_sync" as a separate switch.
void addKeyFollowParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    // This range is linear from -1 to 1, so the default 0.5 sits at proportion 0.75.
    addFloat (layout, info, "velocity_level", "Velocity", "percentage", -1.0f, 1.0f, 0.5f, FloatText::percentRounded);
    // "Instant" takes index 0, so "1/64" is index 1 here but index 0 in the LFO's speed_bpm list.
    // An index from one list must not be used with the other.
    addChoice (layout, info, "glide", "Time Sig", "Instant,1/64,1/32,1/16,1/8,1/4,1/2,full bar", 0);
    addFloat (layout, info, "curve", "Curve", "log", 0.0001f, 1.0f, 0.5f, FloatText::percent);
    addBool (layout, info, "retrig_on", "Retrig", false);
    // The "time" type is skewed towards short times: proportion 0.5 gives about 0.03, not 0.15.
    addFloat (layout, info, "trigger_delay_time", "Delay", "time", 0.0f, 0.3f, 0.0f, FloatText::time, nonMod, notAutomatable);
    addChoice (layout, info, "retrigg_mode", "Wave", "Always,No,Yes", 0);
    addInt (layout, info, "global_tune", "Global Tune", -24, 24, 0, IntText::semitones);
    addFloat (layout, info, "global_fine_tune", "Fine Tune", "cents", -100.0f, 100.0f, 0.0f, FloatText::cents);
    // The default is also the upper end, so this can only be lowered, by at most 10.
    addInt (layout, info, "a2TuneInHz", "A2 Tuning", 430, 440, 440, IntText::hertz, nonMod, notAutomatable);
    addBool (layout, info, "glide_bpm_sync", "On-Off", false);
    addFloat (layout, info, "glide_ms", "Glide", "time", 0.001f, 2.0f, 0.001f, FloatText::time);
    addInt (layout, info, "bend", "Bend", 0, 48, 0, IntText::semitones, nonMod, notAutomatable);
}

// Attack ends at 2 while decay and release end at 10, so the shared default 0.5 falls on different
// proportions: about 0.66 for attack and 0.41 for the other two.
void addADSRParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "attack", "Attack", "time", 0.001f, 2.0f, 0.5f, FloatText::time);
    addFloat (layout, info, "decay", "Decay", "time", 0.001f, 10.0f, 0.5f, FloatText::time);
    addFloat (layout, info, "sustain", "Sustain", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded);
    addFloat (layout, info, "release", "Release", "time", 0.001f, 10.0f, 0.5f, FloatText::time);
    addFloat (layout, info, "level", "Amount", "percentage", 0.0f, 1.0f, 1.0f, FloatText::percentRounded);
    addBool (layout, info, "zeroReset", "On-Off", false);
    addBool (layout, info, "ad_on", "On-Off", false);
}

// The speed can be given as a rate in "speed" or as a note value in "speed_bpm"; both are stored,
// along with the "hostsync" switch.
void addLFOParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    // With the 0.3 skew the middle of the control is about 2.12, so slow rates get most of the
    // travel.
    addFloat (layout, info, "speed", "Speed", "lfo_frequency", 0.15f, 20.0f, 0.5f, FloatText::lfoFrequency);
    addFloat (layout, info, "level1", "Level-1", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded);
    addFloat (layout, info, "level2", "Level-2", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded);
    addChoice (layout, info, "speed_bpm", "Time Sig", "1/64,1/32,1/16,1/8,1/4,1/2,full bar", 0);
    addFloat (layout, info, "level", "Remove", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded, nonMod, notAutomatable);
    addChoice (layout, info, "shape", "Type", "Sine,Triangle,Saw,Square,Noise", 0);
    addBool (layout, info, "hostsync", "Host Sync", false);
    addBool (layout, info, "retrigg", "Retrigg", false);
    // The default 0 lies just under the range start of 0.00001, and the range converts it to
    // proportion 0.
    addFloat (layout, info, "delay", "Delay", "time", 0.00001f, 3.0f, 0.0f, FloatText::time, nonMod, notAutomatable);
    addFloat (layout, info, "fadeIn", "Fade In", "time", 0.00001f, 3.0f, 0.001f, FloatText::time);
    addFloat (layout, info, "phase", "error", "phase", 0.0f, 1.0f, 0.0f, FloatText::phase, nonMod, notAutomatable);
    addBool (layout, info, "on", "On-Off", false);
    // The number after the default is the version hint, which JUCE uses to order Audio Unit
    // parameters. Changing it can move the parameter in that order even if the row stays where it
    // is.
    addBool (layout, info, "bipolar", "Polar", false, 2);
}

void addSineOscParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addInt (layout, info, "semitone", "Tune", -12, 12, 0, IntText::semitones, nonMod, notAutomatable);
    addFloat (layout, info, "fineTune", "Fine", "frequency", 0.0001f, 10.0f, 0.5f, FloatText::frequency, nonMod, notAutomatable);
    // Index 0 is "Square" here, whereas in the LFO's shape list it is "Sine". The meaning of an
    // index belongs to its own list.
    addChoice (layout, info, "waveShape", "Wave", "Square,Sine,Saw", 0);
    addBool (layout, info, "on", "On-Off", false);
}

// The three levels have different upper ends and so different skews, each placing -5 dB at the
// middle. The common default 0 dB is therefore at proportion 1 for subLevel, about 0.63 for
// overtonesLevel and 0.70 for intensity.
void addTectraOscillatorParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addChoice (layout, info, "type", "Tectra Type", "Play-C0,Play-C1,Quantize-Off", 0);
    addFloat (layout, info, "subLevel", "Sub", "decibel", -60.0f, 0.0f, 0.0f, FloatText::decibel);
    addFloat (layout, info, "overtonesLevel", "Harmonics", "decibel", -60.0f, 12.0f, 0.0f, FloatText::decibel);
    addFloat (layout, info, "intensity", "Intensity", "decibel", -60.0f, 6.0f, 0.0f, FloatText::decibel);
    addBool (layout, info, "phase_reset_on", "Phase Rst", false);
    addBool (layout, info, "wrap_enabled", "Wrap Enabled", false);
    addBool (layout, info, "phase_opt", "Optomize Phase", false, 3);
    addBool (layout, info, "soft_clip", "Soft Clip Tectra", false, 3);
}

// Rows with a "ModIn" name become modulation destinations: pitch, detune and mix. Rows named
// "Remove" are still appended and hold their host index, so deleting one would renumber the rows
// after it.
void addAnalogOscillatorParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addInt (layout, info, "pitch", "Tune", -12, 12, 0, IntText::semitones, "pitchModIn");
    addInt (layout, info, "octave", "Octave", -4, 2, 0, IntText::octaves);
    addFloat (layout, info, "vol", "Volume", "decibel", -60.0f, 3.0f, 0.78f, FloatText::decibel, nonMod, notAutomatable);
    addChoice (layout, info, "wavetype", "Wave", "Sine,Triangle,Saw,Pulse,Super", 0);
    addBool (layout, info, "bypass", "Bypass", false);
    addBool (layout, info, "subon", "Remove", false);
    addFloat (layout, info, "sublevel", "Remove", "decibel", -60.0f, 3.0f, 0.78f, FloatText::decibel, nonMod, notAutomatable);
    addFloat (layout, info, "glide", "Remove", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded, nonMod, notAutomatable);
    addBool (layout, info, "phase_reset_on", "Remove", false);
    addInt (layout, info, "num_osc", "Unison", 1, 7, 2, IntText::octaves);
    // Entries after the first begin with a space, for example " 12 (1x)", because the list is
    // split at commas without trimming.
    addChoice (layout, info, "stack", "Stack", "None, 12 (1x), 12 (2x), 12+7(1x), Center 12, Center 24", 0);
    addFloat (layout, info, "detune", "Detune", "percentage", 0.0f, 1.0f, 0.25f, FloatText::percentRounded, "detuneModIn");
    // The range reaches down to -100 dB, which makes the skew steep (about 13.5); the default -3
    // dB lies at proportion 0.66.
    addFloat (layout, info, "mix", "Mix", "decibel", -100.0f, 0.0f, -3.0f, FloatText::decibel, "mixModIn");
    addFloat (layout, info, "width", "Width", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded);
    // Default index 1 selects " Saw".
    addChoice (layout, info, "super_wave_type", "Wave Shape", "Triangle, Saw, Square, Sine", 1);
    addBool (layout, info, "classic_model", "Classic", false, 5);
}

// "attack" and "decay" are fractions from 0 to 1 here, not times as in addADSRParameters. Equal
// short ids in two modules stay apart through the module's part of the identifier.
void addSamplerParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addBool (layout, info, "loop_on", "Remove", false);
    // Uses the same input name as the oscillator's pitch, but this one is a float in cents and
    // that one an int in semitones.
    addFloat (layout, info, "pitch", "Fine Tune", "cents", -100.0f, 100.0f, 0.0f, FloatText::cents, "pitchModIn");
    addFloat (layout, info, "vol", "Remove", "decibel", -60.0f, 3.0f, 0.78f, FloatText::decibel, nonMod, notAutomatable);
    addFloat (layout, info, "start", "Start", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded);
    addFloat (layout, info, "end", "End", "percentage", 0.0f, 1.0f, 1.0f, FloatText::percentRounded);
    // loop_start and loop_end both default to 0, while start and end default to the full span of 0
    // to 1.
    addFloat (layout, info, "loop_start", "Loop Start", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded);
    addFloat (layout, info, "loop_end", "Loop End", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded);
    addFloat (layout, info, "attack", "Fade In", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded);
    addFloat (layout, info, "decay", "Fade Out", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded);
    addBool (layout, info, "keyfollow", "On-Off", false);
    addBool (layout, info, "useDetectedPitch", "Remove", false);
    addBool (layout, info, "sustain_mode", "Remove", false);
    addFloat (layout, info, "cross_fade_amt", "X-Fade", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded, nonMod, notAutomatable);
    addBool (layout, info, "snap_on", "Remove", false);
    addBool (layout, info, "loop_fwdrev", "Remove", false);
    addBool (layout, info, "bypass", "Remove", false);
    addBool (layout, info, "xfade", "Remove", false);
    addBool (layout, info, "reverse", "Reverse", false);
}

// Both branches add "threshold" once and first, so the identifiers and the row order are the same
// whichever kind of limiter is built.
void addLimiterParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    if (! info.perVoice)
    {
        // The master limiter works as a maximizer whose threshold shares the output
        // level's scale (one decibel curve for both on the volume column), from -20 dB up.
        addFloat (layout, info, "threshold", "Thres", RangeHelpers::withPinnedStart (RangeHelpers::makeRange ("decibel", -60.0f, 3.0f), -20.0f),
                  0.0f, FloatText::decibel);
    }
    else
    {
        // The per-voice limiter keeps the whole curve from -60 dB. The default 0 dB is at
        // proportion 0.78 in both branches, because the pinned range converts with this same
        // curve.
        addFloat (layout, info, "threshold", "Thres", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel);
    }
    addBool (layout, info, "bypass", "Bypass", false);
    addFloat (layout, info, "width", "Width", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded);
    addBool (layout, info, "bypassCh0", "On-Off", true);
    addBool (layout, info, "bypassCh1", "On-Off", true);
    addFloat (layout, info, "drywetCh0", "error", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded, nonMod, notAutomatable);
    addFloat (layout, info, "drywetCh1", "error", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded, nonMod, notAutomatable);
}

// Each cut starts at its outer end, proportion 0 for low_cut and 1 for high_cut. The ranges are
// identical and independent, so low_cut can be set above high_cut. The middle of either control is
// about 1989 Hz.
void addEqParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "low_cut", "EQ Low Cut", "frequency", 5.0f, 20000.0f, 5.0f, FloatText::frequency);
    addFloat (layout, info, "high_cut", "EQ High Cut", "frequency", 5.0f, 20000.0f, 20000.0f, FloatText::frequency);
}

// Channel numbers are fixed as 0 synth, 1 sampler, 2 tectra, for mutes, volumes and modulation
// inputs alike. The filter's drywetCh0 and drywetCh1 follow the same numbering.
void addMixerParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addBool (layout, info, "muteCh0", "Synth Mute", false);
    addBool (layout, info, "muteCh1", "Sampler Mute", false);
    addBool (layout, info, "muteCh2", "Tectra Mute", false);
    addFloat (layout, info, "volCh0", "Synth", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, "volCh0ModIn");
    addFloat (layout, info, "volCh1", "Sampler", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, "volCh1ModIn");
    addFloat (layout, info, "volCh2", "Tectra", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, "volCh2ModIn");
}

void addAnalogFilterParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    // The cutoff's nominal default (0.5 Hz) lies below the range; the parameter
    // starts at the range start.
    addFloat (layout, info, "cutoff", "Cutoff", "frequency", 6.0f, 20000.0f, 0.5f, FloatText::frequency, "cutoffModIn");
    addFloat (layout, info, "res", "Res", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded);
    // The second and third texts carry a leading space, so use the index (0 to 2) to tell the
    // types apart.
    addChoice (layout, info, "type", "Type", "Lowpass, Bandpass, Highpass", 0);
    addBool (layout, info, "keyfollow", "Keybd On", false);
    addFloat (layout, info, "drywetCh0", "DW Synth", "percentage", 0.0f, 1.0f, 1.0f, FloatText::percentRounded, "drywetCh0ModIn");
    addFloat (layout, info, "drywetCh1", "DW Sampler", "percentage", 0.0f, 1.0f, 1.0f, FloatText::percentRounded, "drywetCh1ModIn");
    addBool (layout, info, "bypass_sampler_env", "Remove", false);
}

// Shares the short id "level" with addOutputParameters, but this one is not automatable and
// defaults to 0.78 dB instead of 0.
void addVCAParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "level", "error", "decibel", -60.0f, 3.0f, 0.78f, FloatText::decibel, nonMod, notAutomatable);
}

void addOutputParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "level", "Main Vol", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel);
}

// Serves the catalogue type "Synth". Index 0 is "mono" and index 1 is " duo".
void addSettingsParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addChoice (layout, info, "voicing", "Voice", "mono, duo", 0);
}
