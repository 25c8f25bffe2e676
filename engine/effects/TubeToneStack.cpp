/*
 * Turns three knob positions into the coefficients of a third-order recursive filter and runs it
 * one sample at a time. design computes the analog network's polynomials, maps them to z and keeps
 * the result in the members that step reads. Until design has run, the coefficients are zero and
 * step returns 0 for finite input.
 */
#include "TubeToneStack.h"

namespace orvdsp
{
void TubeToneStack::design (double rate, double k1, double k2, double k3) noexcept
{
    if (rate == designedRate && k1 == designedKnob1 && k2 == designedKnob2 && k3 == designedKnob3)
        return;
    designedRate = rate;
    designedKnob1 = k1;
    designedKnob2 = k2;
    designedKnob3 = k3;

    const double e = k1 * k1 * k1 * k1 * k1;
    const double d1 = 0.000484 * k2 + 0.02247 * e + 0.00204974;
    const double d2 = 1.892924e-5 * e - 6.207784e-8 * k2 + 1.087548e-5 * e * k2 - 2.3926056e-7 * k2 * k2 + 5.6658008e-7;
    const double d3 = 1.6515048e-9 * e - 8.47772464e-12 * k2 + 1.26615368e-9 * e * k2 - 2.785538096e-11 * k2 * k2 + 3.63331056e-11;
    const double p1 = 0.0001034 * k3 + 0.000484 * k2 + 0.02247 * e + 0.00049434;
    const double p2 = 2.95724e-6 * e + 2.8930616e-7 * k2 + 1.501368e-7 * k3 - 2.3926056e-7 * k2 * k2 + 1.087548e-5 * e * k2 + 6.505928e-8;
    const double p3 = 1.6515048e-9 * e * k3 - 3.63331056e-11 * k2 * k3 + 3.63331056e-11 * k3 + 2.785538096e-11 * k2
                      + 1.26615368e-9 * e * k2 - 2.785538096e-11 * k2 * k2;

    // The mapping puts s = w * (1 - 1/z) / (1 + 1/z). All A and B terms carry a flipped sign,
    // which cancels in the divisions by A0.
    const double w = 2.0 * rate, w2 = w * w, w3 = w2 * w;
    const double A0 = -(1.0 + d1 * w + d2 * w2 + d3 * w3);
    const double A1 = -3.0 - d1 * w + d2 * w2 + 3.0 * d3 * w3;
    const double A2 = -3.0 + d1 * w + d2 * w2 - 3.0 * d3 * w3;
    const double A3 = -1.0 + d1 * w - d2 * w2 + d3 * w3;
    const double B0 = -(p1 * w + p2 * w2 + p3 * w3);
    const double B1 = -p1 * w + p2 * w2 + 3.0 * p3 * w3;
    const double B2 = p1 * w + p2 * w2 - 3.0 * p3 * w3;
    const double B3 = p1 * w - p2 * w2 + p3 * w3;

    b0 = B0 / A0;
    b1 = B1 / A0;
    b2 = B2 / A0;
    b3 = B3 / A0;
    a1 = A1 / A0;
    a2 = A2 / A0;
    a3 = A3 / A0;

    // Knob moves keep the memory, so the signal runs on without a restart.
    if (rate != stateRate)
    {
        stateRate = rate;
        s1 = s2 = s3 = 0.0;
    }
}

double TubeToneStack::step (double x) noexcept
{
    const double y = b0 * x + s1;
    // Each line reads the next state's old value, so the order s1, s2, s3 matters.
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y + s3;
    s3 = b3 * x - a3 * y;
    return 2.0 * y;
}
} // namespace orvdsp
