#include "GrungeCircuit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace orvdsp
{
namespace
{
    constexpr double T = 1.0 / 192000.0;
    constexpr double supply = 9.0;

    // Two first-order high-pass sections (time constants tau1, tau2) as one bilinear
    // second-order section: y = b (x - 2 x1 + x2) - a1 y1 - a2 y2.
    struct Coupling
    {
        double b, a1, a2;
    };

    constexpr Coupling makeCoupling (double tau1, double tau2)
    {
        const double p = 4.0 * tau1 * tau2;
        const double k = 2.0 * T * tau1 + 2.0 * T * tau2 + p + T * T;
        return { p / k, (2.0 * T * T - 8.0 * tau1 * tau2) / k, (p - 2.0 * T * tau2 - 2.0 * T * tau1 + T * T) / k };
    }

    constexpr Coupling inputCoupling = makeCoupling (0.014399407407407408, 0.047);
    constexpr Coupling outputCoupling = makeCoupling (0.038454545454545457, 0.1);

    // State-space stage at 192 kHz.
    constexpr double k0 = -0.9931680893008865, k1 = 0.005603352309442401, k2 = 0.0005206592360383534,
                     k3 = -1.0534302341751673, k4 = -0.07452532354375412, k5 = -0.09581462072114752;
    constexpr double e0 = 0.996584044650443, e1 = 0.0026034404231099293, e2 = 0.526715117087584, e3 = -0.47909964799312704;
    constexpr double f0 = -0.003415955349556916, f1 = 0.0026034404231099293, f2 = 0.526715117087584, f3 = -0.47909964799312704;
    constexpr double g0 = -55.218530842777234, g1 = -26.03440423109929, g2 = -29.184126611679055, g3 = 4790.996479931269;
    constexpr double a0 = 0.9931680893008865, a1 = -0.005603352309442401, a2 = -0.0005206592360383534,
                     a3 = -1.0534302341751673, a4 = -0.07452532354375412, a5 = -0.09581462072114752,
                     a6 = -5.2065923603969005e-05, a7 = -5.096522378785497e-05, a8 = 0.9998945279671986;
    constexpr double b0 = 0.003415955349556916, b1 = -0.0026034404231099293, b2 = 0.526715117087584,
                     b3 = -0.47909964799312704, b4 = 2.603296180199411e-05, b5 = 2.6688630307220655e-05;
    constexpr double c0 = 55.218530842777234, c1 = 26.03440423109929, c2 = -29.184126611679055,
                     c3 = 4790.996479931269, c4 = -0.0014424291778576514, c5 = -0.2668863030722065;

    // Diode stage at 192 kHz.
    constexpr double q0 = 0.7887906241012363, q1 = -0.2112093758987634, q2 = -0.004493816508484472,
                     q3 = 0.9955061834915157, q4 = 0.1056046879493816, q5 = 0.002246908254242143,
                     q6 = -232.9154458465151, q7 = 0.5851323578756064;
    constexpr double diodeScale = 5.04e-9; // two diodes of 2.52e-9 A
    constexpr double diodeNVt = 0.0453;
    constexpr double diodeFeedback = 232.9154458465151;
    constexpr double diodeLowP = -25.0;
    constexpr double diodeStepP = 0.00045;

    // Transistor of the state-space stage.
    constexpr double transistorIs = 6.734e-15;
    constexpr double betaF = 200.0;
    constexpr double betaR = 0.1;
    constexpr double transistorVt = 0.0272;
    constexpr int maxSolverIterations = 100;

    // Table grids.
    constexpr double pALow = -10.0, pASpan = 9.5;
    constexpr double pBLow = -0.64, pBSpan = 1.39;

    struct Currents
    {
        double ib, ic, dibdBe, dibdBc, dicdBe, dicdBc;
    };

    Currents transistor (double vbe, double vbc) noexcept
    {
        const double ebe = std::exp (std::min (vbe / transistorVt, 700.0));
        const double ebc = std::exp (std::min (vbc / transistorVt, 700.0));
        Currents c;
        c.ib = transistorIs / betaF * (ebe - 1.0) + transistorIs / betaR * (ebc - 1.0);
        c.ic = transistorIs * (ebe - ebc) - transistorIs / betaR * (ebc - 1.0);
        c.dibdBe = transistorIs / betaF * ebe / transistorVt;
        c.dibdBc = transistorIs / betaR * ebc / transistorVt;
        c.dicdBe = transistorIs * ebe / transistorVt;
        c.dicdBc = -transistorIs * (1.0 + 1.0 / betaR) * ebc / transistorVt;
        return c;
    }

    // Base-collector voltage for a given base-emitter voltage: the root of
    // R(vbc) = vbc - pA - g2 ib - g3 ic, which rises monotonically. Safeguarded Newton.
    double solveCollector (double pA, double vbe, double guess) noexcept
    {
        double lo = pA - 1.0, hi = 1.0;
        double x = (guess > lo && guess < hi) ? guess : 0.5 * (lo + hi);
        for (int i = 0; i < maxSolverIterations; ++i)
        {
            const auto c = transistor (vbe, x);
            const double r = x - pA - g2 * c.ib - g3 * c.ic;
            if (r > 0.0) hi = x; else lo = x;
            const double dr = 1.0 - g2 * c.dibdBc - g3 * c.dicdBc;
            double next = x - r / dr;
            if (! (next > lo && next < hi))
                next = 0.5 * (lo + hi);
            if (std::abs (next - x) < 1e-14 || hi - lo < 1e-14)
                return next;
            x = next;
        }
        return x;
    }

    // Both junction voltages by a plain Newton step from a nearby solution; false when it
    // does not settle within a few steps (the caller then uses the safeguarded solver).
    bool refineJunctions (double pA, double pB, double& vbe, double& vbc) noexcept
    {
        double x = vbe, y = vbc;
        for (int i = 0; i < 12; ++i)
        {
            const auto c = transistor (x, y);
            const double r1 = x - pB - g0 * c.ib - g1 * c.ic;
            const double r2 = y - pA - g2 * c.ib - g3 * c.ic;
            const double j11 = 1.0 - g0 * c.dibdBe - g1 * c.dicdBe, j12 = -g0 * c.dibdBc - g1 * c.dicdBc;
            const double j21 = -g2 * c.dibdBe - g3 * c.dicdBe, j22 = 1.0 - g2 * c.dibdBc - g3 * c.dicdBc;
            const double det = j11 * j22 - j12 * j21;
            if (! (std::abs (det) > 0.0))
                return false;
            const double dx = (r1 * j22 - r2 * j12) / det, dy = (j11 * r2 - j21 * r1) / det;
            if (! (std::abs (dx) < 0.05 && std::abs (dy) < 0.05))
                return false;
            x -= dx;
            y -= dy;
            if (std::abs (dx) < 1e-13 && std::abs (dy) < 1e-13)
            {
                vbe = x;
                vbc = y;
                return true;
            }
        }
        return false;
    }

    // Base-emitter voltage: the root of R(vbe) = vbe - pB - g0 ib - g1 ic with the
    // collector solved inside. Safeguarded Newton with the total derivative.
    void solveJunctions (double pA, double pB, double& vbe, double& vbc) noexcept
    {
        double lo = std::min (pB, 0.3) - 0.02, hi = pB + 0.02;
        double x = (vbe > lo && vbe < hi) ? vbe : 0.5 * (lo + hi);
        double y = vbc;
        for (int i = 0; i < maxSolverIterations; ++i)
        {
            y = solveCollector (pA, x, y);
            const auto c = transistor (x, y);
            const double r = x - pB - g0 * c.ib - g1 * c.ic;
            if (r > 0.0) hi = x; else lo = x;
            const double r2dBc = 1.0 - g2 * c.dibdBc - g3 * c.dicdBc;
            const double r2dBe = -g2 * c.dibdBe - g3 * c.dicdBe;
            const double dBc = -r2dBe / r2dBc;
            const double dr = 1.0 - g0 * (c.dibdBe + c.dibdBc * dBc) - g1 * (c.dicdBe + c.dicdBc * dBc);
            double next = x - r / dr;
            if (! (next > lo && next < hi))
                next = 0.5 * (lo + hi);
            const bool done = std::abs (next - x) < 1e-14 || hi - lo < 1e-14;
            x = next;
            if (done)
                break;
        }
        vbe = x;
        vbc = solveCollector (pA, x, y);
    }

    // Diode current for p: l = (p - nVt w) / R where A sinh(w) + nVt w / R = p / R, solved
    // for |p| by Newton from the right (the function is convex there), sign restored.
    double diodeCurrent (double p) noexcept
    {
        const double ap = std::abs (p);
        if (ap == 0.0)
            return 0.0;
        double w = std::asinh (ap / (diodeFeedback * diodeScale));
        for (int i = 0; i < maxSolverIterations; ++i)
        {
            const double gv = diodeScale * std::sinh (w) + diodeNVt * w / diodeFeedback - ap / diodeFeedback;
            const double dg = diodeScale * std::cosh (w) + diodeNVt / diodeFeedback;
            const double next = w - gv / dg;
            if (std::abs (next - w) < 1e-15 * std::max (1.0, std::abs (w)))
            {
                w = next;
                break;
            }
            w = next;
        }
        const double l = (ap - diodeNVt * w) / diodeFeedback;
        return p < 0.0 ? -l : l;
    }

    // Index and fraction of a table coordinate z over 0..last: below 0 (or not a number)
    // index 0 with fraction 0, from last up index last - 1 with fraction 1.
    inline void axis (double z, int last, int& index, double& fraction) noexcept
    {
        if (! (z >= 0.0))
        {
            index = 0;
            fraction = 0.0;
        }
        else if (z >= (double) last)
        {
            index = last - 1;
            fraction = 1.0;
        }
        else
        {
            index = (int) z;
            fraction = z - (double) index;
        }
    }
    // Bilinear read of U and V (interleaved) at (row, column), border-clamped: (U, V) as
    // the two lanes, each blended as ((w00 t00 + w01 t01) + (w10 t10 + w11 t11)).
    inline CircuitLanes uvAt (const double* uv, double row, double column) noexcept
    {
        int r, c;
        double fr, fc;
        axis (row, GrungeCircuit::tableSize - 1, r, fr);
        axis (column, GrungeCircuit::tableSize - 1, c, fc);
        const double* t0 = uv + ((size_t) r * GrungeCircuit::tableSize + (size_t) c) * 2;
        const double* t1 = t0 + GrungeCircuit::tableSize * 2;
        const double w00 = (1.0 - fr) * (1.0 - fc), w01 = (1.0 - fr) * fc, w10 = fr * (1.0 - fc), w11 = fr * fc;
        return (w00 * CircuitLanes::load (t0) + w01 * CircuitLanes::load (t0 + 2))
             + (w10 * CircuitLanes::load (t1) + w11 * CircuitLanes::load (t1 + 2));
    }

    inline void lookupPair (const double* uv, double row, double column, double& u, double& v) noexcept
    {
        const CircuitLanes blended = uvAt (uv, row, column);
        u = blended.first();
        v = blended.second();
    }

    struct Junctions
    {
        double vbe = 0.0, vbc = 0.0;
    };

    struct Tables
    {
        std::vector<double> uv, diode; // uv: U and V interleaved per grid point
        // Quiescent state of the state-space stage on these tables (zero input).
        double x0 = -0.655481753, x1 = -4.06590807, x2 = 4.72138982, uPrev = 2.0960507e-6, vPrev = 0.00041921015;

        Tables()
            : uv ((size_t) GrungeCircuit::tableSize * GrungeCircuit::tableSize * 2),
              diode ((size_t) GrungeCircuit::diodeTableSize)
        {
            const int n = GrungeCircuit::tableSize;

            // Each row starts from the solution at its first column, and that one from the
            // row before's. Those first columns are solved in order here; the rows then
            // depend on nothing but their own start, so they are split over a few threads
            // with the same values to the bit as one thread would give.
            std::vector<Junctions> rowStart ((size_t) n);
            {
                double vbe = 0.0, vbc = 0.0;
                for (int r = 0; r < n; ++r)
                {
                    const double pB = pBLow + pBSpan * r / 1000.0;
                    const double pA = pALow + pASpan * 0 / 1000.0;
                    if (r == 0 || ! refineJunctions (pA, pB, vbe, vbc))
                        solveJunctions (pA, pB, vbe, vbc);
                    rowStart[(size_t) r] = { vbe, vbc };
                }
            }

            // Each part fills a share of the rows and of the diode table (a plain function
            // of its point).
            const int parts = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 4u);
            const auto fillPart = [this, n, parts, &rowStart] (int part, int partCount) {
                for (int r = n * part / parts, end = n * (part + partCount) / parts; r < end; ++r)
                {
                    const double pB = pBLow + pBSpan * r / 1000.0;
                    double vbe = rowStart[(size_t) r].vbe, vbc = rowStart[(size_t) r].vbc;
                    for (int c = 0; c < n; ++c)
                    {
                        const double pA = pALow + pASpan * c / 1000.0;
                        if (c > 0 && ! refineJunctions (pA, pB, vbe, vbc))
                            solveJunctions (pA, pB, vbe, vbc);
                        const auto cur = transistor (vbe, vbc);
                        uv[(size_t) (r * n + c) * 2] = cur.ib;
                        uv[(size_t) (r * n + c) * 2 + 1] = cur.ic;
                    }
                }
                constexpr int d = GrungeCircuit::diodeTableSize;
                for (int i = d * part / parts, end = d * (part + partCount) / parts; i < end; ++i)
                    diode[(size_t) i] = diodeCurrent (diodeLowP + diodeStepP * i);
            };

            std::vector<std::thread> helpers;
            int part = 0;
            for (; part < parts - 1; ++part)
            {
                try
                {
                    helpers.emplace_back (fillPart, part, 1);
                }
                catch (const std::system_error&)
                {
                    break; // no more threads: this one fills the rest
                }
            }
            fillPart (part, parts - part);
            for (auto& helper : helpers)
                helper.join();

            settle();
        }

        // Runs the state-space stage with zero input from the nominal 9-volt operating point
        // until it stops moving (at most two seconds of model time), so a circuit that starts
        // from the result makes no start-up thump.
        void settle() noexcept
        {
            for (int pass = 0; pass < 384000; ++pass)
            {
                const double pA = k3 * x0 + k4 * x1 + k5 * x2 + supply * e3 + supply * f3 + g2 * uPrev + g3 * vPrev;
                const double pB = k0 * x0 + k1 * x1 + k2 * x2 + supply * e1 + supply * f1 + g0 * uPrev + g1 * vPrev;
                double cu, cv;
                lookupPair (uv.data(), (pB - pBLow) * (1000.0 / pBSpan), (pA - pALow) * (1000.0 / pASpan), cu, cv);
                const double sS = 2.0 * supply, sU = uPrev + cu, sV = vPrev + cv;
                const double n0 = a0 * x0 + a1 * x1 + a2 * x2 + b1 * sS + c0 * sU + c1 * sV;
                const double n1 = a3 * x0 + a4 * x1 + a5 * x2 + b3 * sS + c2 * sU + c3 * sV;
                const double n2 = a6 * x0 + a7 * x1 + a8 * x2 + b5 * sS + c4 * sU + c5 * sV;
                const double change = std::abs (n0 - x0) + std::abs (n1 - x1) + std::abs (n2 - x2);
                x0 = n0;
                x1 = n1;
                x2 = n2;
                uPrev = cu;
                vPrev = cv;
                if (change < 1e-15)
                    break;
            }
        }
    };

    // The tables are built once, on first use; later reads skip the guarded static.
    std::atomic<const Tables*> builtTables { nullptr };

    const Tables& buildTables()
    {
        static const Tables t;
        builtTables.store (&t, std::memory_order_release);
        return t;
    }

    inline const Tables& tables()
    {
        const auto* t = builtTables.load (std::memory_order_acquire);
        return t != nullptr ? *t : buildTables();
    }

    // The table reads of one tick: U and V at (row, column) and the diode current at z.
    inline void readCurrents (const double* uv, double row, double column, double& u, double& v) noexcept
    {
        lookupPair (uv, row, column, u, v);
    }

    inline void readCurrents (const double* uv, CircuitLanes row, CircuitLanes column, CircuitLanes& u, CircuitLanes& v) noexcept
    {
        CircuitLanes::transpose (uvAt (uv, row.first(), column.first()), uvAt (uv, row.second(), column.second()), u, v);
    }

    inline double diodeAt (const double* diode, double z) noexcept
    {
        int index;
        double fraction;
        axis (z, GrungeCircuit::diodeTableSize - 1, index, fraction);
        return (1.0 - fraction) * diode[(size_t) index] + fraction * diode[(size_t) index + 1];
    }

    inline CircuitLanes diodeAt (const double* diode, CircuitLanes z) noexcept
    {
        return { diodeAt (diode, z.first()), diodeAt (diode, z.second()) };
    }

    // The tick's constants by name. Two circuits read them as lane pairs kept in memory
    // (SSE2 has no cheap way to spread a constant over both lanes), one reads them as
    // plain constants; the values are the same.
    enum TickConstant : size_t
    {
        t_k0,
        t_k1,
        t_k2,
        t_k3,
        t_k4,
        t_k5,
        t_e0,
        t_e2,
        t_f0,
        t_f2,
        t_g0,
        t_g1,
        t_g2,
        t_g3,
        t_a0,
        t_a1,
        t_a2,
        t_a3,
        t_a4,
        t_a5,
        t_a6,
        t_a7,
        t_a8,
        t_b0,
        t_b2,
        t_b4,
        t_c0,
        t_c1,
        t_c2,
        t_c3,
        t_c4,
        t_c5,
        t_q0,
        t_q1,
        t_q2,
        t_q3,
        t_q4,
        t_q5,
        t_q6,
        t_q7,
        t_pAConstant,
        t_pBConstant,
        t_inB,
        t_inA1,
        t_inA2,
        t_pALow,
        t_pAScale,
        t_pBLow,
        t_pBScale,
        t_b1S,
        t_b3S,
        t_b5S,
        t_diodeLow,
        t_diodeScale,
        t_toneA1,
        t_toneA2,
        t_outB,
        t_outA1,
        t_outA2,
        tickConstantCount
    };

    constexpr std::array<double, tickConstantCount> makeTickConstants()
    {
        std::array<double, tickConstantCount> t {};
        t[t_k0] = k0;
        t[t_k1] = k1;
        t[t_k2] = k2;
        t[t_k3] = k3;
        t[t_k4] = k4;
        t[t_k5] = k5;
        t[t_e0] = e0;
        t[t_e2] = e2;
        t[t_f0] = f0;
        t[t_f2] = f2;
        t[t_g0] = g0;
        t[t_g1] = g1;
        t[t_g2] = g2;
        t[t_g3] = g3;
        t[t_a0] = a0;
        t[t_a1] = a1;
        t[t_a2] = a2;
        t[t_a3] = a3;
        t[t_a4] = a4;
        t[t_a5] = a5;
        t[t_a6] = a6;
        t[t_a7] = a7;
        t[t_a8] = a8;
        t[t_b0] = b0;
        t[t_b2] = b2;
        t[t_b4] = b4;
        t[t_c0] = c0;
        t[t_c1] = c1;
        t[t_c2] = c2;
        t[t_c3] = c3;
        t[t_c4] = c4;
        t[t_c5] = c5;
        t[t_q0] = q0;
        t[t_q1] = q1;
        t[t_q2] = q2;
        t[t_q3] = q3;
        t[t_q4] = q4;
        t[t_q5] = q5;
        t[t_q6] = q6;
        t[t_q7] = q7;
        t[t_pAConstant] = supply * e3 + supply * f3;
        t[t_pBConstant] = supply * e1 + supply * f1;
        t[t_inB] = inputCoupling.b;
        t[t_inA1] = inputCoupling.a1;
        t[t_inA2] = inputCoupling.a2;
        t[t_pALow] = pALow;
        t[t_pAScale] = 1000.0 / pASpan;
        t[t_pBLow] = pBLow;
        t[t_pBScale] = 1000.0 / pBSpan;
        t[t_b1S] = b1 * (2.0 * supply);
        t[t_b3S] = b3 * (2.0 * supply);
        t[t_b5S] = b5 * (2.0 * supply);
        t[t_diodeLow] = diodeLowP;
        t[t_diodeScale] = 100000.0 / 45.0;
        t[t_toneA1] = 1.956229466591808;
        t[t_toneA2] = 0.9565591410688413;
        t[t_outB] = outputCoupling.b;
        t[t_outA1] = outputCoupling.a1;
        t[t_outA2] = outputCoupling.a2;
        return t;
    }

    constexpr std::array<double, tickConstantCount> tickConstants = makeTickConstants();
    static_assert (tickConstantCount == std::tuple_size<decltype (GrungeCircuit::PairCircuit::constants)>::value);

    // Knob-derived gains of the diode drive and the output, as a circuit computes them on
    // the fly and as the pair keeps them (same values, computed when the knobs change).
    inline double diodeDrive (const GrungeCircuit::Circuit& c) noexcept { return 0.4 + 0.6 * c.S; }
    inline CircuitLanes diodeDrive (const GrungeCircuit::PairCircuit& c) noexcept { return c.diodeDrive; }
    inline double levelGain (const GrungeCircuit::Circuit& c) noexcept { return c.level * c.level * c.level * 3.0; }
    inline CircuitLanes levelGain (const GrungeCircuit::PairCircuit& c) noexcept { return c.levelGain; }
    inline double dryShare (const GrungeCircuit::Circuit& c) noexcept { return 1.0 - c.mix * c.mix; }
    inline CircuitLanes dryShare (const GrungeCircuit::PairCircuit& c) noexcept { return c.dryShare; }
    inline double wetShare (const GrungeCircuit::Circuit& c) noexcept { return c.mix * c.mix; }
    inline CircuitLanes wetShare (const GrungeCircuit::PairCircuit& c) noexcept { return c.wetShare; }

    // One 192 kHz sample of a circuit (V = double, C = Circuit, K = tickConstants) or of
    // both channels at once (V = CircuitLanes, C = PairCircuit, K = the pair's copy): one
    // body, so each lane gets the same bits.
    template <typename V, typename C>
    inline V tickBody (C& c, V x, const std::array<V, tickConstantCount>& K, const double* uv, const double* diode) noexcept
    {
        // Terms that depend only on the previous sample are summed first, so they overlap
        // with the chain that carries the new input.
        const V pAHistory = (K[t_k3] * c.x0 + K[t_k4] * c.x1) + (K[t_k5] * c.x2 + K[t_f2] * c.M) + (K[t_pAConstant] + (K[t_g2] * c.uPrev + K[t_g3] * c.vPrev));
        const V pBHistory = (K[t_k0] * c.x0 + K[t_k1] * c.x1) + (K[t_k2] * c.x2 + K[t_f0] * c.M) + (K[t_pBConstant] + (K[t_g0] * c.uPrev + K[t_g1] * c.vPrev));

        // 1. Input coupling (2 x as x + x: the same value, no constant).
        const V a = K[t_inB] * (x - (c.xi1 + c.xi1) + c.xi2) - (K[t_inA1] * c.ao1 + K[t_inA2] * c.ao2);
        c.xi2 = c.xi1;
        c.xi1 = x;
        c.ao2 = c.ao1;
        c.ao1 = a;

        // 2. State-space stage: controls, table currents, new states.
        const V pA = pAHistory + K[t_e2] * a;
        const V pB = pBHistory + K[t_e0] * a;
        const V cA = (pA - K[t_pALow]) * K[t_pAScale];
        const V cB = (pB - K[t_pBLow]) * K[t_pBScale];
        V u, v;
        readCurrents (uv, cB, cA, u, v);

        const V sA = c.M + a, sU = c.uPrev + u, sV = c.vPrev + v;
        const V nx0 = K[t_a0] * c.x0 + K[t_a1] * c.x1 + K[t_a2] * c.x2 + K[t_b0] * sA + K[t_b1S] + K[t_c0] * sU + K[t_c1] * sV;
        const V nx1 = K[t_a3] * c.x0 + K[t_a4] * c.x1 + K[t_a5] * c.x2 + K[t_b2] * sA + K[t_b3S] + K[t_c2] * sU + K[t_c3] * sV;
        const V nx2 = K[t_a6] * c.x0 + K[t_a7] * c.x1 + K[t_a8] * c.x2 + K[t_b4] * sA + K[t_b5S] + K[t_c4] * sU + K[t_c5] * sV;
        c.x0 = nx0;
        c.x1 = nx1;
        c.x2 = nx2;
        const V g = a - nx0 - nx1 - nx2;
        c.M = a;
        c.uPrev = u;
        c.vPrev = v;

        // 3. Gain stage.
        const V h = (c.gainD1 * g + c.gainC0 * c.gi1 + c.gainE2 * c.gi2 - c.gainC0 * c.ho1 - c.gainD0 * c.ho2) * c.gainInvC1;
        c.gi2 = c.gi1;
        c.gi1 = g;
        c.ho2 = c.ho1;
        c.ho1 = h;

        // 4. Diode clipper from the current table.
        const V X = h * diodeDrive (c);
        const V sX = X + c.XPrev;
        const V p = K[t_q0] * c.dA + K[t_q1] * c.dB + K[t_q4] * sX + K[t_q6] * c.lPrev;
        const V l = diodeAt (diode, (p - K[t_diodeLow]) * K[t_diodeScale]);
        const V sL = l + c.lPrev;
        const V ndA = K[t_q0] * c.dA + K[t_q1] * c.dB + K[t_q4] * sX + K[t_q6] * sL;
        const V ndB = K[t_q2] * c.dA + K[t_q3] * c.dB + K[t_q5] * sX + K[t_q7] * sL;
        c.dA = ndA;
        c.dB = ndB;
        c.XPrev = X;
        c.lPrev = l;

        // 5. Tone stage.
        const V y = c.toneB0 * ndA + c.toneB1 * c.w1 + c.toneB2 * c.w2 + K[t_toneA1] * c.y1 - K[t_toneA2] * c.y2;
        c.w2 = c.w1;
        c.w1 = ndA;
        c.y2 = c.y1;
        c.y1 = y;

        // 6. Output coupling.
        const V o = K[t_outB] * (y - (c.ri1 + c.ri1) + c.ri2) - K[t_outA1] * c.oo1 - K[t_outA2] * c.oo2;
        c.ri2 = c.ri1;
        c.ri1 = y;
        c.oo2 = c.oo1;
        c.oo1 = o;

        // 7. Level and mix.
        return levelGain (c) * (dryShare (c) * x + wetShare (c) * o);
    }

} // namespace

