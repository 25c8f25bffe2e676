/*
 * Turns an earlier-family XML preset into a preset tree by overwriting values in a copy of a base
 * preset. For each parameter element, convert builds the present identifier from the legacy one,
 * asks the lookup for the live parameter, and has mapValue use that parameter's range to turn the
 * stored 0 to 1 position into a real value. A parameter that the lookup or the base preset lacks
 * is skipped, so the base value stays.
 */
#include "LegacyPresetConverter.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
juce::StringArray splitKeepingEmptyFields (const juce::String& text, juce::juce_wchar separator)
{
    // Empty fields are kept because identifierFor picks fields by position: "a__b" gives "a", ""
    // and "b", and an empty text gives one empty field.
    juce::StringArray fields;
    int start = 0;
    for (;;)
    {
        const auto end = text.indexOfChar (start, separator);
        if (end < 0)
        {
            fields.add (text.substring (start));
            return fields;
        }
        fields.add (text.substring (start, end));
        start = end + 1;
    }
}

juce::String prefixForModule (const juce::String& module)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        {"TubeDistortion1", "fx1-fx0-TubeDistortion1-"},
        {"Compressor1", "fx1-fx0-Compressor2-"},
        {"Limiter1", "master2-master0-Limiter1-"},
        {"KeyboardFollow1", "synth0-voice0-KeyFollow1-"},
        {"ADSR2", "synth0-voice0-ADSR1-"},
        {"ADSR4", "synth0-voice0-ADSR2-"},
        {"Output1", "master2-master0-Output1-"},
    };

    for (const auto& [legacy, prefix] : prefixes)
        if (module == legacy)
            return prefix;

    // Also reached with an empty module, when an identifier has fewer than four fields; the result
    // is then "synth0-voice0--" plus the name.
    return "synth0-voice0-" + module + "-";
}

// The voice EQ's cutoffs in the earlier family: start + span x p^(1/0.3).
double skewedCutoff (float legacyValue, double start, double span)
{
    // Clamping and the early return keep log away from zero and negative input. With start 5 and
    // span 4995, p = 0.5 gives about 500.6 and p = 1 gives 5000.
    const auto p = (double)juce::jlimit (0.0f, 1.0f, legacyValue);
    if (p <= 0.0)
        return start;
    return start + span * std::exp (std::log (p) / (double)0.3f);
}
} // namespace

LegacyPresetConverter::ParameterLookup
LegacyPresetConverter::lookupIn (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // The array is copied into the lookup but the parameters are not owned by it, so they must
    // outlive it. Each call searches linearly and the first matching ID wins.
    return [parameters] (const juce::String& identifier) -> juce::RangedAudioParameter*
    {
        for (auto* parameter : parameters)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->paramID == identifier)
                    return ranged;
        return nullptr;
    };
}

