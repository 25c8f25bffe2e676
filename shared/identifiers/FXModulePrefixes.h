#pragma once

#include <juce_core/juce_core.h>

#include "shared/identifiers/CommonIDs.h"

/** Identifier prefixes of the seven effect types, in effect-type order. The module of a
    type in slot n (1 to 4) is its prefix followed by n ("fx1-fx0-Noise3"). The empty
    slot's "fx1-fx0-Bypass" is not listed. Header constant: each source file holds its
    own copy; never changed, readable from any thread.
*/
const juce::StringArray FXModulePrefixes{"fx1-fx0-TubeDistortion", "fx1-fx0-TapeDrive",  "fx1-fx0-Waveshaper",
                                         "fx1-fx0-Crusher",        "fx1-fx0-Compressor", "fx1-fx0-Noise",
                                         "fx1-fx0-Pedals"};

/* The pedal effect's tables. Single program-wide instances, built once during static
   initialisation and read-only afterwards (any thread). */

/** Embedded neural-model resources, model numbers 0 to 9 (pedal types 3 to 12). */
inline const juce::StringArray PedalModelResources{
    "Crunch_Lo_json", "Crunch_Hi_json", "Grit_json",       "Modern_json",   "Stack_Clean_json",
    "Stack_OD_json",  "Nasty_json",     "Bass_Grind_json", "Tape_Sat_json", "Combo_json"};

/** Display names of the same models, by the same index. */
inline const juce::StringArray PedalModelNames{"Crunch Lo", "Crunch Hi", "Grit",       "Modern",   "Stack Clean",
                                               "Stack OD",  "Nasty",     "Bass Grind", "Tape Sat", "Combo"};

/** The built-in impulse responses (pedal types 0 to 2). The resource of an entry is its
    text with every blank replaced by "_" and "_wav" appended ("Warm_Drive_wav"). */
inline const juce::StringArray PedalIRNames{"Warm Drive", "Bass Cab", "Jazz Clean"};
