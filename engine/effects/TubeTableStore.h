#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvdsp
{
/** The two triode tables of one variant at one model rate (1001 x 1001 floats each,
    row = grid input, column = cathode voltage) with the stage's operating point at
    zero input: the cathode voltage there and the plate voltage it gives. */
struct TriodeTables
{
    std::vector<float> plate, cathode;
    double operatingCathode = 0.0, operatingPlate = 0.0;
};

/** Loads the tube circuit's table files from the "Models" folder of the data folder
    and hands them to the audio thread.

    Files come in pairs per model rate and variant, each exactly fileBytes bytes
    (1001 x 1001 little-endian float32, row order, no header). Loading runs on a
    background thread of the store (or on the caller's thread with loadNow); a loaded
    pair is published through an atomic pointer and kept until the store goes away.
    A pair that is missing is generated (when the store was made to), written and
    loaded; a pair that cannot be read or has the wrong size is reported with one line
    on standard error and tried again every retry interval.

    get() is the only call for the audio thread: one atomic load, no lock, no I/O.
    request, loadNow and the rest run on any other thread.
*/
class TubeTableStore
{
public:
    static constexpr std::size_t fileBytes = 4008004;
    static constexpr int gridSize = 1001;
    /** Model-rate index 1 = 96000, 2 = 192000, 3 = 384000, anything else 48000. */
    static int modelRateForIndex (int index) noexcept;

    /** dataFolder is asked at every attempt (the folder may move in tests). */
    TubeTableStore (std::function<juce::File()> dataFolder, bool generateMissingFiles);
    ~TubeTableStore();

    /** "Models/tube_data_b_1.blob" and the like: which = 0 plate, 1 cathode; empty for a
        variant outside 0..3. */
    static juce::String fileName (int modelRateIndex, int variant, int which);

    /** The published tables, or nullptr while they are not loaded. Audio thread. */
    const TriodeTables* get (int modelRateIndex, int variant) const noexcept;

    /** Asks the background thread to load this pair unless it is loaded already. */
    void request (int modelRateIndex, int variant);

    /** One attempt on the calling thread (generating a missing pair when allowed);
        true when the pair is loaded afterwards. */
    bool loadNow (int modelRateIndex, int variant);

    /** Generates a pair and writes both files below dataFolder. */
    static juce::Result writeFiles (const juce::File& dataFolder, int modelRateIndex, int variant);
    /** Writes a pair of tables (each fileBytes / 4 floats) below dataFolder, each file
        whole or not at all (CompleteFileWriter, through openStream when given). */
    static juce::Result writeTables (const juce::File& dataFolder, int modelRateIndex, int variant,
                                     const std::vector<float>& plate, const std::vector<float>& cathode,
                                     const CompleteFileWriter::StreamOpener& openStream = {});

    /** Reads one file of exactly fileBytes into a table; false when missing or of another size. */
    static bool readTable (const juce::File& file, std::vector<float>& table, juce::String& problem);

    /** The zero-input operating point: the cathode voltage that the table maps to
        itself, found by a secant search of at most maxPasses passes. */
    static void findOperatingPoint (TriodeTables& tables, int maxPasses = 64) noexcept;

    /** Pause between two attempts at a pair that failed (default 5000 ms). */
    void setRetryInterval (int milliseconds) noexcept { retryMs = milliseconds; }

private:
    static constexpr int numRates = 4, numVariants = 4;
    struct Slot
    {
        std::atomic<const TriodeTables*> published { nullptr };
        std::unique_ptr<TriodeTables> owned;
        bool wanted = false;
        juce::String lastProblem;
    };

    static int slotIndex (int modelRateIndex, int variant) noexcept;
    bool attempt (int rateIndex, int variant);
    void run();

    std::function<juce::File()> dataFolder;
    const bool generateMissing;
    std::array<Slot, numRates * numVariants> slots;
    std::mutex mutex; // guards the slots' owned tables, wanted flags and problems, and the thread
    std::mutex loadMutex; // one attempt at a time
    std::condition_variable wake;
    std::thread loader;
    bool stopping = false;
    std::atomic<int> retryMs { 5000 };

    JUCE_DECLARE_NON_COPYABLE (TubeTableStore)
};
} // namespace orvdsp
