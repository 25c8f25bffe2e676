// The adders of the effect-slot modules and the master equaliser.
#include "ParameterFactory.h"

using namespace ParameterFactory;

namespace
{
// Low and high cut, on-off and the two dry/wet amounts that most effects share.
void addCutsOnAndDryWet (ParameterLayout& layout, const ModuleInfo& info, int cutsVersion, int onVersion, float dryWetDefault)
{
    // Both cuts start at the outer ends of their range, 6 Hz and 20000 Hz, so a new effect begins
    // with the widest band they allow. The short ids repeat in each module that calls this helper;
    // info is what has to keep the full parameter IDs apart, as a JUCE parameter tree needs them
    // unique.
    addFloat (layout, info, "low", "Low Cut", "frequency", 6.0f, 20000.0f, 6.0f, FloatText::frequency, "lowModIn", automatable, cutsVersion);
    addFloat (layout, info, "high", "High Cut", "frequency", 6.0f, 20000.0f, 20000.0f, FloatText::frequency, "highModIn", automatable, cutsVersion);
    // The switch has its own version hint because it can differ from that of the cuts:
    // addNoiseParameters passes 3 for them and 2 for the switch. JUCE's AudioUnit wrapper sorts
    // parameters by this hint, so changing one reorders the parameters for those hosts.
    addBool (layout, info, "on", "On-Off", false, onVersion);
    addFloat (layout, info, "drywetCh0", "DW Synth", "percentage", 0.0f, 1.0f, dryWetDefault, FloatText::percentRounded, "drywetCh0ModIn", automatable, cutsVersion);
    addFloat (layout, info, "drywetCh1", "DW Sampler", "percentage", 0.0f, 1.0f, dryWetDefault, FloatText::percentRounded, "drywetCh1ModIn", automatable, cutsVersion);
}
} // namespace

void addTubeDistortionParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "drive", "Drive", "amount", 0.0f, 10.0f, 0.0f, FloatText::integer, "driveModIn");
    addFloat (layout, info, "crunch", "Crunch", "amount", 0.0f, 10.0f, 0.0f, FloatText::integer, "crunchModIn");
    addFloat (layout, info, "outputVol", "Gain", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, "outputVolModIn");
    // The default is an index into the comma-separated list, here 0 for DarkDrive. Modules read
    // the index, so a type inserted before the end changes what the later indexes select.
    addChoice (layout, info, "type", "Type", "DarkDrive, Overdrive, Grunge, TubeA, TubeB, Amber", 0);
    addCutsOnAndDryWet (layout, info, 1, 1, 0.25f);
}

void addTapeDriveParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    // The text before the limits names a range type, not the unit of the value: "semitone" also
    // serves the 0..1 controls noise and decimation.
    addFloat (layout, info, "wobble", "Wobble", "semitone", 0.0f, 1.2f, 0.0f, FloatText::percent, "wobbleModIn");
    addFloat (layout, info, "drive", "Drive", "percentage", 0.0f, 1.0f, 0.5f, FloatText::percentRounded, "driveModIn");
    addFloat (layout, info, "noise", "Hiss", "semitone", 0.0f, 1.0f, 0.5f, FloatText::percent, "noiseModIn");
    // Tone is closed to both modulation and automation. These are separate arguments and neither
    // implies the other: freq_2 of the master equaliser has a modulation input but no automation.
    addFloat (layout, info, "tone", "Tone", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded, nonMod, notAutomatable);
    addCutsOnAndDryWet (layout, info, 1, 1, 0.25f);
}

void addCrusherParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "decimation", "Decimation", "semitone", 0.0f, 1.0f, 0.1f, FloatText::percent, "decimationModIn");
    addInt (layout, info, "bitmode", "Bit Mode", 0, 6, 1, IntText::semitones);
    // The last two numbers are the default index 0 and the version hint 2, not a count of the
    // choices.
    addChoice (layout, info, "type", "Type", "Hardcore, Fizz", 0, 2);
    addCutsOnAndDryWet (layout, info, 1, 1, 0.25f);
}

void addCompressorParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addBool (layout, info, "sidechainon", "SC On-Off", true);
    addFloat (layout, info, "threshold", "Threshold", "decibel", -60.0f, 6.0f, 0.0f, FloatText::decibel);
    // Nominal defaults off the range (knee 0.903 off the 0.1 grid, release 0.001
    // below 0.005) start at the nearest legal value.
    addFloat (layout, info, "knee", "Knee", "amount", 0.0f, 30.0f, 0.903f, FloatText::integer, nonMod, notAutomatable);
    addFloat (layout, info, "attack", "Attack", "time", 0.001f, 0.2f, 0.001f, FloatText::time, nonMod, notAutomatable);
    addFloat (layout, info, "release", "Release", "time", 0.005f, 0.5f, 0.001f, FloatText::time);
    addFloat (layout, info, "ratio", "Ratio", "SlowLog", 1.0f, 16.0f, 1.0f, FloatText::number);
    addFloat (layout, info, "outGain", "Gain", "DecibelLinear", -10.0f, 10.0f, 0.0f, FloatText::gain);
    // The switch and the amounts are written out because addCutsOnAndDryWet would also add two
    // cuts, which this module does not have. Both amounts start at 0 here, against 0.25 in the
    // effects that use the helper.
    addBool (layout, info, "on", "On-Off", false);
    addFloat (layout, info, "drywetCh0", "DW Synth", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded, "drywetCh0ModIn");
    addFloat (layout, info, "drywetCh1", "DW Sampler", "percentage", 0.0f, 1.0f, 0.0f, FloatText::percentRounded, "drywetCh1ModIn");
}

void addWaveshaperParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "drive", "Drive", "amount", 1.0f, 10.0f, 5.0f, FloatText::integer, "driveModIn");
    addFloat (layout, info, "outputVol", "Gain", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, "outputVolModIn");
    addChoice (layout, info, "type", "Type", "Sine Fold, Linear Fold, Wavefolder", 0);
    addCutsOnAndDryWet (layout, info, 1, 1, 0.25f);
}

void addNoiseParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addChoice (layout, info, "noise_type", "Noise Type",
               "White Noise, Tape Hiss, Tape Hum, Tape Air, Tape Crackle, Clean Vinyl, Dirty Vinyl, Space Open, Space Helium, Space Wind",
               0, 3);
    addFloat (layout, info, "amount", "Amount", "linear", 0.0f, 1.0f, 0.5f, FloatText::percent, "amountModIn", automatable, 3);
    addFloat (layout, info, "balance", "Balance", "linear", 0.0f, 1.0f, 0.5f, FloatText::percent, "balanceModIn", automatable, 3);
    addCutsOnAndDryWet (layout, info, 3, 2, 0.25f);
}

void addPedalsParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addFloat (layout, info, "amount", "Amount", "percentage", 0.0f, 1.0f, 0.8f, FloatText::percentRounded, "amountModIn", automatable, 4);
    // The reserved entries hold places: the 13 named types take indexes 0 to 12, the reserved ones
    // 13 to 31, and Custom 1 starts at 32. Renaming a reserved entry moves nothing, while adding
    // or removing one shifts the later indexes and the normalised values too, since JUCE spreads
    // 42 choices as index / 41: Custom 1 is 32 / 41, about 0.78.
    addChoice (layout, info, "type", "Type",
               "Warm Drive, Bass Cab, Jazz Clean, Crunch Lo, Crunch Hi, Grit, Modern, Stack Clean, Stack OD, Nasty, "
               "Bass Grind, Tape Sat, Combo, Reserved 10, Reserved 11, Reserved 12, Reserved 13, Reserved 14, "
               "Reserved 15, Reserved 16, Reserved 17, Reserved 18, Reserved 19, Reserved 20, Reserved 21, Reserved 22, "
               "Reserved 23, Reserved 24, Reserved 25, Reserved 26, Reserved 27, Reserved 28, Custom 1, Custom 2, "
               "Custom 3, Custom 4, Custom 5, Custom 6, Custom 7, Custom 8, Custom 9, Custom 10",
               0, 4);
    addCutsOnAndDryWet (layout, info, 4, 4, 0.25f);
}

void addBypassParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    addBool (layout, info, "on", "On-Off", false);
}

void addMasterEQParameters (ParameterLayout& layout, const ModuleInfo& info)
{
    // The lower limit of the three levels is 0.0001, so a level read from here is never exactly
    // zero.
    addFloat (layout, info, "subLevel", "Sub", "decibellinear", 0.0001f, 1.0f, 0.5f, FloatText::percent, nonMod, notAutomatable);
    addFloat (layout, info, "bassLevel", "Bass", "decibellinear", 0.0001f, 1.0f, 0.5f, FloatText::percent, nonMod, notAutomatable);
    addFloat (layout, info, "harmonicsLevel", "Harm.", "decibellinear", 0.0001f, 1.0f, 0.5f, FloatText::percent, nonMod, notAutomatable);

    // Bands 1 and 3 overlap between 65 and 260 Hz, and each starts on a limit of the other: F1 at
    // 65 Hz, the lower limit of F3, and F3 at 260 Hz, the upper limit of F1.
    addFloat (layout, info, "freq_1", "F1", "frequency", 20.0f, 260.0f, 65.0f, FloatText::frequency, "freq_1ModIn");
    addFloat (layout, info, "q_1", "Q1", "filter_q", 0.05f, 8.0f, 0.05f, FloatText::percentTruncated, nonMod, notAutomatable);
    addFloat (layout, info, "gain_1", "G1", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, "gain_1ModIn");
    // Index 3 is Low-Shelf here but High-Shelf in type_3, and in type_2 Low-Shelf is index 0. An
    // index has a meaning only together with its band.
    addChoice (layout, info, "type_1", "Type1", "HP-6dB, HP-12dB, HP-24dB, Low-Shelf", 3);
    addBool (layout, info, "on_1", "On1", true);

    // The nominal default of freq_2 (0.5 Hz) lies below the range; it starts at 20 Hz.
    addFloat (layout, info, "freq_2", "F2", "frequency", 20.0f, 20000.0f, 0.5f, FloatText::frequency, "freq_2ModIn", notAutomatable);
    addFloat (layout, info, "q_2", "Q2", "filter_q", 0.05f, 8.0f, 0.05f, FloatText::percentTruncated, "q_2ModIn", notAutomatable);
    addFloat (layout, info, "gain_2", "G2", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel, nonMod, notAutomatable);
    addChoice (layout, info, "type_2", "Type2", "Low-Shelf,Peak,High-Shelf", 0);
    addBool (layout, info, "on_2", "On2", false);

    addFloat (layout, info, "freq_3", "F3", "frequency", 65.0f, 20000.0f, 260.0f, FloatText::frequency, "freq_3ModIn");
    addFloat (layout, info, "q_3", "Q3", "filter_q", 0.05f, 8.0f, 0.05f, FloatText::percentTruncated, "q_3ModIn", notAutomatable);
    addFloat (layout, info, "gain_3", "G3", "decibel", -60.0f, 3.0f, 0.0f, FloatText::decibel);
    addChoice (layout, info, "type_3", "Type3", "LP-6dB, LP-12dB, LP-24dB, High-Shelf", 3);
    addBool (layout, info, "on_3", "On3", true);
}
