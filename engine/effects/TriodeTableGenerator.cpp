/*
 * Fills the plate and cathode tables by solving two nested root problems at each pair of grid
 * voltage and previous cathode voltage. The outer solve finds the new cathode voltage, and for
 * each trial of it the inner solve finds the plate current. Both use one bracketed Newton routine,
 * and the tube equation returns its derivatives with its value, so slopes need no extra
 * evaluations. Along a row, the current of one node becomes the starting guess of the next.
 */
#include "TriodeTableGenerator.h"

#include <algorithm>
#include <cmath>

namespace orvdsp
{
namespace
{
struct Current
{
    double value, byGrid, byPlate; // A, and its partial derivatives (A/V)
};

// Above 30 the result differs from z by less than 1e-13, and the shortcut keeps exp from
// overflowing for large z. logistic below is the derivative of this function.
double softplus (double z) noexcept { return z > 30.0 ? z : std::log1p (std::exp (z)); }
double logistic (double z) noexcept { return z > 30.0 ? 1.0 : 1.0 / (1.0 + std::exp (-z)); }

Current koren (const TriodeTableGenerator::Circuit& t, double vgk, double vpk) noexcept
{
    if (vpk <= 0.0)
        return { 0.0, 0.0, 0.0 };
    const double s = std::sqrt (t.kvb + vpk * vpk);
    const double z = t.kp * (1.0 / t.mu + vgk / s);
    const double l = softplus (z);
    const double e1 = vpk / t.kp * l;
    // Far below cutoff softplus underflows to zero: with vgk = -50 and vpk near 0, s is about 17.3
    // and z about -1700.
    if (e1 <= 0.0)
        return { 0.0, 0.0, 0.0 };
    const double sigma = logistic (z);
    const double dE1dGrid = vpk * sigma / s;
    // Product rule: the first term comes from the factor vpk, the second from s growing with vpk
    // inside z.
    const double dE1dPlate = l / t.kp - sigma * vgk * vpk * vpk / (s * s * s);
    const double power = std::pow (e1, t.ex - 1.0);
    const double dIdE1 = 2.0 * t.ex * power / t.kg1;
    return { 2.0 * power * e1 / t.kg1, dIdE1 * dE1dGrid, dIdE1 * dE1dPlate };
}
} // namespace

TriodeTableGenerator::Circuit TriodeTableGenerator::circuitForVariant (int variant) noexcept
{
    static constexpr double cathodeResistors[] = { 1.5e3, 1.8e3, 2.2e3, 2.7e3 };
    Circuit c;
    c.cathodeResistor = cathodeResistors[std::clamp (variant, 0, 3)];
    return c;
}

double TriodeTableGenerator::plateCurrent (const Circuit& circuit, double gridCathode, double plateCathode) noexcept
{
    return koren (circuit, gridCathode, plateCathode).value;
}

namespace
{
/** A root of an increasing function inside [low, high] by Newton steps that fall back
    to bisection when they leave the bracket; at most maxIterations evaluations. */
template <typename Function>
double solveIncreasing (Function&& fn, double low, double high, double guess, int maxIterations, int& evaluations) noexcept
{
    double x = std::clamp (guess, low, high);
    for (int pass = 0; pass < maxIterations; ++pass)
    {
        ++evaluations;
        double slope = 0.0;
        const double value = fn (x, slope);
        if (value == 0.0)
            return x;
        (value > 0.0 ? high : low) = x;
        // x has just become one end of the bracket, so a usable step must land between it and the
        // other end. The negated test below also sends a NaN step to bisection.
        double next = slope > 0.0 ? x - value / slope : 0.5 * (low + high);
        if (! (next >= low && next <= high))
            next = 0.5 * (low + high);
        const double change = std::abs (next - x);
        x = next;
        if (change <= 1.0e-13 * (1.0 + std::abs (x)) || high - low <= 1.0e-15 * (1.0 + std::abs (x)))
            break;
    }
    return x;
}
} // namespace

TriodeTableGenerator::Node TriodeTableGenerator::solveNode (const Circuit& t, double modelRate, double grid, double previousCathode,
                                                            double plateCurrentGuess, int maxIterations) noexcept
{
    // The cathode node, backward Euler: C rate (vk - vk0) + vk / Rk = ip (vk), where the
    // plate current solves ip = I (grid - vk, supply - Ra ip - vk). Both sides are monotonic,
    // so each unknown has a bracket and a safeguarded Newton iteration finds it.
    const double conductance = t.cathodeCapacitor * modelRate;
    // Rearranged, the balance reads total * vk = conductance * previousCathode + ip. Putting ip =
    // 0 and ip = maxCurrent into it gives the outer bracket below.
    const double total = conductance + 1.0 / t.cathodeResistor;
    // Counts outer and inner evaluations together, while maxIterations bounds each solve
    // separately.
    int evaluations = 0;
    // Lives outside the lambda so that each inner solve starts from the current found for the
    // previous cathode trial.
    double ip = std::max (0.0, plateCurrentGuess);

    auto plateCurrentAt = [&] (double vk, double& dIpdVk) {
        // At this current the resistor drop leaves no voltage across the tube, so the root cannot
        // lie higher.
        const double highest = std::max (0.0, (t.supply - vk) / t.plateResistor);
        Current last { 0.0, 0.0, 0.0 };
        ip = solveIncreasing (
            [&] (double i, double& slope) {
                last = koren (t, grid - vk, t.supply - vk - t.plateResistor * i);
                slope = 1.0 + t.plateResistor * last.byPlate;
                return i - last.value;
            },
            0.0, highest, ip, maxIterations, evaluations);
        // Implicit differentiation of the inner equation, with the partials of the last point
        // evaluated. It only steers the outer Newton step.
        dIpdVk = -(last.byGrid + last.byPlate) / (1.0 + t.plateResistor * last.byPlate);
        return ip;
    };

    const double maxCurrent = std::max (0.0, t.supply / t.plateResistor);
    const double low = conductance * previousCathode / total;
    const double high = (conductance * previousCathode + maxCurrent) / total;
    const double vk = solveIncreasing (
        [&] (double v, double& slope) {
            double dIp = 0.0;
            const double i = plateCurrentAt (v, dIp);
            slope = total - dIp;
            return conductance * (v - previousCathode) + v / t.cathodeResistor - i;
        },
        low, high, previousCathode, maxIterations, evaluations);
    double unused = 0.0;
    // The outer solve returns a point one step past its last trial, so ip is solved again to match
    // the returned vk.
    plateCurrentAt (vk, unused);
    return { t.supply - t.plateResistor * ip, vk, evaluations };
}

void TriodeTableGenerator::generate (int variant, double modelRate, std::vector<float>& plate, std::vector<float>& cathode)
{
    const auto circuit = circuitForVariant (variant);
    plate.resize (static_cast<size_t> (numEntries));
    cathode.resize (static_cast<size_t> (numEntries));
    for (int r = 0; r < gridSize; ++r)
    {
        const double grid = lowestGridVolts + gridStepVolts * r;
        double guess = 0.0;
        for (int c = 0; c < gridSize; ++c)
        {
            const auto node = solveNode (circuit, modelRate, grid, cathodeStepVolts * c, guess);
            // Recovers the current from the resistor drop: a 150 V plate gives (250 - 150) /
            // 100000 = 1 mA.
            guess = (circuit.supply - node.plate) / circuit.plateResistor;
            const auto index = static_cast<size_t> (r * gridSize + c);
            plate[index] = static_cast<float> (node.plate);
            cathode[index] = static_cast<float> (node.cathode);
        }
    }
}
} // namespace orvdsp
