/*
 * Builds the default blob tree, merges other trees into an existing one, and saves and loads trees
 * as XML. The default tree is also the reference for merging: it supplies values the source lacks,
 * and the type of each default decides whether an incoming value must be finite. A loaded tree is
 * normally not used directly but merged with copyPropertiesRecursive, which keeps the
 * destination's nodes, so whatever holds that tree stays attached. Reading and writing report
 * failure through an invalid tree or a failed outcome.
 */
#include "BlobConfig.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"

#include <cmath>

namespace
{
juce::String colourText (juce::Colour colour)
{
    // The cast keeps the bits and the result is unsigned text: opaque white becomes "ffffffff",
    // while 0x00ffffff becomes "ffffff".
    return juce::String::toHexString ((int) colour.getARGB());
}

// The child of `source` paired with destination child `index`: the source's n-th child
// of the same type for the destination's n-th child of that type.
juce::ValueTree partnerOf (const juce::ValueTree& source, const juce::ValueTree& destination, int index)
{
    if (! source.isValid())
        return {};

    const auto type = destination.getChild (index).getType();
    int occurrence = 0;

    // Counts the earlier siblings of the same type. For the third light under LIGHTING the result
    // is 2.
    for (int i = 0; i < index; ++i)
        if (destination.getChild (i).hasType (type))
            ++occurrence;

    // The count drops only on a child of the right type, because && skips the decrement otherwise.
    // Starting from 2, the matches compare 2, 1 and 0, so the third one is returned.
    for (const auto& child : source)
        if (child.hasType (type) && occurrence-- == 0)
            return child;

    return {};
}

// A number the default tree holds that arrives as NaN or infinity ("nan", "inf" in a
// file) counts as missing: nothing downstream can draw or show it.
bool isUsable (const juce::ValueTree& source, const juce::Identifier& name, const juce::ValueTree& defaults)
{
    if (! source.hasProperty (name))
        return false;

    // Without a default of that name this is a void value, which is not numeric, so the source's
    // value is accepted as it is.
    const auto& fallback = defaults[name];
    const bool numeric = fallback.isDouble() || fallback.isInt() || fallback.isInt64() || fallback.isBool();
    // A value read from a file is text, so it is converted to double before the test; "inf" fails
    // here.
    return ! numeric || std::isfinite ((double) source[name]);
}

void copyNode (const juce::ValueTree& source, juce::ValueTree& destination, const juce::ValueTree& defaults)
{
    // ValueTree equality means the same underlying node, not equal contents. Copying a node onto
    // itself would change nothing useful, so it stops here.
    if (source == destination)
        return;

    // Runs backwards because removeProperty shifts the later indices down.
    for (int i = destination.getNumProperties(); --i >= 0;)
    {
        const auto name = destination.getPropertyName (i);

        // Left to the second loop, so listeners do not see a default value flash by before the
        // real one.
        if (isUsable (source, name, defaults))
            continue;

        if (defaults.hasProperty (name))
            destination.setProperty (name, defaults[name], nullptr);
        else
            destination.removeProperty (name, nullptr);
    }

    // Also adds properties the destination did not have. Values keep the source's type, so merging
    // a loaded file turns the destination's numbers into text.
    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);

        if (isUsable (source, name, defaults))
            destination.setProperty (name, source[name], nullptr);
    }

    for (int i = destination.getNumChildren(); --i >= 0;)
    {
        // A handle to the shared node, so writing to it changes the destination itself.
        auto child = destination.getChild (i);
        const auto sourceChild = partnerOf (source, destination, i);

        // The defaults are paired by the same rule, so the second light falls back to the second
        // default light. If the source has only two lights, the third is left untouched.
        if (sourceChild.isValid())
            copyNode (sourceChild, child, partnerOf (defaults, destination, i));
    }
}
} // namespace

juce::ValueTree makePointLight (juce::Vector3D<float> position, float intensity)
{
    juce::ValueTree light (BlobIDs::POINT_LIGHT);
    light.setProperty (BlobIDs::color, "ffffffff", nullptr);
    light.setProperty (BlobIDs::intensity, (double) intensity, nullptr);
    light.setProperty (BlobIDs::positionX, (double) position.x, nullptr);
    light.setProperty (BlobIDs::positionY, (double) position.y, nullptr);
    light.setProperty (BlobIDs::positionZ, (double) position.z, nullptr);
    return light;
}

