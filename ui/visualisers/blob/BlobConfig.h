#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_opengl/juce_opengl.h>

/** The "BLOB_CONFIG" tree that describes the macro page's 3-D blob, and its ".blob" files.

    The tree's root holds "title" and six children in this order: "ENVIRONMENT",
    "MATERIAL", "MACRO_NOISE", "SURFACE_NOISE", "GEOMETRY" and "LIGHTING" (three
    "POINT_LIGHT" children). Colours are lowercase hexadecimal ARGB text without leading
    zeros. A tree read from a file holds every value as text; readers convert.

    Threads: message thread only (file reading and writing are synchronous).
*/
namespace blobconfig
{
/** Largest blob file that is read, in bytes. */
constexpr juce::int64 maxBlobFileBytes = 1024 * 1024;

/** The file extension of blob files, without the dot. */
inline const juce::String fileExtension{"blob"};
} // namespace blobconfig

/** A new default blob tree, built in table order. */
juce::ValueTree makeDefaultBlobConfig();

/** A new "POINT_LIGHT": white, the given intensity and position (each widened to double). */
juce::ValueTree makePointLight (juce::Vector3D<float> position, float intensity);

/** Brings the properties of `source` into `destination` and its descendants without
    changing the destination's shape: no child is added, removed or moved. Each
    destination child takes the source child of the same type (the n-th of its type for
    the n-th, so lights pair by index inside "LIGHTING"); unknown source children are
    ignored and a destination child without a partner keeps its values. A property the
    source lacks falls back to the default tree's value, or is removed when the default
    tree has none; so does a number of the default tree that the source holds as NaN or
    infinity. Listeners of the destination hear every change at once. */
void copyPropertiesRecursive (const juce::ValueTree& source, juce::ValueTree& destination);

/** Writes the tree as a blob file (XML, the toolkit's default text format) whole or
    not at all (CompleteFileWriter, through openStream when given): a failed outcome,
    with its reason, leaves the target as it was and no temporary file; so does an
    invalid tree. */
CompleteFileWriter::Outcome writeBlobFile (const juce::File& file, const juce::ValueTree& tree,
                                           const CompleteFileWriter::StreamOpener& openStream = {});

/** The tree of a blob file: every attribute a text property, children in document
    order. Invalid for a missing, unreadable, oversized or malformed file, or one whose
    root is not "BLOB_CONFIG". */
juce::ValueTree readBlobFile (const juce::File& file);
