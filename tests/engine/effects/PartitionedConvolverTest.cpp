#include "engine/effects/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int length, unsigned seed, bool decaying)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = uniform (generator) * (decaying ? 1.0f - 0.5f * (float) i / (float) length : 1.0f);
    return x;
}

/** The plain form: y[t] = sum over j of h[j] x[t - j], in double. */
double directForm (const std::vector<float>& x, const std::vector<float>& h, int t)
{
    double sum = 0.0;
    for (int j = 0; j < (int) h.size() && j <= t; ++j)
        sum += (double) h[(size_t) j] * (double) x[(size_t) (t - j)];
    return sum;
}

/** Output indices checked against the plain form: every one for short responses; for
    long ones the start, the span around the response's end, and a stride between. */
std::vector<int> checkedIndices (int responseLength, int total)
{
    std::vector<int> indices;
    for (int t = 0; t < total; ++t)
        if (responseLength <= 1024 || t < 4096 || (t >= responseLength - 2048 && t < responseLength + 2048) || t % 97 == 0)
            indices.push_back (t);
    return indices;
}
} // namespace

TEST (PartitionedConvolver, MatchesTheDirectFormForEveryCallLengthAndResponseLength)
{
    // Noise through noise responses (the tail as loud as the head, so a misplaced,
    // dropped or doubled partition shows at the level of the signal), processed in
    // place in calls of each length, against the time-domain sum in double: within
    // 1e-4 of the output's peak, far above float transform rounding (about 1e-6) and
    // far below any partition error. Both multiply-accumulate paths where there are two.
    const std::vector<bool> paths = orv::PartitionedConvolver::hasWidePath() ? std::vector<bool> { false, true } : std::vector<bool> { false };
    for (const int length : { 1, 100, 1024, 48000 })
    {
        const auto h = noise (length, 3, true);
        const int total = length + 3000;
        const auto x = noise (total, 5, false);
        const auto indices = checkedIndices (length, total);
        std::vector<double> expected (indices.size());
        double peak = 0.0;
        for (size_t k = 0; k < indices.size(); ++k)
        {
            expected[k] = directForm (x, h, indices[k]);
            peak = std::max (peak, std::abs (expected[k]));
        }

        for (const bool wide : paths)
            for (const int block : { 1, 17, 64, 512, 1000 })
            {
                SCOPED_TRACE (::testing::Message() << "response " << length << ", calls of " << block << (wide ? ", wide" : ", portable"));
                orv::PartitionedConvolver convolver;
                convolver.load (h.data(), length, wide);
                EXPECT_EQ (convolver.usesWidePath(), wide);
                EXPECT_EQ (convolver.getResponseLength(), length);
                auto y = x;
                for (int start = 0; start < total; start += block)
                    convolver.process (y.data() + start, y.data() + start, std::min (block, total - start));

                double worst = 0.0;
                for (size_t k = 0; k < indices.size(); ++k)
                {
                    ASSERT_TRUE (std::isfinite (y[(size_t) indices[k]]));
                    worst = std::max (worst, std::abs ((double) y[(size_t) indices[k]] - expected[k]));
                }
                EXPECT_GT (peak, 0.05);
                EXPECT_LT (worst, 1.0e-4 * peak);
            }
    }
}

TEST (PartitionedConvolver, ResetForgetsTheHistoryAndAnEmptyResponseIsSilent)
{
    // After loud noise and a reset, an impulse brings back exactly the response (the
    // history, the partial blocks and the spectra already worked out are all gone).
    const auto h = noise (5000, 9, true);
    orv::PartitionedConvolver convolver;
    convolver.load (h.data(), (int) h.size());
    auto loud = noise (3333, 1, false);
    convolver.process (loud.data(), loud.data(), (int) loud.size());
    convolver.reset();

    std::vector<float> y (7000, 0.0f);
    y[0] = 1.0f;
    for (int start = 0; start < (int) y.size(); start += 100)
        convolver.process (y.data() + start, y.data() + start, 100);
    float worst = 0.0f;
    for (size_t i = 0; i < y.size(); ++i)
        worst = std::max (worst, std::abs (y[i] - (i < h.size() ? h[i] : 0.0f)));
    EXPECT_LT (worst, 1.0e-5f);

    orv::PartitionedConvolver empty;
    empty.load (nullptr, 0);
    auto z = noise (300, 2, false);
    empty.process (z.data(), z.data(), (int) z.size());
    EXPECT_TRUE (std::all_of (z.begin(), z.end(), [] (float v) { return v == 0.0f; }));
}
