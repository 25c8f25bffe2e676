/*
 * Serves scaled pack pictures to painting components and limits both the decoding done in one
 * message loop turn and the bytes kept. get looks the picture up by key, and on a miss either
 * charges it to the turn's budget and decodes it, or queues the component. The first charged
 * decode of a turn posts endTurn, which resets the budget and repaints whatever was queued. keep
 * stores each result and evicts old ones by the draw counter.
 */
#include "PackPictureCache.h"

#include "library/GuardedImageReader.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

JUCE_IMPLEMENT_SINGLETON (PackPictureCache)

namespace
{
/** Half the size, each pixel the mean of its 2 x 2 source pixels (premultiplied ARGB
    and RGB alike, byte by byte). */
juce::Image halve (const juce::Image& source)
{
    // An odd last column or row is dropped: a width of 5 gives 2, from columns 0 to 3. The clamps
    // below matter for a side of 1, whose single pixel is then read twice.
    const auto w = juce::jmax (1, source.getWidth() / 2);
    const auto h = juce::jmax (1, source.getHeight() / 2);
    juce::Image result (source.getFormat(), w, h, false);

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto stride = in.pixelStride;
    const auto lastX = source.getWidth() - 1, lastY = source.getHeight() - 1;

    for (int y = 0; y < h; ++y)
    {
        const auto* row0 = in.getLinePointer (juce::jmin (2 * y, lastY));
        const auto* row1 = in.getLinePointer (juce::jmin (2 * y + 1, lastY));
        auto* target = out.getLinePointer (y);
        for (int x = 0; x < w; ++x, target += out.pixelStride)
        {
            const auto x0 = juce::jmin (2 * x, lastX) * stride, x1 = juce::jmin (2 * x + 1, lastX) * stride;
            // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 9 / 4 = 2, where plain
            // division would give 1.
            for (int c = 0; c < stride; ++c)
                target[c] = (juce::uint8) ((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) / 4);
        }
    }
    return result;
}

// Size and modification time are part of the key, so a file changed in place misses the cache and
// is decoded anew; its old entry stays until evicted.
juce::String keyOf (const PresetPack::Picture& picture, float boxWidth, float boxHeight)
{
    const auto& file = picture.file;
    const auto source = picture.isDefault() ? juce::String ("default")
                                            : file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
                                                  + juce::String (file.getLastModificationTime().toMilliseconds());
    return source + "|" + juce::String (boxWidth) + "x" + juce::String (boxHeight);
}
} // namespace

PackPictureCache::~PackPictureCache()
{
    // Lets getInstanceWithoutCreating return null from here on, which a turn end still in the
    // message queue relies on.
    clearSingletonInstance();
}

float PackPictureCache::maxZoom()
{
    return RumblixAudioProcessorEditor::maxZoom;
}

juce::Rectangle<int> PackPictureCache::keptSize (int width, int height, float boxWidth, float boxHeight)
{
    if (width <= 0 || height <= 0)
        return {};
    // The larger ratio covers the box. If maxZoom were 2, a 1000 x 500 image for a 144 x 64 box
    // would get 2 * max (0.144, 0.128) = 0.288, so 288 x 144. Taking off 0.01 before rounding up
    // stops a float error such as 288.00002 from adding a pixel.
    const auto scale = juce::jmin (1.0f, maxZoom() * juce::jmax (boxWidth / (float) width, boxHeight / (float) height));
    return { juce::jmax (1, (int) std::ceil ((float) width * scale - 0.01f)),
             juce::jmax (1, (int) std::ceil ((float) height * scale - 0.01f)) };
}

juce::Image PackPictureCache::shrink (juce::Image image, int width, int height)
{
    // Expects a target of at least 1 x 1. From 1000 x 500 to 288 x 144 it halves once to 500 x
    // 250, stops because 500 < 576, and leaves the rest to the resampling.
    while (image.getWidth() >= 2 * width && image.getHeight() >= 2 * height)
        image = halve (image);
    if (image.getWidth() != width || image.getHeight() != height)
        image = image.rescaled (width, height, juce::Graphics::highResamplingQuality);
    return image;
}

