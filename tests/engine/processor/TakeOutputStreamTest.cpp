#include "engine/processor/TakeOutputStream.h"

#include <gtest/gtest.h>

namespace
{
/** Keeps only its first bytes and says nothing of the rest, like a disk that fills. */
struct ShortTarget : juce::MemoryOutputStream
{
    explicit ShortTarget (size_t keeps) : capacity (keeps) {}

    bool write (const void* data, size_t numBytes) override
    {
        const auto at = (size_t) getPosition();
        const auto kept = at < capacity ? juce::jmin (numBytes, capacity - at) : 0;
        return kept == 0 || juce::MemoryOutputStream::write (data, kept);
    }

    const size_t capacity;
};
} // namespace

TEST (TakeOutputStream, CountsHowFarTheHandedBytesReachWhateverTheTargetKeeps)
{
    const char bytes[64] = {};
    for (const size_t keeps : { (size_t) 1000, (size_t) 40, (size_t) 0 })
    {
        ShortTarget target (keeps);
        juce::int64 extent = 0;
        {
            TakeOutputStream stream (target, extent);
            ASSERT_TRUE (stream.write (bytes, 44)); // a header
            ASSERT_TRUE (stream.write (bytes, 64)); // data
            EXPECT_EQ (stream.getPosition(), 108) << keeps;

            // Going back to rewrite the header neither lowers the extent nor loses the place.
            ASSERT_TRUE (stream.setPosition (0));
            ASSERT_TRUE (stream.write (bytes, 44));
            EXPECT_EQ (stream.getPosition(), 44) << keeps;
        }
        EXPECT_EQ (extent, 108) << keeps;
        EXPECT_EQ ((juce::int64) target.getDataSize(), juce::jmin<juce::int64> (108, (juce::int64) keeps)) << keeps;
    }
}
