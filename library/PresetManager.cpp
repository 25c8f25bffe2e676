#include "PresetManager.h"

#include "engine/processor/MessageId.h"

PresetManager::PresetManager() = default;

PresetManager::~PresetManager() = default;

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
