#include "ModuleBase.h"

#include "Node.h"
#include "VectorOps.h"

ModuleBase::ModuleBase (const ModuleInfo& moduleInfo) : info (moduleInfo)
{
}

ModuleBase::~ModuleBase() = default;

juce::RangedAudioParameter* ModuleBase::keepStandInParam (std::unique_ptr<juce::RangedAudioParameter> param)
{
    // The identifier is read before the move empties param. The module keeps ownership, and the
    // returned pointer survives growth of the vector because only the unique_ptr moves.
    missingBindings.add (param->getParameterID());
    standInParams.push_back (std::move (param));
    return standInParams.back().get();
}

Node* ModuleBase::keepStandInNode (std::unique_ptr<Node> node)
{
    missingBindings.add (node->name);
    standInNodes.push_back (std::move (node));
    return standInNodes.back().get();
}

void ModuleBase::parameterValueChanged (int, float) {}
void ModuleBase::parameterGestureChanged (int, bool) {}
void ModuleBase::processBypassed (int) {}

float ModuleBase::getValue (const juce::String&)
{
    return 1.2f;
}

float ModuleBase::getTempo() { return tempo.load (std::memory_order_relaxed); }
void ModuleBase::setTempo (float beatsPerMinute) { tempo.store (beatsPerMinute, std::memory_order_relaxed); }

void ModuleBase::addInput (Node* node)
{
    inputs.push_back (node);
}

orv::AudioBuffer* ModuleBase::addOutput (const juce::String& name, const juce::String& type)
{
    auto key = name.toStdString();
    auto found = outputs.find (key);
    // A repeated name gets the existing buffer back and the new type is ignored, so pointers
    // handed out earlier stay valid.
    if (found != outputs.end())
        return found->second.get();

    auto* buffer = (outputs[key] = std::make_unique<orv::AudioBuffer> (name, type)).get();
    return buffer;
}

orv::AudioBuffer* ModuleBase::getOutput (const juce::String& name)
{
    const auto found = outputs.find (name.toStdString());
    return found != outputs.end() ? found->second.get() : nullptr;
}

void ModuleBase::setEnabled (bool shouldBeEnabled) { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }
bool ModuleBase::isEnabled() { return enabled.load (std::memory_order_relaxed); }

juce::String ModuleBase::getID() { return info.moduleId; }

int ModuleBase::getOversamplingFactor() { return oversamplingFactor; }
void ModuleBase::setOversamplingFactor (int factor) { oversamplingFactor = factor; }

void ModuleBase::setPhaseResetMode (int mode) { phaseResetMode.store (mode, std::memory_order_relaxed); }

const std::vector<float>* ModuleBase::getTable (const juce::String&) { return nullptr; }

std::vector<orv::ParamInfoProvider*> ModuleBase::getParams() { return boundParams; }

void ModuleBase::resetVoice() {}

// Stored as a ratio to 440 Hz: 432 gives about 0.982.
void ModuleBase::setTuneInHz (float hertz) { tuneRatio.store (hertz / 440.0f, std::memory_order_relaxed); }
void ModuleBase::setTuningScale (float ratio) { tuningScale.store (ratio, std::memory_order_relaxed); }
void ModuleBase::setDelayTime (float seconds) { delayTime.store (seconds, std::memory_order_relaxed); }
void ModuleBase::setUseDelayedOutput (bool shouldUse) { useDelayedOutput.store (shouldUse, std::memory_order_relaxed); }

void ModuleBase::setHostPosition (juce::int64 timeInSamples, bool isPlaying) noexcept
{
    hostTimeInSamples = timeInSamples;
    hostIsPlaying = isPlaying;
}

