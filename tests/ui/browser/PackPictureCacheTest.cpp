#include "ui/browser/PackPictureCache.h"

#include "library/DamagedImages.h"
#include "library/GuardedImageReader.h"
#include "library/LargePictures.h"

#include <gtest/gtest.h>

TEST (PackPictureCache, KeepsAPictureAtTheSizeThatCoversItsBoxAtTheLargestZoomNeverLarger)
{
    ASSERT_EQ (PackPictureCache::maxZoom(), 2.0f);
    struct Case
    {
        int width, height;
        float boxWidth, boxHeight;
        juce::Rectangle<int> kept;
    } cases[] = {
        { 4096, 4096, 144, 64, { 288, 288 } }, // a square tile picture: its width decides
        { 4096, 1024, 144, 64, { 512, 128 } }, // a wide one: its height
        { 300, 100, 40, 40, { 240, 80 } },     // the preset button's thumbnail
        { 288, 128, 144, 64, { 288, 128 } },   // the default picture: as it is
        { 100, 50, 144, 64, { 100, 50 } },     // small: never enlarged
        { 4096, 3, 33, 33, { 4096, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PackPictureCache::keptSize (c.width, c.height, c.boxWidth, c.boxHeight), c.kept)
            << c.width << " x " << c.height;
}

TEST (PackPictureCache, ShrinkingAveragesEverySourcePixel)
{
    // Single-pixel stripes would alias to whole stripes if only some pixels were sampled.
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        juce::Image stripes (format, 1024, 1024, false);
        for (int x = 0; x < 1024; ++x)
            stripes.clear ({ x, 0, 1, 1024 }, x % 2 == 0 ? juce::Colours::black : juce::Colours::white);

        const auto small = PackPictureCache::shrink (stripes, 100, 100);
        ASSERT_EQ (small.getBounds(), juce::Rectangle<int> (100, 100));
        int lo = 255, hi = 0;
        for (int y = 0; y < 100; y += 7)
            for (int x = 0; x < 100; ++x)
            {
                lo = juce::jmin (lo, (int) small.getPixelAt (x, y).getGreen());
                hi = juce::jmax (hi, (int) small.getPixelAt (x, y).getGreen());
            }
        EXPECT_GE (lo, 118) << format;
        EXPECT_LE (hi, 138) << format;
    }
}

TEST (PackPictureCache, DecodesEachFileVersionOnceAndDrawsOneThatDoesNotDecodeAsTheDefault)
{
    const juce::TemporaryFile temp (".png");
    const auto file = temp.getFile();
    DamagedImages::write (file, DamagedImages::png (600, 300));
    const PresetPack::Picture picture { file, 600, 300 };

    const auto before = GuardedImageReader::getNumDecoded();
    const auto first = PackPictureCache::get (picture, 144, 64);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (288, 144));
    EXPECT_EQ (PackPictureCache::get (picture, 144, 64), first);
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), before + 1);

    // Another box is another copy of the same picture.
    EXPECT_EQ (PackPictureCache::get (picture, 33, 33).getBounds(), juce::Rectangle<int> (132, 66));
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), before + 2);

    // A picture replaced in place is read again; one whose data does not decode shows
    // the default picture.
    DamagedImages::write (file, DamagedImages::truncatedPng());
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    testing::internal::CaptureStderr();
    const auto damaged = PackPictureCache::get (picture, 144, 64);
    testing::internal::GetCapturedStderr();
    const auto fallback = PackPictureCache::get ({}, 144, 64);
    EXPECT_EQ (damaged, fallback);
    EXPECT_EQ (fallback.getBounds(), PresetPack::getDefaultImage().getBounds());
}

TEST (PackPictureCache, ATurnOfTheMessageLoopDecodesUpToItsBudgetAndLeavesTheRestForTheNext)
{
    // Twenty small pictures (3.6 megapixels together) and two at the largest side.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rumblix-picture-turns", {}, false);
    folder.createDirectory();
    std::vector<PresetPack::Picture> small, large;
    for (int i = 0; i < 20; ++i)
    {
        small.push_back ({ folder.getChildFile ("small" + juce::String (i) + ".png"), 600, 300 });
        DamagedImages::write (small.back().file, DamagedImages::png (600, 300));
    }
    for (int i = 0; i < 2; ++i)
    {
        large.push_back ({ folder.getChildFile ("large" + juce::String (i) + ".png"), LargePictures::side, LargePictures::side });
        LargePictures::write (large.back().file);
    }
    const auto nextTurn = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); };
    nextTurn();

    // Small pictures share a turn; a large one after them waits, and so does a second
    // large one after the first; the default picture never waits.
    const auto before = GuardedImageReader::getNumDecoded();
    for (const auto& picture : small)
        EXPECT_TRUE (PackPictureCache::get (picture, 144, 64).isValid());
    EXPECT_TRUE (PackPictureCache::get (large[0], 144, 64).isNull());
    EXPECT_TRUE (PackPictureCache::get ({}, 144, 64).isValid());
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), before + 20);

    nextTurn();
    EXPECT_EQ (PackPictureCache::get (large[0], 144, 64).getBounds(), juce::Rectangle<int> (288, 288));
    EXPECT_TRUE (PackPictureCache::get (large[1], 144, 64).isNull());
    EXPECT_TRUE (PackPictureCache::get (small[0], 144, 64).isValid()) << "a kept picture is never held back";
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), before + 21);

    nextTurn();
    EXPECT_TRUE (PackPictureCache::get (large[1], 144, 64).isValid());
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), before + 22);
    folder.deleteRecursively();
}

TEST (PackPictureCache, KeepsAtMostItsBytesDroppingThePicturesDrawnLongestAgo)
{
    // Pictures kept at 1200 x 600 (2.9 MB each): more of them than the cache holds.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rumblix-picture-bytes", {}, false);
    folder.createDirectory();
    constexpr int perPicture = 1200 * 600 * 4;
    const int count = (int) (PackPictureCache::maxKeptBytes / perPicture) + 4;
    std::vector<PresetPack::Picture> pictures;
    for (int i = 0; i < count; ++i)
    {
        pictures.push_back ({ folder.getChildFile ("tile" + juce::String (i) + ".png"), 1200, 600 });
        DamagedImages::write (pictures.back().file, DamagedImages::png (1200, 600));
    }
    const auto draw = [] (const PresetPack::Picture& picture)
    {
        for (int turn = 0; turn < 5; ++turn)
        {
            if (const auto image = PackPictureCache::get (picture, 600, 300); image.isValid())
                return image;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return juce::Image();
    };

    const auto keptBefore = PackPictureCache::getKeptBytes();
    for (const auto& picture : pictures)
    {
        ASSERT_TRUE (draw (picture).isValid());
        draw (pictures.front()); // the first tile stays in view all along
    }
    EXPECT_LE (PackPictureCache::getKeptBytes(), PackPictureCache::maxKeptBytes);
    EXPECT_GT (PackPictureCache::getKeptBytes(), PackPictureCache::maxKeptBytes - 2 * perPicture - keptBefore);

    // Drawn a moment ago: kept. Drawn longest ago: gone, and decoded again when drawn.
    auto decoded = GuardedImageReader::getNumDecoded();
    draw (pictures.front());
    draw (pictures.back());
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decoded);
    draw (pictures[1]);
    EXPECT_EQ (GuardedImageReader::getNumDecoded(), decoded + 1);
    folder.deleteRecursively();
}
