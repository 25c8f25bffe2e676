#include "PresetManager.h"

#include "engine/graph/NodeManager.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"

namespace
{
// Replaces a state owner's tree by a preset's part through the owner's protocol.
void replaceState (XMLProvider* owner, const juce::ValueTree& part)
{
    if (owner == nullptr || ! part.isValid())
        return;
    if (auto xml = part.createXml())
        owner->setState (*xml);
}
} // namespace

PresetManager::PresetManager()
{
    addListener (this, true);
    enableAudioThreadPosting();
}

PresetManager::~PresetManager()
{
    removeListener (this);
}

bool PresetManager::beginPresetLoad()
{
    bool expected = false;
    if (! loading.compare_exchange_strong (expected, true))
        return false;

    sendDirect (orv::Message (MessageId::presetLoadStarted));
    return true;
}

void PresetManager::endPresetLoad()
{
    sendMessage (new orv::Message (MessageId::presetApplied), postedAndDirect);
    appliedPresetCounter.fetch_add (1);
    loading.store (false);
}

void PresetManager::beginDeferredLoad() noexcept
{
    bool expected = false;
    if (loading.compare_exchange_strong (expected, true))
        postFromAudioThread (MessageId::presetLoadStarted);
}

void PresetManager::requestPresetLoad (const juce::ValueTree& preset)
{
    pendingPreset = preset.createCopy();
    loadRequested = true;
}

bool PresetManager::restoreState (const juce::ValueTree& preset)
{
    if (! preset.hasType ("PRESET"))
        return false;

    if (! beginPresetLoad())
        return false;

    currentPreset = preset.createCopy();
    sendMessage (new orv::Message (MessageId::stateRestored), posted);
    return true;
}

void PresetManager::applyPreset (const juce::ValueTree& preset)
{
    if (engine.params != nullptr)
    {
        // Parameters the preset does not name go back to their defaults.
        auto params = preset.getChildWithName ("PARAMS").createCopy();
        if (! params.isValid())
            params = juce::ValueTree ("PARAMS");
        auto& tree = engine.params->getValueTreeState();
        for (auto* p : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (! params.getChildWithProperty ("id", ranged->getParameterID()).isValid())
                {
                    juce::ValueTree child ("PARAM");
                    child.setProperty ("id", ranged->getParameterID(), nullptr);
                    child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
                    params.appendChild (child, nullptr);
                }
        tree.replaceState (params);
    }

    replaceState (engine.nodes, preset.getChildWithName ("CONNS").isValid() ? preset.getChildWithName ("CONNS")
                                                                            : juce::ValueTree ("CONNS"));
    replaceState (engine.effects, preset.getChildWithName ("FXSLOTS").isValid() ? preset.getChildWithName ("FXSLOTS")
                                                                                : juce::ValueTree ("FXSLOTS"));
    replaceState (engine.macros, preset.getChildWithName ("MACROS").isValid() ? preset.getChildWithName ("MACROS")
                                                                              : juce::ValueTree ("MACROS"));
    replaceState (engine.synth, preset.getChildWithName ("SYNTH").isValid() ? preset.getChildWithName ("SYNTH")
                                                                            : juce::ValueTree ("SYNTH"));
}

juce::ValueTree PresetManager::createPresetFromCurrentState() const
{
    juce::ValueTree preset ("PRESET");
    for (const auto* key : { "name", "uuid", "pack", "favorited" })
        if (currentPreset.hasProperty (key))
            preset.setProperty (key, currentPreset[key], nullptr);

    if (engine.params != nullptr)
        preset.appendChild (engine.params->getValueTreeState().copyState(), nullptr);
    for (XMLProvider* owner : { static_cast<XMLProvider*> (engine.nodes), static_cast<XMLProvider*> (engine.effects),
                                static_cast<XMLProvider*> (engine.macros), static_cast<XMLProvider*> (engine.synth) })
        if (owner != nullptr)
        {
            const juce::ScopedLock lock (owner->stateLock);
            preset.appendChild (owner->state.createCopy(), nullptr);
        }
    return preset;
}

void PresetManager::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::presetLoadStarted:
            // Posted by the audio thread when the output fell silent: announce the load
            // here, apply the requested preset, and end the load whatever happened, so
            // the output never stays silent.
            sendDirect (orv::Message (MessageId::presetLoadStarted));
            if (pendingPreset.isValid())
            {
                currentPreset = pendingPreset;
                pendingPreset = {};
                applyPreset (currentPreset);
            }
            endPresetLoad();
            break;

        case MessageId::stateRestored:
        case MessageId::defaultPresetLoaded:
        case MessageId::presetFileLoaded:
            applyPreset (currentPreset);
            endPresetLoad();
            break;

        case MessageId::presetLoadJobDone:
            endPresetLoad();
            break;

        default:
            break;
    }
}
