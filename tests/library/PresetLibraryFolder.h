#pragma once

#include "engine/processor/FileManager.h"

#include <juce_events/juce_events.h>

#include <functional>

/** The test run's "Presets" folder, emptied before and after each test that uses it,
    with helpers that write packs and preset files into it. */
class PresetLibraryFolder
{
public:
    PresetLibraryFolder() { clear(); }
    ~PresetLibraryFolder() { clear(); }

    juce::File root() const { return FileManager::getInstance()->presetsFolder; }

    void clear() const
    {
        for (const auto& child : root().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            child.deleteRecursively();
    }

    /** A pack folder (path relative to "Presets") with a manifest of that name. */
    juce::File makePack (const juce::String& folderPath, const juce::String& name,
                         const juce::String& extraAttributes = {}) const
    {
        const auto folder = root().getChildFile (folderPath);
        folder.createDirectory();
        folder.getChildFile ("pack.xml")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PACK name=\"" + name + "\" "
                              + extraAttributes + "/>\n");
        return folder;
    }

    /** A small complete preset file. */
    static juce::File writePreset (const juce::File& folder, const juce::String& fileName, const juce::String& uuid,
                                   bool favorited = false, const juce::String& params = {})
    {
        const auto file = folder.getChildFile (fileName);
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESET name=\"other\" uuid=\"" + uuid
                              + "\" pack=\"elsewhere\" favorited=\"" + (favorited ? "1" : "0") + "\">\n  <PARAMS>"
                              + params + "</PARAMS>\n  <CONNS/>\n  <FXSLOTS/>\n  <MACROS/>\n  <SYNTH/>\n</PRESET>\n");
        return file;
    }

    /** Runs the message loop until the condition holds (at most about ten seconds). */
    static bool pumpUntil (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 1000 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    static void pump (int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};
