#pragma once

#include "engine/voice/SampleDescriptor.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The manifest of a pack archive: the pack's name and the sample records of the
    samples the archive carries.

    As XML: root "rumblix_pack" with "name", one "sample" child per sample, each with
    one "VALUE" child ("name", "val") per column in a fixed order. Reading ignores the
    root's tag, so the earlier family's manifest reads the same way. Stored in an
    archive as a binary XML block under exportFileName (or legacyFileName).

    A plain value type; any thread.
*/
class PackManifest
{
public:
    static constexpr const char* exportFileName = "exported-pack.xml";
    static constexpr const char* legacyFileName = "rumbla-pack.xml";
    static constexpr const char* rootTag = "rumblix_pack";
    /** The "source" of a sample exported from a user's library. */
    static constexpr const char* exportedSource = "VizizUvevoviv";

    juce::String packName;
    std::vector<orv::SampleDescriptor> samples;

    std::unique_ptr<juce::XmlElement> toXml() const;
    static PackManifest fromXml (const juce::XmlElement& root);

    /** One "sample" element: the columns name, local_path, original_path, hash, uuid,
        midiNote, tags, type, detectedPitch, primaryTag, source, in that order. */
    static std::unique_ptr<juce::XmlElement> sampleToXml (const orv::SampleDescriptor& sample);
    /** A sample record from a "sample" element; a missing column reads as empty text
        (detectedPitch as 0); the row id and favourite flag keep their defaults. */
    static orv::SampleDescriptor sampleFromXml (const juce::XmlElement& element);

    /** The record as an export writes it: a sample that is not a factory sample is
        tagged with the pack's name, marked as exported and placed at
        "/" + pack + "/" + its file name. */
    static orv::SampleDescriptor asExported (orv::SampleDescriptor sample, const juce::String& packName);
};