GrungeCircuit::GrungeCircuit (CircuitParams& p)
    : params (p)
{
    const auto& t = tables();
    for (auto& c : circuits)
    {
        setKnobs (c, 0.5, 0.5);
        c.x0 = t.x0;
        c.x1 = t.x1;
        c.x2 = t.x2;
        c.uPrev = t.uPrev;
        c.vPrev = t.vPrev;
    }
}

double GrungeCircuit::tableU (int row, int column) noexcept
{
    return tables().uv[((size_t) std::clamp (row, 0, tableSize - 1) * tableSize + (size_t) std::clamp (column, 0, tableSize - 1)) * 2];
}

double GrungeCircuit::tableV (int row, int column) noexcept
{
    return tables().uv[((size_t) std::clamp (row, 0, tableSize - 1) * tableSize + (size_t) std::clamp (column, 0, tableSize - 1)) * 2 + 1];
}
const double* GrungeCircuit::diodeTable() noexcept { return tables().diode.data(); }

double GrungeCircuit::solveDiode (double p) noexcept
{
    return diodeCurrent (p);
}

void GrungeCircuit::solveStateSpace (double pA, double pB, double& u, double& v) noexcept
{
    double vbe = std::min (pB, 0.5), vbc = pA;
    solveJunctions (pA, pB, vbe, vbc);
    const auto c = transistor (vbe, vbc);
    u = c.ib;
    v = c.ic;
}

