#pragma once

#include "ParameterLayout.h"

/** Makes one host parameter of a module and appends it to the layout: the
    identifier from the module and short id, the host name, the range from its
    type name, the text pair of its kind and the modulation input. A parameter
    with a modulation input other than "NonModParam" is a modulation destination.

    Used only while the layout is built (the processor's constructor).
*/
namespace ParameterFactory
{
enum class FloatText
{
    decibel,
    frequency,
    percentRounded,
    percent,
    percentTruncated,
    time,
    cents,
    lfoFrequency,
    phase,
    integer,
    number,
    gain
};

enum class IntText
{
    semitones,
    hertz,
    octaves
};

inline constexpr const char* nonMod = "NonModParam";
inline constexpr bool automatable = true;
inline constexpr bool notAutomatable = false;

void addFloat (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
               const char* rangeType, float start, float end, float defaultValue, FloatText text,
               const char* modInput = nonMod, bool isAutomatable = automatable, int versionHint = 1);

/** As above with a ready-made range. */
void addFloat (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
               juce::NormalisableRange<float> range, float defaultValue, FloatText text,
               const char* modInput = nonMod, bool isAutomatable = automatable, int versionHint = 1);

void addInt (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
             int minValue, int maxValue, int defaultValue, IntText text,
             const char* modInput = nonMod, bool isAutomatable = automatable);

/** Choices are the literal split at every "," with nothing trimmed. */
void addChoice (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
                const char* choicesLiteral, int defaultIndex, int versionHint = 1);

void addBool (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
              bool defaultValue, int versionHint = 1);
} // namespace ParameterFactory
