/*
 * Turns a pack's name and sample records into an XML tree and back, and rewrites single records
 * for export. Writing is positional, pairing a column table with an equally ordered list of
 * values, while reading looks each value up by name, so the order of "VALUE" children in a file
 * does not matter. Nothing here touches files or shared state.
 */
#include "PackManifest.h"

#include "shared/files/SafePaths.h"

namespace
{
// Paired by index with the values array in sampleToXml, whose loop runs to this table's length. A
// column added here needs its value at the same position there, or values land under wrong names
// or are read past the end.
const char* const columns[] = {"name", "local_path", "original_path", "hash",       "uuid",  "midiNote",
                               "tags", "type",       "detectedPitch", "primaryTag", "source"};
}

std::unique_ptr<juce::XmlElement> PackManifest::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("name", packName);
    // addChildElement takes ownership of the raw pointer, hence the release().
    for (const auto& sample : samples)
        root->addChildElement (sampleToXml (sample).release());
    return root;
}

PackManifest PackManifest::fromXml (const juce::XmlElement& root)
{
    PackManifest manifest;
    manifest.packName = SafePaths::limitName (root.getStringAttribute ("name"));
    for (const auto* element : root.getChildWithTagNameIterator ("sample"))
        manifest.samples.push_back (sampleFromXml (*element));
    return manifest;
}

std::unique_ptr<juce::XmlElement> PackManifest::sampleToXml (const orv::SampleDescriptor& sample)
{
    const juce::String values[] = {sample.name,       sample.local_path, sample.original_path,
                                   sample.hash,       sample.uuid,       sample.midiNote,
                                   sample.tags,       sample.type,       juce::String (sample.detectedPitch),
                                   sample.primaryTag, sample.source};

    auto element = std::make_unique<juce::XmlElement> ("sample");
    for (size_t i = 0; i < std::size (columns); ++i)
    {
        auto* value = element->createNewChildElement ("VALUE");
        value->setAttribute ("name", columns[i]);
        value->setAttribute ("val", values[i]);
    }
    return element;
}

orv::SampleDescriptor PackManifest::sampleFromXml (const juce::XmlElement& element)
{
    // The false makes keys case-sensitive, so "midinote" does not fill midiNote. If a column
    // occurs twice, the later one wins.
    juce::StringPairArray values (false);
    for (const auto* value : element.getChildWithTagNameIterator ("VALUE"))
        if (value->hasAttribute ("name") && value->hasAttribute ("val"))
            values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));

    orv::SampleDescriptor sample;
    sample.name = SafePaths::limitName (values["name"]);
    sample.local_path = values["local_path"];
    sample.original_path = values["original_path"];
    sample.hash = values["hash"];
    sample.uuid = values["uuid"];
    sample.midiNote = values["midiNote"];
    sample.tags = values["tags"];
    sample.type = values["type"];
    sample.detectedPitch = values["detectedPitch"].getDoubleValue();
    sample.primaryTag = SafePaths::limitName (values["primaryTag"]);
    sample.source = values["source"];
    return sample;
}

// Works on its own copy, so the caller's record keeps its values. For pack "MyPack", a user sample
// at "/Kicks/a.wav" comes back at "/MyPack/a.wav"; a "factory" sample comes back unchanged.
orv::SampleDescriptor PackManifest::asExported (orv::SampleDescriptor sample, const juce::String& packName)
{
    if (sample.source != "factory")
    {
        sample.source = exportedSource;
        sample.primaryTag = packName;
        sample.local_path = "/" + packName + "/" + SafePaths::lastPathComponent (sample.local_path);
    }
    return sample;
}
