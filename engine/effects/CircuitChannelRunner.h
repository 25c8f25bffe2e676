#pragma once

#include "CircuitParams.h"
#include "SincResampler.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace orvdsp
{
/** Runs a two-channel circuit model one host-rate sample at a time.

    Smooths the parameter record's targets, keeps each channel's activity flag (a
    channel wakes when its input exceeds 1e-12 in magnitude and sleeps when its output
    falls to that; an idle channel outputs exactly 0) and sends a running channel's
    sample through its own SincResampler to the model rate and back, or straight to the
    circuit when the host rate is the model rate. While both channels run (with their
    resamplers in lockstep), both are converted and ticked together (same results, less
    work).

    Construct off the audio thread (fills the sinc table); smoothTargets and process run
    on the audio thread and never allocate.
*/
class CircuitChannelRunner
{
public:
    static constexpr double activityThreshold = 1e-12;

    CircuitChannelRunner() noexcept { fillSincTable (sincTable); }

    /** Moves the smoothed values s1..s4 one host sample toward the targets t1..t4
        (d = 441 / host rate, 1 at or below 441 Hz). */
    static void smoothTargets (CircuitParams& params) noexcept
    {
        const double hostRate = (double) params.hostRate;
        const double d = hostRate > 441.0 ? 441.0 / hostRate : 1.0;
        params.s1 = d * params.t1 + (1.0 - d) * params.s1;
        params.s2 = d * params.t2 + (1.0 - d) * params.s2;
        params.s3 = d * params.t3 + (1.0 - d) * params.s3;
        params.s4 = d * params.t4 + (1.0 - d) * params.s4;
    }

    /** One host-rate sample of both channels. tick (channel, x) runs one model-rate
        sample of that channel's circuit and returns its output. */
    template <typename Tick>
    void process (double in1, double in2, double& out1, double& out2,
                  double hostRate, double modelRate, Tick&& tick) noexcept
    {
        process (in1, in2, out1, out2, hostRate, modelRate, tick,
                 [&tick] (double sa, double sb, double& ya, double& yb) {
                     ya = tick (0, sa);
                     yb = tick (1, sb);
                 });
    }

    /** As above, with tickPair (xa, xb, ya, yb) running one model-rate sample of both
        channels whenever both run side by side; it must give exactly what tick (0, xa)
        and tick (1, xb) give. */
    template <typename Tick, typename TickPair>
    void process (double in1, double in2, double& out1, double& out2,
                  double hostRate, double modelRate, Tick&& tick, TickPair&& tickPair) noexcept
    {
        const double inputs[2] = { in1, in2 };
        double outputs[2] = { 0.0, 0.0 };

        for (int ch = 0; ch < 2; ++ch)
            if (std::abs (inputs[ch]) > activityThreshold)
                running[(size_t) ch] = true;

        // Both channels running (with their resamplers in lockstep): run them together.
        bool paired = false;
        if (pairing && running[0] && running[1])
        {
            if (hostRate == modelRate)
            {
                tickPair (in1, in2, outputs[0], outputs[1]);
                paired = true;
            }
            else
            {
                paired = SincResampler::processPair (resamplers[0], resamplers[1], sincTable, in1, in2, outputs[0], outputs[1],
                                                     hostRate, modelRate, tickPair);
            }
        }

        for (int ch = 0; ch < 2 && ! paired; ++ch)
        {
            if (! running[(size_t) ch])
                continue;

            if (hostRate == modelRate)
                outputs[ch] = tick (ch, inputs[ch]);
            else
                outputs[ch] = resamplers[(size_t) ch].process (sincTable, inputs[ch], hostRate, modelRate,
                                                               [&tick, ch] (double s) { return tick (ch, s); });
        }

        for (int ch = 0; ch < 2; ++ch)
            running[(size_t) ch] = std::abs (outputs[ch]) > activityThreshold;

        out1 = outputs[0];
        out2 = outputs[1];
    }

    bool isRunning (int channel) const noexcept { return running[(size_t) (channel & 1)]; }

    /** Off: always convert channel by channel (the results are the same either way). */
    void setPairingEnabled (bool shouldPair) noexcept { pairing = shouldPair; }

private:
    SincTable sincTable;
    std::array<SincResampler, 2> resamplers;
    std::array<bool, 2> running { false, false };
    bool pairing = true;
};
} // namespace orvdsp
