#include "PresetManager.h"

#include "PresetFileNames.h"
#include "shared/files/GuardedXmlReader.h"
#include "PresetManagerInternals.h"
#include "engine/processor/ParamManager.h"
#include "shared/files/OwnTemporaryFiles.h"

namespace
{
const char* const tectraParameterIds[] = { "synth0-voice0-TectraOscillator1-phase_opt",
                                           "synth0-voice0-TectraOscillator1-soft_clip" };
} // namespace


PresetManager::PresetManager()
{
    addListener (this, true);
    enableAudioThreadPosting();
}

PresetManager::~PresetManager()
{
    loadPool.removeAllJobs (true, 5000);
    stopTimer();
    listenToTectraParameters (false);
    removeListener (this);
}

void PresetManager::setEngine (const Engine& engineToUse)
{
    engine = engineToUse;
    for (size_t k = 0; k < tectraParameters.size(); ++k)
        tectraParameters[k] = engine.params != nullptr ? engine.params->getParameter (tectraParameterIds[k]) : nullptr;
}

void PresetManager::initialise()
{
    // What saves of presets, manifests and blob previews killed part-way left goes first.
    OwnTemporaryFiles::removeLeftovers (presetsFolder(),
                                        { "*" + PresetFileNames::extension, "pack.xml", "blob_preview.png" }, true);
    scanPresetFolder();
    updateFilteredList();

    std::unique_ptr<Preset> first;
    for (const auto& pack : filteredPacks)
        if (! pack->presets.empty())
        {
            first = readPresetFile (pack->presets.front()->presetFile);
            break;
        }

    // The start-up preset is applied at once: the processor is complete before any
    // host call. A first preset that cannot be read gives way to the default preset.
    beginPresetLoad();
    if (first != nullptr && first->isReadable() && Preset::isApplicable (first->state))
    {
        adoptLibraryFileAndFlag (*first);
        setCurrentPreset (std::move (first));
        updateCurrentPack();
        updateCurrentFilteredPack();
    }
    else
    {
        makeDefaultPresetCurrent();
    }
    applyCurrentAndEnd();
    startTimer (100);
}

juce::Result PresetManager::saveFailed (const juce::String& why)
{
    GuardedXmlReader::report ("save failed", why);
    return juce::Result::fail (why);
}

void PresetManager::reportOnce (const juce::File& file, const juce::String& what, const juce::String& why)
{
    // Every scan meets the same damaged files again; each is reported once.
    if (reportedFiles.insert (file.getFullPathName() + "\n" + why).second)
        GuardedXmlReader::report (what + " " + file.getFullPathName(), why);
}

void PresetManager::listenToTectraParameters (bool listen)
{
    if (listen == listeningToTectra)
        return;
    listeningToTectra = listen;
    for (auto* parameter : tectraParameters)
        if (parameter != nullptr)
        {
            if (listen)
                parameter->addListener (this);
            else
                parameter->removeListener (this);
        }
}

void PresetManager::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread included: only note the change.
    for (size_t k = 0; k < tectraParameters.size(); ++k)
        if (tectraParameters[k] != nullptr && tectraParameters[k]->getParameterIndex() == parameterIndex)
        {
            tectraValues[k] = newValue;
            tectraChanged[k] = true;
        }
}

void PresetManager::timerCallback()
{
    // A load on another thread writes the changes itself when it begins.
    const juce::ScopedTryLock lock (loadLock);
    if (lock.isLocked() && ! presetLoading.load())
        writeTectraChanges();
}

void PresetManager::writeTectraChanges()
{
    const auto current = getCurrentPreset();
    for (size_t k = 0; k < tectraParameters.size(); ++k)
    {
        if (! tectraChanged[k].exchange (false) || current == nullptr || tectraParameters[k] == nullptr)
            continue;

        // Only a library preset's file is updated; one that no longer reads is left alone.
        const auto library = findPresetByUuid (current->getUuid());
        if (library == nullptr || current->getUuid().isEmpty())
            continue;

        const auto id = tectraParameters[k]->getParameterID();
        const auto value = tectraParameters[k]->convertFrom0to1 (tectraValues[k].load());
        if (! Preset::writeParamToFile (library->presetFile, id, value))
            log ("cannot write " + library->presetFile.getFullPathName());
    }
}
