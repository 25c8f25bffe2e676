#include "ui/visualisers/opengl/ContextManager.h"

#include <gtest/gtest.h>

// JUCE counts the image cache's limit in pixels (each image adds width x height); the
// cache is meant to hold 64 MB of ARGB textures, four bytes a pixel.
TEST (ContextManager, TheImageCacheHolds64MBOfARGBTexturesCountedInPixels)
{
    OpenGLUtil::ContextManager manager;
    constexpr size_t bytesPerPixel = 4;
    EXPECT_EQ (manager.getContext().getImageCacheSize() * bytesPerPixel, (size_t) 64 * 1024 * 1024);
    EXPECT_EQ (manager.getContext().getImageCacheSize(), (size_t) 4096 * 4096);
}