void GrungeCircuit::lookupCurrents (double row, double column, double& u, double& v) noexcept
{
    lookupPair (tables().uv.data(), row, column, u, v);
}

void GrungeCircuit::setKnobs (Circuit& c, double gainKnob, double toneKnob) noexcept
{
    if (gainKnob != c.S || ! c.designed)
    {
        const double s = gainKnob, s2 = s * s;
        c.S = s;
        c.gainD0 = 10.5546085390665 * s - 0.9999502559332236 - 9.168826388232544 * s2;
        c.gainD1 = 9.600000000000001 * s + 1.0 - 9.168826388232544 * s2;
        c.gainC0 = -19.19952245695895 * s + 4.974406677643524e-05 + 18.33765277646509 * s2;
        const double c1 = 8.644913917892444 * s + 1.0 - 9.168826388232544 * s2;
        c.gainInvC1 = c1 != 0.0 ? 1.0 / c1 : 0.0;
        c.gainE2 = 9.599522456958947 * s - 0.9999502559332236 - 9.168826388232544 * s2;
    }

    if (toneKnob != c.Q || ! c.designed)
    {
        c.Q = toneKnob;
        c.toneB0 = 0.6754501747565896 * toneKnob + 0.003712059165748678;
        c.toneB1 = -1.35000701589231 * toneKnob + 0.0001265949991806628;
        c.toneB2 = 0.6743669486369489 * toneKnob - 0.003585464166568015;
    }

    c.designed = true;
}