namespace
{
// The node's sources (an unconnected node publishes the shared empty list). A node that
// lost its last connection is cleared once, then left alone.
const Node::SourceList& connectedSources (Node& node) noexcept
{
    // Both callers hold a ReadSection for as long as they use the returned reference.
    const auto& list = node.getSources();
    if (! list.empty())
        node.hasSource = true;
    else if (node.hasSource)
    {
        node.buffer.clear();
        node.hasSource = false;
    }
    return list;
}

// Adds the enabled sources of one node into dest (the first is copied); false, with
// dest untouched, when none is enabled. Inside a read section.
bool addSources (const Node::SourceList& list, orv::AudioBuffer& dest, int numSamples) noexcept
{
    // Stays null until a source is taken, so it also tells the caller whether dest was written.
    float* out = nullptr;
    const auto take = [&] (const float* data) noexcept {
        if (out == nullptr)
        {
            out = dest.getWritePointer (0); // marks the buffer not clear
            orvdsp::copy (out, data, numSamples);
        }
        else
        {
            orvdsp::add (out, data, out, numSamples);
        }
    };

    // No module's turn changed since the last scan: the same sources, in the same order.
    const auto stamp = ModuleBase::turnChangeCount();
    if (list.memoStamp == stamp)
    {
        // The memo holds indices into this list, so the replay skips the enabled tests and keeps
        // the summing order.
        for (std::uint32_t k = 0; k < list.memoCount; ++k)
            take (list[list.memoTaken[k]].data);
        return out != nullptr;
    }

    bool memorable = true;
    std::uint32_t taken = 0;
    for (size_t k = 0; k < list.size(); ++k)
    {
        const auto& source = list[k];
        auto* module = source.module;
        if (module == nullptr || source.data == nullptr)
            continue;

        // Negative means no pass has reached the module yet, 0 leaves the source out, and a
        // positive turn takes it without asking isEnabled.
        const auto turn = module->enabledAtTurn;
        if (turn < 0)
        {
            // Not yet visited by a pass: asked directly, and nothing to remember.
            memorable = false;
            if (module->skippedThisPass || ! module->isEnabled())
                continue;
        }
        else if (turn == 0)
        {
            continue;
        }

        // Sources beyond the capacity are still mixed and counted, only not remembered; the count
        // then exceeds memoCapacity and the memo is rejected below.
        if (taken < Node::SourceList::memoCapacity)
            list.memoTaken[taken] = static_cast<std::uint32_t> (k);
        ++taken;
        take (source.data);
    }

    list.memoCount = taken;
    // A module asked directly can change its answer through setEnabled without moving the count,
    // so such a scan stores noMemo and the next block scans again.
    list.memoStamp = memorable && taken <= Node::SourceList::memoCapacity ? stamp : Node::SourceList::noMemo;
    return out != nullptr;
}
} // namespace

void ModuleBase::sumAllInputs (int numSamples) noexcept
{
    // Without inputs the last index is -1 and the loop in sumInputs does not run.
    sumInputs (0, static_cast<int> (inputs.size()) - 1, numSamples);
}

void ModuleBase::sumInputs (int firstInput, int lastInput, int numSamples) noexcept
{
    firstInput = juce::jmax (0, firstInput);
    lastInput = juce::jmin (lastInput, static_cast<int> (inputs.size()) - 1);
    // Port buffers hold 128 samples, so a request for 512 is cut to 128.
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);

    const Node::ReadSection reading;

    for (int i = firstInput; i <= lastInput; ++i)
    {
        auto* node = inputs[static_cast<size_t> (i)];
        if (node == nullptr)
            continue;

        // Called even for an unconnected node, since this is where a node that lost its last
        // source gets silenced.
        const auto& list = connectedSources (*node);
        if (list.empty())
            continue;

        // With every source disabled (an effect slot whose candidates are all off) the
        // node falls silent instead of repeating the block it last received.
        if (! addSources (list, node->buffer, numSamples))
            node->buffer.clear();
    }
}

void ModuleBase::sumInputsInto (int firstInput, int lastInput, orv::AudioBuffer* const* destinations,
                                int numSamples) noexcept
{
    numSamples = juce::jlimit (0, orv::AudioBuffer::portLength, numSamples);
    const int first = juce::jmax (0, firstInput);
    const int last = juce::jmin (lastInput, static_cast<int> (inputs.size()) - 1);

    const Node::ReadSection reading;

    for (int i = first; i <= last; ++i)
    {
        // Indexed from the caller's firstInput, not the clamped first, so destinations keep their
        // pairing: with firstInput -1, input 0 still goes to destinations[1].
        auto* dest = destinations[i - firstInput];
        if (dest == nullptr)
            continue;

        auto* node = inputs[static_cast<size_t> (i)];
        if (node == nullptr)
        {
            // A missing node silences its destination, where sumInputs would just skip it. Only
            // numSamples are zeroed; the rest of the buffer keeps its contents.
            orvdsp::clear (dest->getWritePointer (0), numSamples);
            continue;
        }

        const auto& list = connectedSources (*node);
        if (list.empty())
        {
            // Unconnected: the node's own buffer is the input (silence once it lost its
            // last connection, or what a caller wrote there), as with sumInputs.
            orvdsp::copy (dest->getWritePointer (0), node->buffer.getReadPointer (0), numSamples);
            continue;
        }

        // Connected sources go straight to dest and node->buffer is not updated, so code that
        // reads the input buffer afterwards needs sumInputs instead. When no source is enabled
        // dest was left untouched, and without the clear it would repeat its last block.
        if (! addSources (list, *dest, numSamples))
            orvdsp::clear (dest->getWritePointer (0), numSamples);
    }
}
