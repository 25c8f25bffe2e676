#pragma once

#include "Preset.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** A pack of presets: a folder below "Presets" holding the manifest "pack.xml" (root
    "PACK": "name", "color", "pack_select_color", optionally a "BLOB_CONFIG" child) and
    the optional images "pack_square" and "pack_rectangle" (".png", ".jpg", ".jpeg").
    Every ".rumx" file below the folder is one of its presets (filled in by the scan).

    The colour is "pack_select_color" when set, else the top-left pixel of
    "pack_rectangle.png", else defaultPackColour. A manifest that does not parse (or is
    refused by GuardedXmlReader) still makes a loaded pack, with an empty name; it is
    never written over. The tree keeps only the manifest's "name", "color" and
    "pack_select_color" (each cut to SafePaths::maxNameLength characters) and the
    "BLOB_CONFIG" child that counts: the rest stays in the file.

    The pictures are not decoded here: the pack keeps each picture's file and its
    checked size, and the GUI decodes one when it first draws it, at the size it draws
    it. A scan therefore holds no pixels however large the pictures are.

    Threads: built and used on the message thread.
*/
class PresetPack : public XMLProvider
{
public:
    /** The accent colour, used when a pack names none. */
    static const juce::Colour defaultPackColour;

    /** Largest "pack.xml" that is read, in bytes. A manifest holds a name, two colours
        and at most one blob, a few KB; the scan reads every pack's manifest whole at
        each start, so a cap far above that costs every start the sum of them (a
        hundred manifests of 16 MB took more than ten seconds). A larger one is
        treated as unreadable: listed without a name and never written over. */
    static constexpr juce::int64 maxManifestBytes = 1024 * 1024;

    /** Reads the pack of a folder. Without a manifest the pack stays unloaded; with
        createIfMissing a manifest naming the folder is written first (the pack is then
        picked up by the next scan). */
    PresetPack (const juce::File& folder, bool createIfMissing);

    /** A filtered copy: the same folder, name, colour, images and flag, a copy of the
        manifest tree and no presets (the filter adds those it keeps). */
    static std::shared_ptr<PresetPack> createFilteredCopy (const PresetPack& source);

    /** A picture of the pack: its file and size, or no file for the default image. */
    struct Picture
    {
        juce::File file;
        int width = 0, height = 0;

        bool isDefault() const { return file == juce::File(); }
        bool operator== (const Picture& other) const
        {
            return file == other.file && width == other.width && height == other.height;
        }
    };

    /** Finds squarePicture and rectanglePicture in the folder, checking their headers;
        one that is missing or refused stands for the default image. */
    void loadPackImages();

    /** The manifest's "name". */
    juce::String getName() const { return state["name"].toString(); }

    /** Writes what changed in the tree into the folder's "pack.xml" whole or not at all
        (CompleteFileWriter), keeping everything else the file holds; the whole tree when
        there is no file. Refused when the manifest did not read, then or now. The
        stream opener is the file's own unless one is given (tests simulate a failing
        disk with it). */
    CompleteFileWriter::Outcome saveManifest (const CompleteFileWriter::StreamOpener& openStream = {});

    /** Why the manifest could not be read; empty when it was (or was made). */
    const juce::String& getReadProblem() const noexcept { return readProblem; }

    /** The image that stands in for a missing pack image. */
    static juce::Image getDefaultImage();

    juce::String name;
    juce::Colour colour;
    Picture squarePicture;
    Picture rectanglePicture;
    std::vector<std::shared_ptr<Preset>> presets;
    bool loaded = false;
    juce::File folder;

private:
    juce::String readProblem;
    juce::ValueTree asRead; ///< the tree as read or last saved: a save writes only what differs

    PresetPack();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPack)
};

/** The pack's blob: of the "BLOB_CONFIG" children of the pack's tree, the last one that
    has at least one child; an invalid tree when there is none. */
juce::ValueTree findBlobConfigChild (const PresetPack& pack);
