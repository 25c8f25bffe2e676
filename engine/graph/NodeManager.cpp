#include "NodeManager.h"

NodeManager::Connection::Connection (orv::AudioBuffer* buffer, ModuleBase* module, const juce::String& idText)
    : id (idText), hash (hashUuid (id)), sourceBuffer (buffer), sourceModule (module)
{
}

juce::uint64 NodeManager::Connection::hashUuid (const juce::Uuid& uuid) noexcept
{
    juce::uint64 h = 0;
    const auto* bytes = uuid.getRawData();
    for (int i = 0; i < 16; ++i)
        h = 101 * h + bytes[i];
    return h;
}
