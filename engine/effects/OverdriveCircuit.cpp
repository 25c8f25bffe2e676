#include "OverdriveCircuit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace orvdsp
{
namespace
{
    constexpr double coupling1Tau = 0.00682;
    constexpr double coupling2Tau = 0.01;
    constexpr double feedbackR = 4526.935264825714; // 1 / (4700 x 47e-9)
    constexpr double outTau1 = 0.032811188811188816;
    constexpr double outTau2 = 1.0;
    constexpr double capacitance = 5.1e-11;
    constexpr double saturationCurrent = 2.52e-9;
    constexpr double nVt = 0.0453;
    constexpr double divergenceLimit = 700.0;
    constexpr double tableLimit = 100.0;
    constexpr double newtonStep = 1e-13;
    constexpr double tolerance = 1e-12;
    constexpr double toneTap = 1.25818;

    // Rate-dependent filter constants, precomputed for 192 kHz and derived on the fly
    // for any other rate.
    struct RateConstants
    {
        double c1Norm, c1Feedback, c2Norm, c2Feedback; // first-order high-passes
        double invG, feedbackHistory;                   // feedback current
        double outB, outA1, outA2;                      // output coupling
    };

    constexpr RateConstants makeRateConstants (double fs)
    {
        const double T = 1.0 / fs;
        const double p = 4.0 * outTau1 * outTau2;
        const double k = 2.0 * T * outTau1 + 2.0 * T * outTau2 + p + T * T;
        return { 2.0 * coupling1Tau / (2.0 * coupling1Tau + T), (2.0 * coupling1Tau - T) / (2.0 * coupling1Tau + T),
                 2.0 * coupling2Tau / (2.0 * coupling2Tau + T), (2.0 * coupling2Tau - T) / (2.0 * coupling2Tau + T),
                 1.0 / (2350.0 * T * feedbackR + 4700.0), 4700.0 - 2350.0 * T * feedbackR,
                 p / k, (2.0 * T * T - 8.0 * outTau1 * outTau2) / k, (p - 2.0 * T * outTau2 - 2.0 * T * outTau1 + T * T) / k };
    }

    constexpr RateConstants modelRateConstants = makeRateConstants (OverdriveCircuit::modelRate);

    // Built once, on first use; later reads skip the guarded static.
    std::atomic<const std::vector<double>*> builtSinhTable { nullptr };

    const std::vector<double>& buildSinhTable()
    {
        static const std::vector<double> table = [] {
            std::vector<double> t ((size_t) OverdriveCircuit::sinhTableSize);
            for (size_t k = 0; k < t.size(); ++k)
                t[k] = std::sinh ((double) k * OverdriveCircuit::sinhTableStep);
            return t;
        }();
        builtSinhTable.store (&table, std::memory_order_release);
        return table;
    }

    inline const std::vector<double>& sinhTable()
    {
        const auto* t = builtSinhTable.load (std::memory_order_acquire);
        return t != nullptr ? *t : buildSinhTable();
    }

    // sinh from the table for |z| <= 100 (the index is kept inside the table).
    inline double sinhFromTable (const double* table, double z) noexcept
    {
        const double az = std::abs (z) * (1.0 / OverdriveCircuit::sinhTableStep);
        int j = (int) az;
        j = std::min (j, OverdriveCircuit::sinhTableSize - 2);
        const double f = az - (double) j;
        const double s = table[j] + (table[j + 1] - table[j]) * f;
        return z < 0.0 ? -s : s;
    }
} // namespace

OverdriveCircuit::OverdriveCircuit (CircuitParams& p)
    : params (p)
{
    sinhTable();
    for (auto& c : circuits)
        setToneKnobs (c, 1.0, 0.4);
}

double OverdriveCircuit::tableSinh (double z) noexcept
{
    if (std::abs (z) <= tableLimit)
        return sinhFromTable (sinhTable().data(), z);
    return std::sinh (z);
}

void OverdriveCircuit::setToneKnobs (Circuit& c, double D, double E) noexcept
{
    if (c.toneDesigned && D == c.D && E == c.E)
        return;

    constexpr double p = 0.9980267153262316, q = 0.94812537955992, r = 0.060288941474787534, s = 0.06147031779501272;
    const double D2 = D * D;
    c.D = D;
    c.E = E;
    c.tc0 = p * E * D2 - p * D2 - q * E * D + q * D - s * E + s;
    c.tm0 = p * D2 - p * E * D2 + q * E * D - q * D + r * E - r;
    c.tm1 = p * D2 - p * E * D2 + q * E * D - q * D + s * E - s;
    c.tb0 = p * E * D2 - p * D2 - q * E * D + q * D - r * E + r;
    const double b1 = -86.26746180867576 * D2 + 86.31786345731369 * D + 1.0;
    c.ta0 = -254.35825771079485 * D2 + 254.30785606215693 * D + 2.746882982397195;
    c.ta1 = 256.58026438979715 * D2 - 256.6306634394072 * D - 2.8721256525896424;
    c.tc1 = 84.04545512967344 * D2 - 83.99505608006342 * D - 0.8747571944415159;
    c.tInvB1 = b1 != 0.0 ? 1.0 / b1 : 0.0;
    c.toneDesigned = true;
}

double OverdriveCircuit::tick (Circuit& c, double fs, double x) noexcept
{
    const RateConstants k = fs == modelRate ? modelRateConstants : makeRateConstants (fs);
    const double* table = sinhTable().data();

    // 1-3. Input gain and the two coupling high-passes.
    const double a = c.inputGain * x;
    const double y = k.c1Norm * (a - c.c1In) + k.c1Feedback * c.c1Out;
    c.c1In = a;
    c.c1Out = y;
    const double e = k.c2Norm * (y - c.c2In) + k.c2Feedback * c.c2Out;
    c.c2In = y;
    c.c2Out = e;

    // 4. Feedback current of the gain stage.
    const double i = (e - c.e1 + k.feedbackHistory * c.i1) * k.invG;
    c.e1 = e;
    c.i1 = i;

    // 5. Feedback network voltage: F(u) = 0 by secant-Newton steps from the prediction.
    if (fs != c.diodeRate)
    {
        c.prediction = 0.0;
        c.u1 = 0.0;
        c.diodeRate = fs;
    }

    if (! (c.k == c.invRfKnob))
    {
        c.invRfKnob = c.k;
        c.invRf = 1.0 / feedbackResistance (c.k);
    }
    const double invRf = c.invRf;
    const double capacitorScale = capacitance * fs;
    const double history = capacitorScale * (-2.0 * c.u1 + 0.5 * c.u2) - (1.0 + c.k) * i;
    const double linear = 1.5 * capacitorScale + invRf;
    constexpr double invNVt = 1.0 / nVt;

    double u = c.prediction;
    c.lastIterations = 0;
    c.lastSolveFailed = false;

    if (std::abs (u * invNVt) <= divergenceLimit)
    {
        bool converged = false;
        for (int iteration = 0; iteration < maxIterations; ++iteration)
        {
            c.lastIterations = iteration + 1;
            const bool fromTable = std::abs (u * invNVt) <= tableLimit;
            const double z0 = u * invNVt, z1 = (u + newtonStep) * invNVt;
            const double s0 = fromTable ? sinhFromTable (table, z0) : std::sinh (z0);
            const double f0 = linear * u + history + 2.0 * saturationCurrent * s0;
            if (std::abs (f0) < tolerance)
            {
                converged = true;
                break;
            }

            const double s1 = fromTable ? sinhFromTable (table, z1) : std::sinh (z1);
            const double f1 = linear * (u + newtonStep) + history + 2.0 * saturationCurrent * s1;
            const double slope = f1 - f0;
            u = (u + newtonStep) - (slope != 0.0 ? f1 * newtonStep / slope : 0.0);

            if (! (std::abs (u * invNVt) <= divergenceLimit))
                break;
        }

        if (! converged)
            c.lastSolveFailed = true;
    }
    else
    {
        c.lastSolveFailed = true;
    }

    // A step that found no root holds the last solved voltage and predicts no motion:
    // extrapolating from a guess let the voltage run away after a few failures.
    if (c.lastSolveFailed)
        u = c.u1;
    c.prediction = c.lastSolveFailed ? u : 2.0 * u - c.u1;
    c.u2 = c.u1;
    c.u1 = u;

    // 6-7. Tone network.
    if (fs != c.toneRate)
    {
        c.q1 = c.q2 = c.q3 = c.r1 = c.r2 = c.r3 = 0.0;
        c.toneRate = fs;
    }

    const double w = e + toneTap * u;
    const double r = (c.tc0 * w + c.tm0 * c.q1 + c.tm1 * c.q2 + c.tb0 * c.q3 - c.ta1 * c.r1 - c.ta0 * c.r2 - c.tc1 * c.r3) * c.tInvB1;
    c.q3 = c.q2;
    c.q2 = c.q1;
    c.q1 = w;
    c.r3 = c.r2;
    c.r2 = c.r1;
    c.r1 = r;

    // 8. Output coupling.
    const double o = k.outB * (r - 2.0 * c.rp1 + c.rp2) - k.outA1 * c.o1 - k.outA2 * c.o2;
    c.rp2 = c.rp1;
    c.rp1 = r;
    c.o2 = c.o1;
    c.o1 = o;

    // 9. Level and mix.
    const double j2 = c.mix * c.mix;
    return j2 * 2.75 * c.level * o + (1.0 - j2) * c.dryGain * x;
}

void OverdriveCircuit::processSample (double in1, double in2, double& out1, double& out2) noexcept
{
    CircuitChannelRunner::smoothTargets (params);

    const double driveKnob = 1.6 * params.s2 * params.s2 * params.s2;
    const double oneMinusS1 = 1.0 - params.s1;
    const double toneKnob = oneMinusS1 * oneMinusS1 * oneMinusS1;

    for (auto& c : circuits)
    {
        c.k = driveKnob;
        setToneKnobs (c, toneKnob, 1.0 - params.s3);
        c.mix = params.s4;
        c.dryGain = 2.0 * params.s3 * params.s3;
        c.level = 0.4 * params.s3;
    }

    runner.process (in1, in2, out1, out2, (double) params.hostRate, modelRate,
                    [this] (int ch, double s) { return tick (circuits[(size_t) ch], modelRate, s); });
}

void OverdriveCircuit::processSample (const double* const* inputs, double* const* outputs) noexcept
{
    processSample (inputs[0][0], inputs[1][0], outputs[0][0], outputs[1][0]);
}
} // namespace orvdsp
