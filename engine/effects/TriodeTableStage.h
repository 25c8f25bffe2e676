#pragma once

#include <cstddef>

namespace orvdsp
{
/** One triode gain stage realised by two 1001 x 1001 tables of 32-bit floats: the plate
    voltage and the cathode voltage of the next sample as functions of the grid input
    (row r = r / 10 - 50 V) and the present cathode voltage (column c = c x 7 / 1000 V),
    entry (r, c) at r x 1001 + c. Reads use three-point Lagrange interpolation in both
    directions around the nearest node; coordinates are clamped so every read stays
    inside the tables.

    The tables are data owned by the caller (a circuit model) and handed in with
    setTables; without tables process returns 0 and reads nothing. All methods run on
    the thread that processes (audio thread): an owner that loads tables elsewhere
    publishes them and calls setTables / setVariant from there when it picks them up
    (setVariant costs at most maxOperatingPointPasses short passes). Never allocates.
*/
class TriodeTableStage
{
public:
    static constexpr int gridSize = 1001;
    static constexpr std::size_t tableEntries = (std::size_t) gridSize * (std::size_t) gridSize;
    /** Cathode voltage the operating-point search starts from, V. */
    static constexpr double startCathodeVoltage = 2.198035461574296;
    /** Passes of the operating-point search before it settles for the last values. */
    static constexpr int maxOperatingPointPasses = 200;

    /** Sets both tables; each must hold at least tableEntries floats (entries says how
        many they hold). A null pointer or a short table leaves the stage without tables. */
    void setTables (const float* plate, const float* cathode, std::size_t entries) noexcept;
    bool hasTables() const noexcept { return plateTable != nullptr && cathodeTable != nullptr; }

    /** Variant 0..3: input gain 45, output gain 0.18 / 0.19 / 0.2 / 0.21, then finds the
        operating point at zero input (row 500) and sets plateBias, plateVoltage and
        cathodeVoltage there. A variant outside 0..3 is clamped. Needs the tables (without
        them only the gains and the start cathode voltage are set). */
    void setVariant (int variant) noexcept;

    /** One sample: x is the stage input, already scaled by the model's drive gain.
        Updates plateVoltage, cathodeVoltage and sampleCount and returns
        (Ua - plateBias) x outputGain / inputGain x 2.5. */
    double process (double x) noexcept;

    /** process in plain scalar arithmetic (process runs the same operations two lanes
        wide where SSE2 is there); same results and effects. */
    double processScalar (double x) noexcept;

    const float* plateTable = nullptr;
    const float* cathodeTable = nullptr;
    int sampleCount = 0;
    double plateVoltage = 0.0;
    double cathodeVoltage = startCathodeVoltage;
    double plateBias = 0.0;
    double inputGain = 45.0;
    double outputGain = 0.19;
};
} // namespace orvdsp
