#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** Pictures at the largest side a pack may use, as a pack brings them: 4096 x 4096
    pixels that compress to some tens of KB. Made once per test run. */
namespace LargePictures
{
constexpr int side = 4096;
inline const juce::Colour left { 0xffd02010 }, right { 0xff1030c0 }, corner { 0xff20c040 };

/** Left half one colour, right half another, a small square of a third at the top
    left (the corner pixel gives a pack its colour). */
inline const juce::MemoryBlock& png()
{
    static const juce::MemoryBlock bytes = []
    {
        juce::Image image (juce::Image::RGB, side, side, false);
        image.clear ({ 0, 0, side / 2, side }, left);
        image.clear ({ side / 2, 0, side / 2, side }, right);
        image.clear ({ 0, 0, 64, 64 }, corner);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }();
    return bytes;
}

inline void write (const juce::File& file)
{
    file.replaceWithData (png().getData(), png().getSize());
}
} // namespace LargePictures