// The value types matter as well as the values. A property given here as a number or bool is
// checked for finiteness when merged, while one given as text, such as a colour, is copied
// unchecked.
juce::ValueTree makeDefaultBlobConfig()
{
    juce::ValueTree root (BlobIDs::BLOB_CONFIG);
    root.setProperty (BlobIDs::title, "Default Blob", nullptr);

    juce::ValueTree environment (BlobIDs::ENVIRONMENT);
    environment.setProperty (BlobIDs::ambientLighting, 1.0, nullptr);
    environment.setProperty (BlobIDs::lightMap, 1.0, nullptr);
    environment.setProperty (BlobIDs::backgroundColor, colourText (ThemePalette::blobBackground), nullptr);
    environment.setProperty (BlobIDs::foregroundColor, colourText (ThemePalette::blobForeground), nullptr);
    environment.setProperty (BlobIDs::skybox, false, nullptr);
    root.appendChild (environment, nullptr);

    juce::ValueTree material (BlobIDs::MATERIAL);
    material.setProperty (BlobIDs::surfaceColor, "ffffffff", nullptr);
    material.setProperty (BlobIDs::surfaceGradient, 1, nullptr);
    material.setProperty (BlobIDs::transparency, 1.0, nullptr);
    // Widening the float keeps its rounding, so the stored value is about 0.1000000015 and does
    // not compare equal to the double 0.1.
    material.setProperty (BlobIDs::roughness, (double) 0.1f, nullptr);
    material.setProperty (BlobIDs::metallic, (double) 0.3f, nullptr);
    material.setProperty (BlobIDs::clearcoat, 0.0, nullptr);
    material.setProperty (BlobIDs::clearcoatRoughness, 0.0, nullptr);
    material.setProperty (BlobIDs::flatShading, false, nullptr);
    material.setProperty (BlobIDs::wireframe, false, nullptr);
    root.appendChild (material, nullptr);

    juce::ValueTree macroNoise (BlobIDs::MACRO_NOISE);
    macroNoise.setProperty (BlobIDs::distort, 0.5, nullptr);
    macroNoise.setProperty (BlobIDs::distortAudioInfluence, 0.0, nullptr);
    macroNoise.setProperty (BlobIDs::frequency, (double) 1.57f, nullptr);
    macroNoise.setProperty (BlobIDs::speed, 1.0, nullptr);
    macroNoise.setProperty (BlobIDs::poleAmount, 1.0, nullptr);
    root.appendChild (macroNoise, nullptr);

    juce::ValueTree surfaceNoise (BlobIDs::SURFACE_NOISE);
    surfaceNoise.setProperty (BlobIDs::distort, (double) 0.6f, nullptr);
    surfaceNoise.setProperty (BlobIDs::distortAudioInfluence, 0.0, nullptr);
    surfaceNoise.setProperty (BlobIDs::frequency, (double) 1.14f, nullptr);
    surfaceNoise.setProperty (BlobIDs::numberOfWaves, (double) 16.13f, nullptr);
    surfaceNoise.setProperty (BlobIDs::pitchControlsNumberOfWaves, false, nullptr);
    surfaceNoise.setProperty (BlobIDs::speed, 1.0, nullptr);
    surfaceNoise.setProperty (BlobIDs::poleAmount, 1.0, nullptr);
    root.appendChild (surfaceNoise, nullptr);

    juce::ValueTree geometry (BlobIDs::GEOMETRY);
    geometry.setProperty (BlobIDs::segments, 128.0, nullptr);
    geometry.setProperty (BlobIDs::fixNormals, true, nullptr);
    root.appendChild (geometry, nullptr);

    juce::ValueTree lighting (BlobIDs::LIGHTING);
    const juce::Vector3D<float> lightPosition (3.0f, 3.0f, 3.0f);
    // Only the first light shines by default. The two dark ones must still be present, because
    // merging never adds children and a file's second and third lights would otherwise be ignored.
    lighting.appendChild (makePointLight (lightPosition, 2.0f), nullptr);
    lighting.appendChild (makePointLight (lightPosition, 0.0f), nullptr);
    lighting.appendChild (makePointLight (lightPosition, 0.0f), nullptr);
    root.appendChild (lighting, nullptr);

    return root;
}

void copyPropertiesRecursive (const juce::ValueTree& source, juce::ValueTree& destination)
{
    // Only a whole config has defaults to fall back on. For any other destination, such as a
    // single light, a property missing from the source is removed and non-finite numbers are
    // copied as they are.
    const auto defaults = destination.hasType (BlobIDs::BLOB_CONFIG) ? makeDefaultBlobConfig() : juce::ValueTree();
    copyNode (source, destination, defaults);
}

CompleteFileWriter::Outcome writeBlobFile (const juce::File& file, const juce::ValueTree& tree,
                                           const CompleteFileWriter::StreamOpener& openStream)
{
    // An invalid tree ends in a failed outcome before the writer is called, so the target file is
    // not touched.
    const auto xml = tree.isValid() ? tree.createXml() : nullptr;
    if (xml == nullptr)
        return { "there is nothing to save" };

    return CompleteFileWriter::writeText (file, xml->toString(), CompleteFileWriter::Mode::replace, openStream);
}

juce::ValueTree readBlobFile (const juce::File& file)
{
    // The limit of 1024 * 1024 = 1,048,576 bytes is handed to the reader along with the file.
    const auto xml = GuardedXmlReader::parseFile (file, blobconfig::maxBlobFileBytes);

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    // Well-formed XML with another root is turned into an invalid tree, so callers need only test
    // isValid().
    return tree.hasType (BlobIDs::BLOB_CONFIG) ? tree : juce::ValueTree();
}
