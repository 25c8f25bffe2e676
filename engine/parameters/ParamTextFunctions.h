#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Value-to-text and text-to-value pairs of the host parameters, one per kind of
    value (percent, time, cents, hertz, decibels, octaves, LFO rate, phase, plain
    numbers), plus the fallback pair and the short-name helper.

    Float pairs work in the parameter's own units: (value, maximum length) to text
    and text to value; every pair here ignores the maximum length. A text-to-value
    function does not limit its result to a narrower span than a parameter may have;
    the parameter snaps and limits it to its own range. Int pairs serve
    orv::IntParam.

    Pure functions; any thread may call them.
*/
namespace ParamHelpers
{
using FloatToText = std::function<juce::String (float, int)>;
using TextToFloat = std::function<float (const juce::String&)>;
using IntToText = std::function<juce::String (int, int)>;
using TextToInt = std::function<int (const juce::String&)>;

/** Fallback pair: the value with 7 decimals (cut to the maximum length when that is
    above 0), and the leading number of a text (0 when there is none). */
FloatToText getDefaultStringFromValue();
TextToFloat getDefaultValueFromString();

/** The parameter's own name out of a host name "level: Module-1 | Name"; empty when
    the name has no "|". */
juce::String getShortParamName (const juce::String& hostName);

// Fractions 0..1 as whole percentages: "50 %".
juce::String percentRoundedToText (float value, int maximumLength);
float percentRoundedFromText (const juce::String& text);

// Fractions as percentages with one decimal: "12.5 %".
juce::String percentToText (float value, int maximumLength);
float percentFromText (const juce::String& text);

// Percentages cut toward zero: "99 %"; read back with percentFromText.
juce::String percentTruncatedToText (float value, int maximumLength);

// Seconds: "2.5 s", "250 ms", "4.0 ms".
juce::String timeToText (float seconds, int maximumLength);
float timeFromText (const juce::String& text);

// Cents: "12 ct"; typed text is read as a whole number.
juce::String centsToText (float value, int maximumLength);
float centsFromText (const juce::String& text);

// Hertz: "440 Hz", "12.5 kHz"; any "k" in typed text means kilohertz.
juce::String frequencyToText (float hertz, int maximumLength);
float frequencyFromText (const juce::String& text);

// Decibels: "+ 1.5 dB", "-12.0 dB", and minus infinity at or below -60 dB.
juce::String decibelToText (float decibels, int maximumLength);
float decibelFromText (const juce::String& text);

// LFO rates: "2.5 Hz"; "khz" in typed text means kilohertz.
juce::String lfoFrequencyToText (float hertz, int maximumLength);
float lfoFrequencyFromText (const juce::String& text);

// Start phase 0..1 in degrees: "90.0 °".
juce::String phaseToText (float value, int maximumLength);
float phaseFromText (const juce::String& text);

// Whole numbers without a unit, cut toward zero.
juce::String integerToText (float value, int maximumLength);
float integerFromText (const juce::String& text);

// Numbers with one decimal, no unit.
juce::String numberToText (float value, int maximumLength);
float numberFromText (const juce::String& text);

// Gains with one decimal: "0.0 dB", no floor.
juce::String gainToText (float decibels, int maximumLength);
float gainFromText (const juce::String& text);

// Int pairs.
juce::String semitonesToText (int value, int maximumLength);
int semitonesFromText (const juce::String& text);
juce::String hertzIntToText (int value, int maximumLength);
int hertzIntFromText (const juce::String& text);
juce::String octavesToText (int value, int maximumLength);
int octavesFromText (const juce::String& text);
} // namespace ParamHelpers
