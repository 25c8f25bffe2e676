#pragma once

#include "engine/graph/AudioGraph.h"

#include <atomic>

namespace orv
{
class ADSR;
class KeyFollow;
class Sampler;
class VCA;
} // namespace orv

/** One voice group's note state and the modules note input drives.

    Written by note input and the preset reset on the audio thread; hasSample and
    sampleUuid by the sample state on the message thread. held is atomic so that
    displays may read it from any thread.
*/
class Voice
{
public:
    explicit Voice (AudioGraph::Group& group);
    virtual ~Voice() = default;

    /** A key holds it, its key follow has a trigger to play (a note-on, or the release
        of a very short note), or one of its first three envelopes still runs. */
    bool isActive() const noexcept;

    std::atomic<bool> hasSample { false };
    juce::String sampleUuid;
    orv::KeyFollow* keyFollow = nullptr;
    orv::ADSR* env1 = nullptr;
    orv::ADSR* env2 = nullptr;
    orv::ADSR* env3 = nullptr;
    orv::VCA* vca = nullptr;
    orv::Sampler* sampler = nullptr;
    std::vector<std::unique_ptr<ModuleBase>>& modules;
    std::atomic<bool> held { false };
    juce::uint32 age = 0;
    int note = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Voice)
};
