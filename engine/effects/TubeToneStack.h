#pragma once

namespace orvdsp
{
/** The passive three-knob tone network of the tube circuit: a third-order analog
    network (knob 1 with a fifth-power taper, knobs 2 and 3 linear, each 0..1) mapped
    by the bilinear transform without prewarping; step() runs it and returns twice the
    filtered value. It runs in transposed direct form II: its poles sit close to z = 1
    at 192 kHz, where direct form I pumps low-frequency energy up while a knob glides.

    One per channel of the tube circuit; design and step run on the audio thread, never
    allocate, and design does nothing when the rate and the knobs are those of the last
    design. The filter memory is cleared when the rate differs from the one it last ran at.
*/
class TubeToneStack
{
public:
    void design (double rate, double knob1, double knob2, double knob3) noexcept;
    double step (double x) noexcept;

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;

private:
    double designedRate = -1.0, designedKnob1 = -1.0, designedKnob2 = -1.0, designedKnob3 = -1.0;
    double stateRate = -1.0;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
};
} // namespace orvdsp
