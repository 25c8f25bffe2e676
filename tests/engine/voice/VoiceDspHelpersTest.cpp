#include "engine/voice/VoiceDspHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// The block count agrees with triggerCode sample by sample, at the codes' edges and on
// values that are no code at all.
TEST (VoiceDspHelpers, CountTriggerCodeAgreesWithTriggerCodeOnEverySample)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values { -1.0f, -0.999f, -0.0f, 0.0f, 0.5f, 0.999f, 1.0f, 1.5f, 2.0f, 2.999f,
                                      3.0f, 3.999f, 4.0f, 7.0f, -2.0f, nan, inf, -inf };
    for (int code = 0; code < 4; ++code)
    {
        int expected = 0;
        for (float v : values)
            expected += orvdsp::triggerCode (v) == code;
        EXPECT_EQ (orvdsp::countTriggerCode (values.data(), (int) values.size(), code), expected) << "code " << code;
    }
    EXPECT_EQ (orvdsp::countTriggerCode (values.data(), 0, 2), 0);
}
