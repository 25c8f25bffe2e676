#pragma once

// Small helpers the PresetManager sources share (internal to them).

#include "engine/processor/FileManager.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
inline void log (const juce::String& text)
{
    std::cerr << "Presets: " << text << "\n";
}

inline juce::File presetsFolder()
{
    return FileManager::getInstance()->presetsFolder;
}
} // namespace
