#pragma once

// What the pedal module's source files share (Pedals.cpp, PedalsImpulses.cpp,
// PedalsModels.cpp): the type numbers, resource lookup and reporting, the response
// preparation the module also runs at prepare, and the built response.

#include "Pedals.h"

namespace orv
{
namespace pedals
{
constexpr int firstModelType = 3;
constexpr int numModels = 10;
constexpr int firstUserType = 32;
constexpr int maxUserImpulses = 10;

/** An embedded resource through the lookup Pedals::setResourceLookup sets. */
const char* findResource (const juce::String& name, int& size);
/** One line on standard error. */
void reportLine (const juce::String& text);

/** Leading and trailing samples below -80 dB on every channel removed (all silent:
    one zero sample); nothing read gives a unit impulse. */
juce::AudioBuffer<float> trimResponse (const juce::AudioBuffer<float>& buffer);
/** The response at the stream's rate, its length scaled by the rates' ratio. */
juce::AudioBuffer<float> resampleResponse (const juce::AudioBuffer<float>& buffer, double from, double to);
} // namespace pedals

/** One built response: a convolution per channel (0-3; odd channels take the right
    side of a stereo response) and the response's length. */
struct Pedals::LoadedResponse
{
    std::array<PartitionedConvolver, 4> channels;
    int size = 0;
    int userIndex = -1;   // the user list entry it was read from, or -1
    bool missing = false; // that entry's file was gone when the loader came to read it
};
} // namespace orv