juce::Image PackPictureCache::get (const PresetPack::Picture& picture, float boxWidth, float boxHeight,
                                   juce::Component* waiting)
{
    auto& cache = *getInstance();
    auto& pictures = cache.pictures;
    const auto key = keyOf (picture, boxWidth, boxHeight);
    if (const auto found = pictures.find (key); found != pictures.end())
    {
        found->second.lastDrawn = ++cache.draws;
        return found->second.image;
    }

    // The size is the one the scan checked: nothing is read to tell the cost.
    const auto pixels = picture.isDefault() ? juce::int64 { 0 } : (juce::int64) picture.width * picture.height;
    // With a budget of 4194304 pixels, a 3000 x 1000 picture leaves room for one of 1000 x 1000
    // but not for one of 2000 x 1000. A component queued here has a turn end coming, since
    // pixelsThisTurn is above zero only once one was posted.
    if (pixels > 0 && cache.pixelsThisTurn > 0 && cache.pixelsThisTurn + pixels > decodeBudgetPixels)
    {
        if (waiting != nullptr)
            cache.waitingComponents.emplace_back (waiting);
        return {};
    }
    cache.pixelsThisTurn += pixels;
    if (pixels > 0 && ! cache.turnEndPosted)
    {
        cache.turnEndPosted = true;
        juce::MessageManager::callAsync ([]
                                         {
                                             if (auto* instance = getInstanceWithoutCreating())
                                                 instance->endTurn();
                                         });
    }

    // The full picture lives only for this call.
    auto image = picture.isDefault() ? juce::Image() : GuardedImageReader::loadFrom (picture.file);
    // The default image is stored under the failing file's key too, so that file is not decoded
    // again at every paint. The inner call costs no budget and so cannot come back empty-handed
    // for waiting.
    if (image.isNull() && ! picture.isDefault())
        return cache.keep (key, get ({}, boxWidth, boxHeight));
    if (image.isNull())
        image = PresetPack::getDefaultImage();

    const auto size = keptSize (image.getWidth(), image.getHeight(), boxWidth, boxHeight);
    return cache.keep (key, shrink (image, size.getWidth(), size.getHeight()));
}

juce::Image PackPictureCache::keep (const juce::String& key, const juce::Image& image)
{
    const auto bytesOf = [] (const juce::Image& i) { return (juce::int64) i.getWidth() * i.getHeight() * 4; };
    auto& kept = pictures[key];
    // A new key starts with a null image of 0 bytes, so the same sum serves for adding and for
    // replacing.
    keptBytes += bytesOf (image) - bytesOf (kept.image);
    kept = { image, ++draws };

    // The least recently drawn go first; the one just kept stays whatever its size.
    while (keptBytes > maxKeptBytes && pictures.size() > 1)
    {
        auto oldest = pictures.begin();
        // Draw numbers are unique and the entry just kept has the highest, so the search cannot
        // pick it while another is left.
        for (auto it = pictures.begin(); it != pictures.end(); ++it)
            if (it->second.lastDrawn < oldest->second.lastDrawn)
                oldest = it;
        keptBytes -= bytesOf (oldest->second.image);
        pictures.erase (oldest);
    }
    return image;
}

juce::int64 PackPictureCache::getKeptBytes()
{
    const auto* cache = getInstanceWithoutCreating();
    return cache != nullptr ? cache->keptBytes : 0;
}

void PackPictureCache::endTurn()
{
    // The budget is reset before the repaints, and the list is emptied first, so that components
    // which must wait again join a fresh list for the next turn. Components deleted meanwhile read
    // as null.
    pixelsThisTurn = 0;
    turnEndPosted = false;
    const auto waiting = std::move (waitingComponents);
    waitingComponents.clear();
    for (const auto& component : waiting)
        if (component != nullptr)
            component->repaint();
}
