#pragma once

#include "library/PresetPack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

/** The pack pictures as the browser draws them. A picture is decoded the first time it
    is asked for, scaled down to cover the box it is drawn in at the editor's largest
    zoom (never enlarged), and only that copy is kept, once per file version and box;
    a picture that does not decode is drawn as the default image. The scan holds only
    the files (PresetPack::Picture), so a library of large pictures costs their pixels
    only at the drawn size, and only once they are shown.

    A picture at the largest side read takes a decode of the better part of a second, and
    a browser shows a dozen: decodes are spread over the turns of the message loop, so
    that the window keeps answering (a quit included) while they go on. A turn decodes
    pictures until they reach decodeBudgetPixels (its first picture always); a picture
    asked for after that is not decoded yet: get returns a null image and repaints the
    waiting component in the next turn, when it asks again.

    What is kept is bounded in bytes: past maxKeptBytes the pictures drawn longest ago
    go, and are decoded again should they be drawn again.

    Box sizes in base (unzoomed) pixels. Message thread only.
*/
class PackPictureCache : private juce::DeletedAtShutdown
{
public:
    PackPictureCache() = default;
    ~PackPictureCache() override;

    /** Pixels a turn of the message loop decodes before further pictures wait for the
        next turn: about a tenth of a second of decoding. */
    static constexpr juce::int64 decodeBudgetPixels = 4 * 1024 * 1024;
    /** Bytes of kept pictures (four a pixel) past which the least recently drawn go:
        the pictures of a few hundred tiles at the largest zoom. */
    static constexpr juce::int64 maxKeptBytes = 64 * 1024 * 1024;

    /** The picture scaled to cover a box of boxWidth x boxHeight at the largest zoom;
        a null image when it waits for the next turn to be decoded, and waiting (when
        given) is repainted then. */
    static juce::Image get (const PresetPack::Picture& picture, float boxWidth, float boxHeight,
                            juce::Component* waiting = nullptr);

    /** The largest zoom the editor draws at: pictures are kept at this many pixels per
        base pixel. */
    static float maxZoom();

    /** The size an image of width x height is kept at to cover the box at maxZoom. */
    static juce::Rectangle<int> keptSize (int width, int height, float boxWidth, float boxHeight);

    /** Shrinks an image to width x height: halving by 2 x 2 averages while it is at
        least twice as large, so every source pixel counts, then one resampling. */
    static juce::Image shrink (juce::Image image, int width, int height);

    /** Bytes the kept pictures take (four a pixel). */
    static juce::int64 getKeptBytes();

    JUCE_DECLARE_SINGLETON (PackPictureCache, false)

private:
    void endTurn();
    juce::Image keep (const juce::String& key, const juce::Image& image);

    struct Kept
    {
        juce::Image image;
        juce::uint64 lastDrawn = 0;
    };
    std::map<juce::String, Kept> pictures;
    juce::uint64 draws = 0;
    juce::int64 keptBytes = 0;
    juce::int64 pixelsThisTurn = 0;
    bool turnEndPosted = false;
    std::vector<juce::Component::SafePointer<juce::Component>> waitingComponents;

    JUCE_DECLARE_NON_COPYABLE (PackPictureCache)
};