double GrungeCircuit::tick (Circuit& c, double /*rate*/, double x) noexcept
{
    const auto& t = tables();
    return tickBody (c, x, tickConstants, t.uv.data(), t.diode.data());
}

CircuitLanes GrungeCircuit::tickPair (Circuit& a, Circuit& b, CircuitLanes x) noexcept
{
    const auto& t = tables();
    PairCircuit p;
    pack (a, b, p);
    const auto y = tickBody (p, x, p.constants, t.uv.data(), t.diode.data());
    unpack (p, a, b);
    return y;
}

namespace
{
    // The running state and the knobs as they sit in a circuit and in the pair, in step.
    using CircuitField = double GrungeCircuit::Circuit::*;
    using PairField = CircuitLanes GrungeCircuit::PairCircuit::*;
    using C = GrungeCircuit::Circuit;
    using P = GrungeCircuit::PairCircuit;

    constexpr CircuitField circuitState[] = { &C::xi1, &C::xi2, &C::ao1, &C::ao2, &C::x0, &C::x1, &C::x2, &C::M, &C::uPrev,
                                              &C::vPrev, &C::gi1, &C::gi2, &C::ho1, &C::ho2, &C::dA, &C::dB, &C::XPrev,
                                              &C::lPrev, &C::w1, &C::w2, &C::y1, &C::y2, &C::ri1, &C::ri2, &C::oo1, &C::oo2 };
    constexpr PairField pairState[] = { &P::xi1, &P::xi2, &P::ao1, &P::ao2, &P::x0, &P::x1, &P::x2, &P::M, &P::uPrev,
                                        &P::vPrev, &P::gi1, &P::gi2, &P::ho1, &P::ho2, &P::dA, &P::dB, &P::XPrev,
                                        &P::lPrev, &P::w1, &P::w2, &P::y1, &P::y2, &P::ri1, &P::ri2, &P::oo1, &P::oo2 };
    constexpr CircuitField circuitKnobs[] = { &C::S, &C::gainD0, &C::gainD1, &C::gainC0, &C::gainE2, &C::gainInvC1,
                                              &C::toneB0, &C::toneB1, &C::toneB2, &C::level, &C::mix };
    constexpr PairField pairKnobs[] = { &P::S, &P::gainD0, &P::gainD1, &P::gainC0, &P::gainE2, &P::gainInvC1,
                                        &P::toneB0, &P::toneB1, &P::toneB2, &P::level, &P::mix };
    static_assert (std::size (circuitState) == std::size (pairState) && std::size (circuitKnobs) == std::size (pairKnobs));

