#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Turns a preset of the earlier product family (an XML document with the root
    "velto_preset") into a "PRESET" tree of this instrument.

    The result starts as a copy of a base preset (the embedded first-generation
    default); each legacy "parameter" gets this instrument's identifier, its 0..1
    value is mapped to the parameter's own units (adjusted where the two products'
    conventions differ) and written into "PARAMS"; "info" gives the uuid and each
    "sample" a "Sample" reference at the front of "SYNTH". A preset whose legacy uuid
    is missing gets a new one, so every converted preset has an identity of its own.

    Pure tree work: no files, no engine state. Message thread (it reads host
    parameter ranges only).
*/
class LegacyPresetConverter
{
public:
    /** The host parameter with that identifier, or null. */
    using ParameterLookup = std::function<juce::RangedAudioParameter*(const juce::String& identifier)>;

    static constexpr const char* legacyRootTag = "velto_preset";

    /** A lookup over a processor's host parameters, by paramID in registration order. */
    static ParameterLookup lookupIn (const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** The embedded first-generation default preset every conversion starts from. */
    static juce::ValueTree createBasePreset();

    /** The legacy parameter name in this instrument's words (channels 1, 2, 3 become
        1, 0, 2; the dry/wet channels swap); other names are returned unchanged. */
    static juce::String translateLegacyParamName (const juce::String& legacyName);

    /** This instrument's identifier for a legacy "uniqueId" (fields joined by "_": the
        fourth names the module, the fifth and later the parameter). */
    static juce::String identifierFor (const juce::String& uniqueId);

    /** The value in the parameter's own units for a legacy 0..1 value. */
    static double mapValue (const juce::String& identifier, float legacyValue,
                            const juce::RangedAudioParameter& parameter);

    /** The converted "PRESET" tree named presetName, or an invalid tree when the
        document's root is not "velto_preset". */
    static juce::ValueTree convert (const juce::XmlElement& legacy, const juce::ValueTree& basePreset,
                                    const ParameterLookup& lookup, const juce::String& presetName);
};