juce::ValueTree LegacyPresetConverter::createBasePreset()
{
    const auto text = juce::String::fromUTF8 (BinaryData::defaultpresetv1_rumx, BinaryData::defaultpresetv1_rumxSize);
    if (const auto xml = juce::parseXML (text))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

juce::String LegacyPresetConverter::translateLegacyParamName (const juce::String& legacyName)
{
    // Some entries swap channels, such as drywetCh0 and drywetCh1. Each name is looked up once, so
    // a swapped name is not translated back.
    static const std::pair<const char*, const char*> names[] = {
        {"mute_ch1", "muteCh1"}, {"mute_ch2", "muteCh0"}, {"mute_ch3", "muteCh2"},    {"level_ch1", "volCh1"},
        {"level_ch2", "volCh0"}, {"level_ch3", "volCh2"}, {"drywetCh0", "drywetCh1"}, {"drywetCh1", "drywetCh0"},
        {"lowcut", "low"},       {"highcut", "high"},     {"bypass", "on"},
    };

    for (const auto& [legacy, name] : names)
        if (legacyName == legacy)
            return name;

    return legacyName;
}

juce::String LegacyPresetConverter::identifierFor (const juce::String& uniqueId)
{
    // For "a_b_c_Mixer1_level_ch1_" the fourth field gives the module Mixer1. The rest is joined
    // again and loses its trailing underscore, and "level_ch1" becomes "volCh1", giving
    // "synth0-voice0-Mixer1-volCh1".
    auto fields = splitKeepingEmptyFields (uniqueId, '_');
    const auto module = fields.size() > 3 ? fields[3] : juce::String();

    fields.removeRange (0, 4);
    const auto legacyName = fields.joinIntoString ("_").trimCharactersAtEnd ("_");

    return prefixForModule (module) + translateLegacyParamName (legacyName);
}

// Works in two steps: the position first becomes a value in the parameter's own units, then the
// corrections act on that value, not on the position. A wavetype that converts to 4 ends as 4 x
// 0.25 x 3 = 3.
double LegacyPresetConverter::mapValue (const juce::String& identifier, float legacyValue,
                                        const juce::RangedAudioParameter& parameter)
{
    double r;
    if (identifier == "synth0-voice0-Eq1-low_cut")
        r = skewedCutoff (legacyValue, 5.0, 4995.0);
    else if (identifier == "synth0-voice0-Eq1-high_cut")
        r = skewedCutoff (legacyValue, 100.0, 19900.0);
    else if (identifier == "synth0-voice0-Limiter2-threshold")
        r = parameter.convertFrom0to1 (1.0f - legacyValue);
    else
        r = parameter.convertFrom0to1 (legacyValue);

    // Where the earlier family's conventions differ.
    if (identifier.startsWith ("synth0-voice0-Mixer1-muteCh"))
        r = r == 0.0 ? 1.0 : 0.0;
    else if (identifier == "master2-master0-Limiter1-width")
        r = 1.0 - r;
    else if (identifier == "fx1-fx0-TubeDistortion1-type")
        r = r == 4.0 ? 3.0 : r;
    else if (identifier == "synth0-voice0-AnalogOscillator1-wavetype")
        r = (double)((float)r * 0.25f * 3.0f);

    return r;
}

juce::ValueTree LegacyPresetConverter::convert (const juce::XmlElement& legacy, const juce::ValueTree& basePreset,
                                                const ParameterLookup& lookup, const juce::String& presetName)
{
    if (!legacy.hasTagName (legacyRootTag))
        return {};

    // A ValueTree is a handle to shared data, so without the copy the edits would change the
    // caller's base preset. params and synth refer into the copy, and writing to them changes
    // preset.
    auto preset = basePreset.createCopy();
    auto params = preset.getChildWithName ("PARAMS");
    auto synth = preset.getChildWithName ("SYNTH");
    juce::String uuid;

    for (const auto* child : legacy.getChildIterator())
    {
        if (child->hasTagName ("parameter"))
        {
            const auto identifier = identifierFor (child->getStringAttribute ("uniqueId", "error"));
            const auto value = (float)child->getDoubleAttribute ("value", 0.0);
            auto* parameter = lookup != nullptr ? lookup (identifier) : nullptr;
            if (parameter == nullptr)
                continue;

            // Only entries already in the base preset are changed; none is added.
            auto entry = params.getChildWithProperty ("id", identifier);
            if (entry.isValid())
                entry.setProperty ("value", mapValue (identifier, value, *parameter), nullptr);
        }
        else if (child->hasTagName ("info"))
        {
            uuid = child->getStringAttribute ("uuid");
        }
        else if (child->hasTagName ("sample") && synth.isValid())
        {
            juce::ValueTree sample ("Sample");
            for (const auto* attribute : {"uuid", "name", "note"})
                sample.setProperty (attribute, child->getStringAttribute (attribute, "error"), nullptr);
            // Inserting at index 0 reverses the file's order: samples A then B end up as B, A,
            // ahead of the children the base preset already had.
            synth.addChild (sample, 0, nullptr);
        }
    }

    // A legacy preset without an identifier of its own gets a new one.
    preset.setProperty ("uuid", uuid.isNotEmpty() ? uuid : juce::Uuid().toString(), nullptr);
    preset.setProperty ("name", presetName, nullptr);
    return preset;
}
