#include "Preset.h"

#include "LegacyPresetConverter.h"
#include "PresetFileNames.h"
#include "PresetRootReader.h"
#include "shared/files/GuardedXmlReader.h"

#include <cmath>
#include <map>

Preset::Preset (const juce::File& file, Contents contents)
    : XMLProvider ("PRESET"), presetFile (file)
{
    if (file != juce::File())
    {
        // The library's presets read only what is listed, from the root's start tag.
        const auto tree = contents == Contents::rootProperties ? PresetRootReader::read (file, maxFileBytes, readProblem)
                                                               : readTree (file, &readProblem);
        if (tree.isValid())
        {
            if (auto xml = tree.createXml())
                readable = setState (*xml);
        }

        // The place on disk names the preset (as it was typed when the file was named
        // after it) and its pack.
        const auto name = PresetFileNames::presetName (state["name"].toString(), file);
        const auto pack = file.getParentDirectory().getFileNameWithoutExtension();
        if (state["name"].toString() != name)
            state.setProperty ("name", name, nullptr);
        if (state["pack"].toString() != pack)
            state.setProperty ("pack", pack, nullptr);
    }
}

juce::ValueTree Preset::readTree (const juce::File& file, juce::String* problem)
{
    juce::String why;
    const auto fail = [&] (const juce::String& reason)
    {
        if (problem != nullptr)
            *problem = reason;
        return juce::ValueTree();
    };

    const auto text = GuardedXmlReader::loadText (file, maxFileBytes, why);
    if (why.isNotEmpty())
        return fail (why);
    if (text.isEmpty())
        return fail ("empty");

    // The provider refuses text that the guarded reader refuses, that does not parse or
    // that was cut off part-way; the reader's walk is repeated only to say why.
    XMLProvider reader ("PRESET");
    if (! reader.setState (text))
    {
        why = GuardedXmlReader::findProblem (text);
        return fail (why.isNotEmpty() ? why : "not XML, or cut off part-way");
    }
    if (! reader.state.hasType ("PRESET"))
        return fail ("not a preset (its root is not \"PRESET\")");
    return reader.state;
}

bool Preset::isApplicable (const juce::ValueTree& tree)
{
    return tree.hasType ("PRESET") && tree.getChildWithName ("PARAMS").isValid();
}

bool Preset::setFavorited (bool favorited)
{
    state.setProperty ("favorited", favorited, nullptr);

    if (presetFile == juce::File() || ! presetFile.existsAsFile())
        return presetFile == juce::File();

    // Only the flag changes in the file; a file that no longer reads is left alone
    // rather than replaced by an empty tree.
    XMLProvider file ("PRESET");
    const auto tree = readTree (presetFile);
    if (! tree.isValid())
        return false;

    file.state = tree;
    file.state.setProperty ("favorited", favorited, nullptr);
    return file.saveToFile (presetFile).ok();
}

bool Preset::rename (const juce::String& newName)
{
    const auto fileName = PresetFileNames::toPresetFileName (newName);
    if (fileName.isEmpty() || presetFile == juce::File())
        return false;

    const auto folder = presetFile.getParentDirectory();
    const auto newFile = folder.getChildFile (fileName);
    if (! PresetFileNames::isInside (newFile, folder.getParentDirectory()))
        return false;

    if (newFile != presetFile)
    {
        // Never over another preset: the move would delete it first.
        if (newFile.exists() || ! presetFile.existsAsFile() || ! presetFile.moveFileTo (newFile))
            return false;
    }

    presetFile = newFile;
    state.setProperty ("name", PresetFileNames::presetName (newName, newFile), nullptr);

    // The file's own tree takes the new name: this object may hold its root only. A
    // file that does not read (or did not when the preset was built) keeps the moved text.
    XMLProvider moved ("PRESET");
    moved.state = readTree (newFile);
    if (! readable || ! moved.state.isValid())
        return ! readable;
    for (const auto* key : { "name", "pack" })
        moved.state.setProperty (key, state[key], nullptr);
    return moved.saveToFile (newFile).ok();
}

void Preset::completeParams (juce::ValueTree& params, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::map<juce::String, juce::ValueTree> byId;
    for (auto child : params)
        if (child.hasType ("PARAM"))
            byId.emplace (child["id"].toString(), child);

    for (auto* p : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        const auto found = byId.find (ranged->getParameterID());
        if (found == byId.end())
        {
            const bool newer = ranged->getVersionHint() >= 5;
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", ranged->getParameterID(), nullptr);
            child.setProperty ("value", newer ? defaultValue : ranged->convertFrom0to1 (ranged->getValue()), nullptr);
            params.appendChild (child, nullptr);
        }
        else if (! std::isfinite ((double) found->second["value"]))
        {
            found->second.setProperty ("value", defaultValue, nullptr); // no NaN reaches the DSP
        }
    }
}

bool Preset::writeParamToFile (const juce::File& file, const juce::String& parameterId, double value)
{
    XMLProvider writer ("PRESET");
    writer.state = readTree (file);
    auto params = writer.state.getChildWithName ("PARAMS");
    if (! params.isValid())
        return false;

    auto param = params.getChildWithProperty ("id", parameterId);
    if (! param.isValid())
    {
        param = juce::ValueTree ("PARAM");
        param.setProperty ("id", parameterId, nullptr);
        params.appendChild (param, nullptr);
    }
    param.setProperty ("value", value, nullptr);
    return writer.saveToFile (file).ok();
}

juce::String Preset::translateLegacyParamName (const juce::String& legacyName)
{
    return LegacyPresetConverter::translateLegacyParamName (legacyName);
}
