/*
 * Checks that cached values bound to a ValueTree follow its properties, first on one thread for
 * four types, then with a reader thread running against a writer. Each cache is bound once with
 * referTo, and later writes go to the tree alone, so every get shows whether the change reached
 * the cache.
 */
#include "ui/visualisers/opengl/CachedValueReadOnly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
const juce::Identifier property ("value");
} // namespace

TEST (CachedValueReadOnly, ReadsTreePropertiesThroughTheirWrappers)
{
    juce::ValueTree tree ("CONFIG");
    vtutil::CachedValueReadOnly<vtutil::AtomicWrapper<bool>> flag;
    vtutil::CachedValueReadOnly<vtutil::AtomicWrapper<int>> count;
    vtutil::CachedValueReadOnly<vtutil::AtomicWrapper<float>> amount;
    vtutil::CachedValueReadOnly<vtutil::MutexWrapper<juce::Colour>> colour;

    flag.referTo (tree, "flag", nullptr);
    count.referTo (tree, "count", nullptr);
    amount.referTo (tree, "amount", nullptr);
    colour.referTo (tree, "colour", nullptr);

    // Missing properties read as the defaults.
    EXPECT_FALSE ((bool) flag.get());
    EXPECT_EQ ((int) count.get(), 0);
    EXPECT_EQ ((float) amount.get(), 0.0f);
    EXPECT_EQ (((juce::Colour) colour.get()).getARGB(), 0u);

    tree.setProperty ("flag", true, nullptr);
    tree.setProperty ("count", 7, nullptr);
    // The number is stored as text, so this read also covers conversion from string to float.
    tree.setProperty ("amount", "1.5", nullptr);
    tree.setProperty ("colour", "ff7600f0", nullptr);

    EXPECT_TRUE ((bool) flag.get());
    EXPECT_EQ ((int) count.get(), 7);
    EXPECT_EQ ((float) amount.get(), 1.5f);
    EXPECT_EQ (((juce::Colour) colour.get()).getARGB(), 0xff7600f0u);

    // No character here is a hexadecimal digit, so the colour becomes 0 instead of staying at
    // ff7600f0.
    tree.setProperty ("colour", "zzz", nullptr);
    EXPECT_EQ (((juce::Colour) colour.get()).getARGB(), 0u);

    tree.removeProperty ("count", nullptr);
    EXPECT_EQ ((int) count.get(), 0);
}

TEST (CachedValueReadOnly, ConcurrentReadsSeeTheOldOrTheNewColourNeverAMixture)
{
    juce::ValueTree tree ("CONFIG");
    // Set before the reader starts, because a missing property reads as 0, which the loop below
    // would count as a mixture.
    tree.setProperty (property, "ff000000", nullptr);
    vtutil::CachedValueReadOnly<vtutil::MutexWrapper<juce::Colour>> colour;
    colour.referTo (tree, property, nullptr);

    std::atomic<bool> done { false };
    std::atomic<bool> mixed { false };

    std::thread reader ([&]
                        {
                            while (! done.load())
                            {
                                const auto argb = ((juce::Colour) colour.get()).getARGB();
                                // Black and white differ in every bit of red, green and blue, so a
                                // half-written value such as ffff0000 matches neither.
                                if (argb != 0xff000000u && argb != 0xffffffffu)
                                    mixed = true;
                            }
                        });

    for (int i = 0; i < 20000; ++i)
        tree.setProperty (property, i % 2 == 0 ? "ffffffff" : "ff000000", nullptr);

    // The reader loops until this is set, and it must be joined before the locals it captures by
    // reference go away.
    done = true;
    reader.join();
    EXPECT_FALSE (mixed.load());
}
