#pragma once

#include "ExponentialGlide.h"
#include "InternalSetting.h"
#include "TapeHighPass.h"

#include <vector>

/** Tape speed variation: a slow sinusoid (wow) and three harmonics of a faster one
    (flutter) move the read point of a delay line (third-order Lagrange
    interpolation), followed by a 30 Hz high-pass. Mono, in place.

    Delay in samples, the same at every rate: 1000 Aw (1 + cos wow) + Af x (flutter
    harmonics of 230, 80 and 99 samples) + 350, where Aw = wow_depth^3 and
    Af = sqrt (depth^3 x 81/625), both at least 0.001 and gliding over 50 ms.
    Wow runs at 4.5^wow_rate - 1 Hz, flutter at 0.1 x 1000^rate Hz.

    The ring is sized in prepare (where the owner prepares); process runs on the
    audio thread and never allocates.
*/
class WowFlutterStage
{
public:
    void prepare (double sampleRate);
    void process (float* samples, int numSamples) noexcept;
    /** Two stages over their own n samples, their high-passes in one loop; the result
        is exactly that of two process calls. */
    static void processPair (WowFlutterStage& first, float* firstSamples, WowFlutterStage& second, float* secondSamples,
                             int numSamples) noexcept;

    /** The delay (samples) the last processed sample was read at. */
    float getLastDelay() const noexcept { return lastDelay; }
    /** The four phases (wow, flutter 1..3), radians. */
    float getPhase (int index) const noexcept { return phases[index]; }

    InternalSetting rate { 0.0f, 1.0f, 0.5f };
    InternalSetting depth { 0.0f, 1.0f, 0.05f };
    InternalSetting wowRate { 0.0f, 1.0f, 0.3f };
    InternalSetting wowDepth { 0.0f, 1.0f, 0.2f };

    /** Ring length: the longest delay any setting reaches (2000 + 0.36 x 409 + 350
        samples) with room to spare. */
    static constexpr int ringSize = 4096;

private:
    /** Everything but the closing high-pass; false when not prepared. */
    bool processDelay (float* samples, int numSamples) noexcept;

    /** Multiplicative glide (current, target, countdown, ratio, steps). */
    float fs = 48000.0f;
    float phases[4] = {};
    float increments[4] = {};
    /** Each oscillator's per-sample rotation, kept while its increment is unchanged. */
    float rotationIncrement[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    double stepRe[4] = {}, stepIm[4] = {};
    /** 4.5^wowRate and 1000^rate for the settings they were last worked out for. */
    float poweredWowRate = -1.0f, wowPower = 1.0f, poweredRate = -1.0f, ratePower = 1.0f;
    ExponentialGlide wowGlide, flutterGlide;
    float delayScale = 1000000.0f / 48000.0f, amp1 = -230000.0f / 48000.0f, amp2 = -80000.0f / 48000.0f,
          amp3 = -99000.0f / 48000.0f, offset = 350000.0f / 48000.0f;
    static constexpr float phi1 = 0.0f, phi2 = 10.2101765f, phi3 = -0.31415927f;

    std::vector<float> ring;
    int writePos = 0, readPos = 0;
    float lastDelay = 0.0f;

    TapeHighPass highPass;
};
