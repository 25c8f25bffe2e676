/*
 * Runs two channels through gain, triode stage, tone network, shelf and dry/wet mix, one host
 * sample per call. Each call first wakes channels with input, then adopts the published tables,
 * smooths the knobs and derives the gains, and only then processes audio. The part in circuit runs
 * at the model rate, directly or from inside the resampler callbacks, so gains and tone design
 * must be current before any conversion starts. The output finally decides which channels sleep on
 * the next call.
 */
#include "TubeCircuit.h"

#include <cmath>

namespace orvdsp
{
TubeCircuit::TubeCircuit (TubeCircuitParams& p, TubeTableStore& tableStore) : params (p), store (tableStore)
{
    fillSincTable (sincTable);
}

void TubeCircuit::prepare()
{
    // This only places the request; processSample adopts the tables once the store returns them.
    store.request (params.modelRateIndex, params.variant);
    snapKnobs = true;
}

void TubeCircuit::useTables (const TriodeTables* newTables) noexcept
{
    // The indices are recorded even for a null pointer, so processSample does not repeat this call
    // on each sample while it waits for tables.
    tables = newTables;
    loadedRateIndex = params.modelRateIndex;
    loadedVariant = params.variant;
    loadedMode = params.mode;
    if (tables == nullptr)
        return;
    for (auto& stage : stages)
    {
        stage.setTables (tables->plate.data(), tables->cathode.data(), tables->plate.size());
        stage.setVariant (params.variant);
        // The operating point was found when the tables were loaded; it is exact where
        // the stage's own bounded search would stop short.
        stage.cathodeVoltage = tables->operatingCathode;
        // The stage subtracts plateBias from its output, so bias and plate voltage must start at
        // the same operating point for it to rest at zero.
        stage.plateVoltage = stage.plateBias = tables->operatingPlate;
    }
}

double TubeCircuit::circuit (int channel, double x) noexcept
{
    const auto c = static_cast<size_t> (channel);
    double u = stages[c].process (x * inputGain);
    return params.toneOn != 0 ? toneStacks[c].step (u) : u;
}

void TubeCircuit::processSample (const double* const* inputs, double* const* outputs) noexcept
{
    // Touches only the first sample of channels 0 and 1, so the caller advances the pointers.
    processSample (inputs[0][0], inputs[1][0], outputs[0][0], outputs[1][0]);
}

void TubeCircuit::processSample (double in1, double in2, double& out1, double& out2) noexcept
{
    const double in[2] = { in1, in2 };
    double out[2] = { 0.0, 0.0 };

    for (size_t c = 0; c < 2; ++c)
        if (std::abs (in[c]) > activityThreshold)
            sleeping[c] = false;

    // The tables of the record's rate and variant, as the store has published them.
    const auto* published = store.get (params.modelRateIndex, params.variant);
    // A changed mode, rate or variant also reinitialises the stages, even when the pointer is the
    // same.
    if (published != tables || params.modelRateIndex != loadedRateIndex || params.variant != loadedVariant
        || params.mode != loadedMode)
        useTables (published);
    if (tables == nullptr)
    {
        out1 = out2 = 0.0;
        return;
    }

    // Placed after the table check, so the snap stays pending through the silent wait and happens
    // on the first audible sample.
    if (snapKnobs)
    {
        snapKnobs = false;
        params.drive = params.driveTarget;
        params.mix = params.mixTarget;
        params.volume = params.volumeTarget;
        params.tone1 = params.tone1Target;
        params.tone2 = params.tone2Target;
        params.tone3 = params.tone3Target;
    }

    // Smoothing runs on every fourth sample. At 44100 Hz d is 441 / 44100 = 0.01, a time constant
    // of about 400 samples or 9 ms; tone knobs use half the step and take twice as long. Dividing
    // by hostRate keeps these times equal at other rates.
    if (params.updateCountdown <= 0)
    {
        params.updateCountdown = 3;
        const double d = 441.0 / params.hostRate, g = 220.5 / params.hostRate;
        params.drive = d * params.driveTarget + (1.0 - d) * params.drive;
        params.mix = d * params.mixTarget + (1.0 - d) * params.mix;
        params.volume = d * params.volumeTarget + (1.0 - d) * params.volume;
        params.tone1 = g * params.tone1Target + (1.0 - g) * params.tone1;
        params.tone2 = g * params.tone2Target + (1.0 - g) * params.tone2;
        params.tone3 = g * params.tone3Target + (1.0 - g) * params.tone3;
    }
    else
    {
        --params.updateCountdown;
    }

    // The cached knob starts at -1, outside the knob range, so the first pass computes the gain;
    // later pow runs only when the drive moves. Each knob unit is 4 dB, with unity at 6.
    if (11.0 * params.drive != inputGainKnob)
    {
        inputGainKnob = 11.0 * params.drive;
        inputGain = std::pow (10.0, (inputGainKnob - 6.0) * 4.0 / 20.0);
    }
    if (11.0 * params.volume != outputGainKnob)
    {
        outputGainKnob = 11.0 * params.volume;
        outputGain = 2.0 * params.volume * params.volume;
    }

    const double mixSquared = params.mix * params.mix;
    // The divisor runs from 0.75 at drive 0 to 1.25 at drive 1, lowering the wet level as drive
    // rises.
    const double dryGain = 1.0 - mixSquared, wetGain = -0.25 * mixSquared / ((2.0 * params.drive - 1.0) * 0.25 + 1.0);
    const double hostRate = static_cast<double> (params.hostRate);
    const bool atModelRate = params.hostRate == static_cast<int> (modelRate);

    // The knobs move at the host rate: one design check per host sample.
    if (params.toneOn != 0)
        for (size_t c = 0; c < 2; ++c)
            if (! sleeping[c])
                toneStacks[c].design (modelRate, params.tone1, params.tone2, params.tone3);

    // Both channels awake with their resamplers in lockstep: convert them together.
    double wet[2] = { 0.0, 0.0 };
    // When this is false, each awake channel is converted on its own in the loop below.
    const bool paired = ! atModelRate && ! sleeping[0] && ! sleeping[1]
        && SincResampler::processPair (resamplers[0], resamplers[1], sincTable, in[0], in[1], wet[0], wet[1],
                                       hostRate, modelRate,
                                       [this] (double sa, double sb, double& ya, double& yb) {
                                           ya = circuit (0, sa);
                                           yb = circuit (1, sb);
                                       });

    for (size_t c = 0; c < 2; ++c)
    {
        auto& dryRing = dryRings[c];
        if (sleeping[c])
        {
            // The ring advances during sleep too, so the delay stays in step. It holds finished
            // output at the model rate and raw input otherwise.
            dryRing.write (atModelRate ? 0.0 : in[c]);
            continue;
        }
        const int channel = static_cast<int> (c);
        double y = paired ? wet[c]
                 : atModelRate ? circuit (channel, in[c])
                               : resamplers[c].process (sincTable, in[c], hostRate, modelRate,
                                                        [this, channel] (double s) { return circuit (channel, s); });
        if (params.shelfOn != 0)
            y = shelves[c].process (hostRate, params.variant, y);

        if (atModelRate)
        {
            // Here the whole mix passes through the delay, gains included; in the other branch
            // only the dry input does, and the gains apply afterwards.
            dryRing.write ((dryGain * in[c] + wetGain * y) * outputGain);
            out[c] = dryRing.at (dryRing.writePos - 1 - dryDelay);
        }
        else
        {
            dryRing.write (in[c]);
            out[c] = (dryGain * dryRing.at (dryRing.writePos - 1 - dryDelay) + wetGain * y) * outputGain;
        }
    }

    // Written as a negation so that a NaN output also puts the channel to sleep. A loud input with
    // volume at 0 sleeps too, but wakes at the top of the next call.
    for (size_t c = 0; c < 2; ++c)
        sleeping[c] = ! (std::abs (out[c]) > activityThreshold);
    out1 = out[0];
    out2 = out[1];
}
} // namespace orvdsp
