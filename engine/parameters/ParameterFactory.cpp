/*
 * Turns one table row of the layout into a parameter object and appends it, so the order of calls
 * becomes the order of parameters. Each add function takes the identifier and host name from the
 * module info; the float and int ones also look up a pair of text functions through pairFor. The
 * float overload that takes a range type name builds the range and hands over to the overload with
 * a ready-made range, so float parameters are constructed in a single place. Nothing is kept
 * between calls, and ownership of each new object passes to the layout.
 */
#include "ParameterFactory.h"

#include "BoolParam.h"
#include "ChoiceParam.h"
#include "FloatParam.h"
#include "IntParam.h"
#include "ParamTextFunctions.h"
#include "RangeHelpers.h"

namespace ParameterFactory
{
namespace
{
    // Both directions travel together so that the text a parameter shows and the text it accepts
    // come from the same kind. The functions are moved out of the pair into the parameter.
    struct FloatPair
    {
        orv::FloatParam::StringFromValue toText;
        orv::FloatParam::ValueFromString fromText;
    };

    // The switch has no default label, which lets compilers warn when a new FloatText value has no
    // case here.
    FloatPair pairFor (FloatText kind)
    {
        using namespace ParamHelpers;
        switch (kind)
        {
            case FloatText::decibel:          return { decibelToText, decibelFromText };
            case FloatText::frequency:        return { frequencyToText, frequencyFromText };
            case FloatText::percentRounded:   return { percentRoundedToText, percentRoundedFromText };
            case FloatText::percent:          return { percentToText, percentFromText };
            // Only the way to text differs from percent; typed text goes through the same
            // percentFromText.
            case FloatText::percentTruncated: return { percentTruncatedToText, percentFromText };
            case FloatText::time:             return { timeToText, timeFromText };
            case FloatText::cents:            return { centsToText, centsFromText };
            case FloatText::lfoFrequency:     return { lfoFrequencyToText, lfoFrequencyFromText };
            case FloatText::phase:            return { phaseToText, phaseFromText };
            case FloatText::integer:          return { integerToText, integerFromText };
            case FloatText::number:           return { numberToText, numberFromText };
            case FloatText::gain:             return { gainToText, gainFromText };
        }
        // Reached only by a value that matches no enumerator, for example one cast from an
        // integer.
        return { getDefaultStringFromValue(), getDefaultValueFromString() };
    }

    struct IntPair
    {
        orv::IntParam::IntToText toText;
        orv::IntParam::TextToInt fromText;
    };

    IntPair pairFor (IntText kind)
    {
        using namespace ParamHelpers;
        switch (kind)
        {
            case IntText::semitones: return { semitonesToText, semitonesFromText };
            case IntText::hertz:     return { hertzIntToText, hertzIntFromText };
            case IntText::octaves:   return { octavesToText, octavesFromText };
        }
        // Needed for a value outside the enumerators; it then behaves like IntText::semitones.
        return { semitonesToText, semitonesFromText };
    }

    bool isModulationDestination (const char* modInput)
    {
        // Wrapping the argument in a juce::String compares the characters. Comparing the two
        // pointers would depend on whether equal literals share one address. The match is
        // case-sensitive, so "nonModParam" would count as a destination.
        return juce::String (modInput) != nonMod;
    }
} // namespace

void addFloat (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
               const char* rangeType, float start, float end, float defaultValue, FloatText text,
               const char* modInput, bool isAutomatable, int versionHint)
{
    // The default is passed on unscaled, so it must be on the scale of the range that makeRange
    // returns, which for "Percentage" is 100 times start and end.
    addFloat (layout, info, shortId, name, RangeHelpers::makeRange (rangeType, start, end), defaultValue, text, modInput,
              isAutomatable, versionHint);
}

void addFloat (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
               juce::NormalisableRange<float> range, float defaultValue, FloatText text,
               const char* modInput, bool isAutomatable, int versionHint)
{
    auto pair = pairFor (text);
    // The destination flag is derived from the same modInput that is passed after it, so the two
    // cannot disagree. For example "cutoffModIn" gives true and nonMod gives false.
    layout.add (std::make_unique<orv::FloatParam> (info.getParamID (shortId),
                                                   makeParameterName (info, name),
                                                   std::move (range),
                                                   versionHint,
                                                   defaultValue,
                                                   juce::String(),
                                                   juce::AudioProcessorParameter::genericParameter,
                                                   std::move (pair.toText),
                                                   std::move (pair.fromText),
                                                   info,
                                                   isAutomatable,
                                                   isModulationDestination (modInput),
                                                   modInput));
}

void addInt (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
             int minValue, int maxValue, int defaultValue, IntText text,
             const char* modInput, bool isAutomatable)
{
    auto pair = pairFor (text);
    // Unlike the other add functions this one has no version hint to pass, and it hands over the
    // bare short id as well as the full identifier.
    layout.add (std::make_unique<orv::IntParam> (info.getParamID (shortId),
                                                 makeParameterName (info, name),
                                                 minValue,
                                                 maxValue,
                                                 defaultValue,
                                                 shortId,
                                                 std::move (pair.toText),
                                                 std::move (pair.fromText),
                                                 info,
                                                 isAutomatable,
                                                 isModulationDestination (modInput),
                                                 modInput));
}

void addChoice (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
                const char* choicesLiteral, int defaultIndex, int versionHint)
{
    // Splitting keeps blanks, so "mono, duo" yields "mono" and " duo" with a leading space; code
    // that compares choice texts must allow for it. defaultIndex counts from 0. The last argument
    // is a second composed name that ends in the short id instead of the host name.
    layout.add (std::make_unique<orv::ChoiceParam> (info.getParamID (shortId),
                                                    makeParameterName (info, name),
                                                    juce::StringArray::fromTokens (choicesLiteral, ",", ""),
                                                    versionHint,
                                                    defaultIndex,
                                                    makeParameterName (info, shortId)));
}

void addBool (ParameterLayout& layout, const ModuleInfo& info, const char* shortId, const char* name,
              bool defaultValue, int versionHint)
{
    // A bool gets neither an automation flag nor a modulation input from here.
    layout.add (std::make_unique<orv::BoolParam> (info.getParamID (shortId),
                                                  makeParameterName (info, name),
                                                  versionHint,
                                                  defaultValue));
}
} // namespace ParameterFactory
