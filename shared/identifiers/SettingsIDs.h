#pragma once


#include <juce_core/juce_core.h>

#include "shared/identifiers/CommonIDs.h"

/** Keys of the "GlobalSettings" tree: its type, then its 22 properties.

    Values live in juce::var properties; after a load from XML every value is text and
    readers convert it ("0" and "false" read as false). "copyImportedSamples" is stored
    as the text "1" or "0". The embedded defaults are the resource `BinaryData::settings_xml`.
    Namespace-scope constants built during static initialisation and never changed;
    readable from any thread, the audio thread included.
*/
namespace SettingsIDs
{
const juce::Identifier GlobalSettings{"GlobalSettings"};
const juce::Identifier openPanel{"openPanel"};                     // int 0..3: synth, macro, settings, about page
const juce::Identifier interfaceZoom{"interfaceZoom"};             // double: editor zoom factor
const juce::Identifier helpTipsEnabled{"helpTipsEnabled"};         // bool
const juce::Identifier tectraMode{"tectraMode"};                   // number: sub-oscillator type, normalised
const juce::Identifier copyImportedSamples{"copyImportedSamples"}; // text "1" or "0"
const juce::Identifier spectrumResolution{"spectrumResolution"};   // int: item id of the resolution
const juce::Identifier octaveOffset{"octaveOffset"};               // int
const juce::Identifier phaseResetMode{"phaseResetMode"};           // int
const juce::Identifier tuningScale{"tuningScale"};                 // int: 1 is equal temperament
const juce::Identifier globalTune{"globalTune"};                   // double: normalised parameter value
const juce::Identifier globalFineTune{"globalFineTune"};           // double: normalised parameter value
const juce::Identifier a2TuneInHz{"a2TuneInHz"};                   // double, Hz
const juce::Identifier bypassAttackSampler{"bypassAttackSampler"}; // bool
const juce::Identifier crossfadeSample{"crossfadeSample"};         // bool
const juce::Identifier disableOpenGL{"disableOpenGL"};             // bool, only read
const juce::Identifier noteVelocityOn{"noteVelocityOn"};           // bool
const juce::Identifier tectraGlideOn{"tectraGlideOn"};             // bool
const juce::Identifier phaseLockEnginesOn{"phaseLockEnginesOn"};   // bool
const juce::Identifier playSamplePreviews{"playSamplePreviews"};   // bool
const juce::Identifier declickAttack{"declickAttack"};             // bool
const juce::Identifier filterDcFix{"filterDcFix"};                 // bool
const juce::Identifier classicMacros{"classicMacros"};             // bool, mirrored in MacroAudioParameter::useClassicMacros
} // namespace SettingsIDs
