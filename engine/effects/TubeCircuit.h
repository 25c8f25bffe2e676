#pragma once

#include <cstddef>

#include "SampleRing.h"
#include "SincResampler.h"
#include "TriodeTableStage.h"
#include "TubeShelf.h"
#include "TubeTableStore.h"
#include "TubeToneStack.h"

#include <array>

namespace orvdsp
{
/** Parameter record of the tube circuit: the owning module writes the host rate, mode,
    variant, switches, model-rate index, channel flags and the knob targets (0..1) every
    sample; the circuit keeps the countdown and the smoothed knobs. Audio thread. */
struct TubeCircuitParams
{
    int updateCountdown = 0;
    int hostRate = 44100;
    int mode = 1;    // 1 = process
    int variant = 1; // 0..3 = "a".."d"
    int shelfOn = 1;
    int toneOn = 1;
    double tone1Target = 0.0, tone2Target = 0.5, tone3Target = 0.0;
    int modelRateIndex = 2; // 192000 Hz
    std::array<unsigned char, 4> channelFlags { 1, 1, 1, 1 };
    double driveTarget = 0.0, volumeTarget = 1.0, mixTarget = 1.0;
    double drive = 0.0, mix = 0.0, volume = 0.0, tone1 = 0.0, tone2 = 0.0, tone3 = 0.0;
};

/** Circuit model of a triode preamp stage, two channels (one per channel pair of the
    tube distortion).

    Per channel at 192 kHz (through SincResampler when the host rate differs): an input
    gain from the drive knob (10^-1.2 at 0 to 10 at 1), the triode table stage and the
    three-knob tone network; back at the host rate the low shelf, then the level-
    compensated, inverted wet signal mixed with the input delayed by 12 host samples.
    With mix and volume at 1 the output is -0.5 y / (0.75 + 0.5 drive).

    The triode tables come from a TubeTableStore: prepare (message thread) asks the
    store for the record's model rate and variant; processSample (audio thread) picks up
    the published tables with one atomic load and writes silence on both channels while
    there are none. A channel sleeps (outputs exactly 0, its filters untouched) while
    its input and its last output stay at or below 1e-12. Never allocates in
    processSample.
*/
class TubeCircuit
{
public:
    static constexpr double modelRate = 192000.0;
    static constexpr double activityThreshold = 1e-12;
    static constexpr int dryDelay = 12;

    TubeCircuit (TubeCircuitParams& params, TubeTableStore& store);

    /** Asks the store to load the tables of the record's model rate and variant, and has
        the first sample after it start the smoothed knobs at their targets (no glide from
        the record's zeros). Message thread, while audio is stopped. */
    void prepare();

    /** One host-rate sample of both channels. */
    void processSample (double in1, double in2, double& out1, double& out2) noexcept;
    void processSample (const double* const* inputs, double* const* outputs) noexcept;

    bool hasTables() const noexcept { return tables != nullptr; }
    bool isSleeping (int channel) const noexcept { return sleeping[static_cast<size_t> (channel & 1)]; }
    double getInputGain() const noexcept { return inputGain; }
    double getOutputGain() const noexcept { return outputGain; }
    const TriodeTableStage& getStage (int channel) const noexcept { return stages[static_cast<size_t> (channel & 1)]; }

private:
    void useTables (const TriodeTables* newTables) noexcept;
    double circuit (int channel, double x) noexcept;

    TubeCircuitParams& params;
    TubeTableStore& store;
    const TriodeTables* tables = nullptr;
    int loadedRateIndex = -1, loadedVariant = -1, loadedMode = -1;

    SincTable sincTable;
    std::array<TriodeTableStage, 2> stages;
    std::array<TubeToneStack, 2> toneStacks;
    std::array<TubeShelf, 2> shelves;
    std::array<SincResampler, 2> resamplers;
    std::array<SampleRing, 2> dryRings;
    std::array<bool, 2> sleeping { true, true };
    bool snapKnobs = false;
    double inputGain = 0.0, inputGainKnob = -1.0;
    double outputGain = 0.0, outputGainKnob = -1.0;
};
} // namespace orvdsp
