#pragma once

#include <juce_core/juce_core.h>

/** Types and properties of the "BLOB_CONFIG" tree that describes the macro page's 3-D blob.

    Texts in capitals name tree types, the others properties. "distort",
    "distortAudioInfluence", "frequency", "speed" and "poleAmount" belong to both
    "MACRO_NOISE" and "SURFACE_NOISE" and are always read on their own child.
    Namespace-scope constants built during static initialisation and never changed;
    readable from any thread, the OpenGL render thread included.
*/
namespace BlobIDs
{
const juce::Identifier name{"name"};
const juce::Identifier enabled{"enabled"};
const juce::Identifier description{"description"};
const juce::Identifier color{"color"};                                 // POINT_LIGHT
const juce::Identifier distort{"distort"};                             // MACRO_NOISE, SURFACE_NOISE
const juce::Identifier distortAudioInfluence{"distortAudioInfluence"}; // MACRO_NOISE, SURFACE_NOISE
const juce::Identifier frequency{"frequency"};                         // MACRO_NOISE, SURFACE_NOISE
const juce::Identifier speed{"speed"};                                 // MACRO_NOISE, SURFACE_NOISE
const juce::Identifier poleAmount{"poleAmount"};                       // MACRO_NOISE, SURFACE_NOISE
const juce::Identifier BLOB_CONFIG{"BLOB_CONFIG"};                     // root
const juce::Identifier title{"title"};
const juce::Identifier ENVIRONMENT{"ENVIRONMENT"};
const juce::Identifier ambientLighting{"ambientLighting"};
const juce::Identifier lightMap{"lightMap"};
const juce::Identifier backgroundColor{"backgroundColor"};
const juce::Identifier foregroundColor{"foregroundColor"};
const juce::Identifier skybox{"skybox"};
const juce::Identifier MATERIAL{"MATERIAL"};
const juce::Identifier surfaceColor{"surfaceColor"};
const juce::Identifier surfaceGradient{"surfaceGradient"};
const juce::Identifier transparency{"transparency"};
const juce::Identifier roughness{"roughness"};
const juce::Identifier metallic{"metallic"};
const juce::Identifier clearcoat{"clearcoat"};
const juce::Identifier clearcoatRoughness{"clearcoatRoughness"};
const juce::Identifier flatShading{"flatShading"};
const juce::Identifier wireframe{"wireframe"};
const juce::Identifier MACRO_NOISE{"MACRO_NOISE"};
const juce::Identifier SURFACE_NOISE{"SURFACE_NOISE"};
const juce::Identifier numberOfWaves{"numberOfWaves"};                           // SURFACE_NOISE
const juce::Identifier pitchControlsNumberOfWaves{"pitchControlsNumberOfWaves"}; // SURFACE_NOISE
const juce::Identifier GEOMETRY{"GEOMETRY"};
const juce::Identifier segments{"segments"};
const juce::Identifier fixNormals{"fixNormals"};
const juce::Identifier LIGHTING{"LIGHTING"};
const juce::Identifier POINT_LIGHT{"POINT_LIGHT"};
const juce::Identifier intensity{"intensity"};
const juce::Identifier positionX{"positionX"};
const juce::Identifier positionY{"positionY"};
const juce::Identifier positionZ{"positionZ"};
} // namespace BlobIDs

/** Name of the user's default pack, matched exactly (case-sensitive) against pack names.
    One program-wide instance built during static initialisation; read-only afterwards. */
inline const juce::String defaultPackName{"My Subs"};