    void packKnobs (const C& a, const C& b, P& p) noexcept
    {
        for (size_t i = 0; i < std::size (pairKnobs); ++i)
            p.*pairKnobs[i] = CircuitLanes (a.*circuitKnobs[i], b.*circuitKnobs[i]);
        p.diodeDrive = CircuitLanes (diodeDrive (a), diodeDrive (b));
        p.levelGain = CircuitLanes (levelGain (a), levelGain (b));
        p.dryShare = CircuitLanes (dryShare (a), dryShare (b));
        p.wetShare = CircuitLanes (wetShare (a), wetShare (b));
    }
} // namespace

void GrungeCircuit::pack (const Circuit& a, const Circuit& b, PairCircuit& p) noexcept
{
    for (size_t i = 0; i < std::size (pairState); ++i)
        p.*pairState[i] = CircuitLanes (a.*circuitState[i], b.*circuitState[i]);
    packKnobs (a, b, p);
    for (size_t i = 0; i < tickConstants.size(); ++i)
        p.constants[i] = CircuitLanes::both (tickConstants[i]);
}

void GrungeCircuit::unpack (const PairCircuit& p, Circuit& a, Circuit& b) noexcept
{
    for (size_t i = 0; i < std::size (pairState); ++i)
    {
        a.*circuitState[i] = (p.*pairState[i]).first();
        b.*circuitState[i] = (p.*pairState[i]).second();
    }
}

void GrungeCircuit::unpack() const noexcept
{
    if (packed)
    {
        unpack (pair, circuits[0], circuits[1]);
        packed = false;
    }
}

void GrungeCircuit::processSample (double in1, double in2, double& out1, double& out2) noexcept
{
    CircuitChannelRunner::smoothTargets (params);

    if (params.s1 != toneSource)
    {
        toneSource = params.s1;
        toneKnob = std::pow (std::max (params.s1, 0.0), 1.2);
    }

    // The knobs settle once the smoothing has converged: skip the work while they hold.
    const std::array<double, 4> knobs { params.s2, toneKnob, params.s3, params.s4 };
    if (knobs != knobsSet)
    {
        knobsSet = knobs;
        for (auto& c : circuits)
        {
            setKnobs (c, params.s2, toneKnob);
            c.level = params.s3;
            c.mix = params.s4;
        }
        if (packed)
            packKnobs (circuits[0], circuits[1], pair);
    }

    const auto& t = tables();
    const double* uv = t.uv.data();
    const double* diode = t.diode.data();

    runner.process (
        in1, in2, out1, out2, (double) params.hostRate, modelRate,
        [this, uv, diode] (int ch, double s) {
            unpack();
            return tickBody (circuits[(size_t) ch], s, tickConstants, uv, diode);
        },
        [this, uv, diode] (double sa, double sb, double& ya, double& yb) {
            if (! packed)
            {
                pack (circuits[0], circuits[1], pair);
                packed = true;
            }
            const auto y = tickBody (pair, CircuitLanes (sa, sb), pair.constants, uv, diode);
            ya = y.first();
            yb = y.second();
        });
}

void GrungeCircuit::processSample (const double* const* inputs, double* const* outputs) noexcept
{
    processSample (inputs[0][0], inputs[1][0], outputs[0][0], outputs[1][0]);
}
} // namespace orvdsp
