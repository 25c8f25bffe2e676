/*
 * Supplies pairs of plate and cathode tables, one slot for each model rate and variant. A request
 * marks a slot and wakes the loader thread, which reads the files or generates them, finds the
 * operating point and publishes the pair through an atomic pointer that get reads without a lock.
 * loadMutex lets one attempt run at a time, while mutex guards the slot flags and stopping. Where
 * both are needed, loadMutex is taken first.
 */
#include "TubeTableStore.h"

#include "TriodeTableGenerator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace orvdsp
{
namespace
{
constexpr int zeroInputRow = 500;

/** Three-point Lagrange interpolation along row 500 at a cathode voltage (V), the column
    coordinate held to [1, 999] so every node read lies inside the table. */
double rowValue (const std::vector<float>& table, double cathodeVolts) noexcept
{
    const double c = juce::jlimit (1.0, 999.0, cathodeVolts * (1000.0 / 7.0));
    const int ci = juce::jlimit (1, 999, static_cast<int> (c + 0.5));
    // p is the distance from column ci - 1, so p = 1 sits on the nearest column and gives row[ci]
    // a weight of 1 and its neighbours 0. At 2.198 V, c is 314, ci is 314 and p is 1.
    const double p = c - ci + 1.0;
    const float* row = table.data() + zeroInputRow * TubeTableStore::gridSize;
    return (p - 1.0) * (p - 2.0) * 0.5 * row[ci - 1] - p * (p - 2.0) * row[ci] + p * (p - 1.0) * 0.5 * row[ci + 1];
}

bool isLittleEndian() noexcept
{
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy (&first, &one, 1);
    return first == 1;
}

// The files hold little-endian floats. Swapping is its own inverse, so reading and writing both
// use this.
void swapBytes (std::vector<float>& table) noexcept
{
    for (auto& v : table)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, 4);
        bits = juce::ByteOrder::swap (bits);
        std::memcpy (&v, &bits, 4);
    }
}
} // namespace

// Any index outside 1..3 means 48000, which has to agree with slotIndex, where the same indices
// share rate slot 0.
int TubeTableStore::modelRateForIndex (int index) noexcept
{
    switch (index)
    {
        case 1: return 96000;
        case 2: return 192000;
        case 3: return 384000;
        default: return 48000;
    }
}

TubeTableStore::TubeTableStore (std::function<juce::File()> folder, bool generateMissingFiles)
    : dataFolder (std::move (folder)), generateMissing (generateMissingFiles)
{
}

// stopping is set under the mutex so that the loader cannot miss it between its check and its
// wait. The join happens after the lock is released, because the loader needs the mutex to finish;
// an attempt under way is completed first.
TubeTableStore::~TubeTableStore()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    if (loader.joinable())
        loader.join();
}

// Rate index 2, variant 1, which 0 gives "Models/tube_data_b_1.blob"; rate index 0, variant 1,
// which 1 gives "Models/Uk_table_b_48000.blob".
juce::String TubeTableStore::fileName (int modelRateIndex, int variant, int which)
{
    if (variant < 0 || variant > 3 || which < 0 || which > 1)
        return {};
    const juce::String letter = juce::String::charToString (static_cast<juce::juce_wchar> ('a' + variant));
    const int rate = modelRateForIndex (modelRateIndex);
    if (rate == 192000)
        return "Models/tube_data_" + letter + "_" + juce::String (which + 1) + ".blob";
    return juce::String ("Models/") + (which == 0 ? "Ua" : "Uk") + "_table_" + letter + "_" + juce::String (rate) + ".blob";
}

// Slots are grouped by rate, and run recovers both indices with / and %. A bad variant gives -1,
// which callers have to check before indexing.
int TubeTableStore::slotIndex (int modelRateIndex, int variant) noexcept
{
    if (variant < 0 || variant >= numVariants)
        return -1;
    const int rateSlot = modelRateIndex >= 1 && modelRateIndex <= 3 ? modelRateIndex : 0;
    return rateSlot * numVariants + variant;
}

// Null until the pair is ready. The acquire load pairs with the release store in attempt, so a
// reader that gets a pointer also sees the filled tables. A published pair is not replaced by
// later attempts.
const TriodeTables* TubeTableStore::get (int modelRateIndex, int variant) const noexcept
{
    const int index = slotIndex (modelRateIndex, variant);
    return index < 0 ? nullptr : slots[static_cast<size_t> (index)].published.load (std::memory_order_acquire);
}

// Unlike get, this takes a lock and may start the loader thread, which is created on the first
// request that needs it.
void TubeTableStore::request (int modelRateIndex, int variant)
{
    const int index = slotIndex (modelRateIndex, variant);
    if (index < 0 || get (modelRateIndex, variant) != nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock (mutex);
        slots[static_cast<size_t> (index)].wanted = true;
        if (! loader.joinable())
            loader = std::thread ([this] { run(); });
    }
    wake.notify_all();
}

// Loads on the calling thread and waits for the result. It does not set wanted, so a failure here
// alone starts no retries.
bool TubeTableStore::loadNow (int modelRateIndex, int variant)
{
    return slotIndex (modelRateIndex, variant) >= 0 && attempt (modelRateIndex, variant);
}

void TubeTableStore::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    while (! stopping)
    {
        bool anyWaiting = false;
        for (int index = 0; index < numRates * numVariants && ! stopping; ++index)
        {
            auto& slot = slots[static_cast<size_t> (index)];
            if (! slot.wanted || slot.published.load() != nullptr)
                continue;
            // attempt locks this mutex itself, so holding it here would deadlock; it would also
            // block request during file access.
            lock.unlock();
            const bool loaded = attempt (index / numVariants, index % numVariants);
            lock.lock();
            anyWaiting = anyWaiting || ! loaded;
        }
        // A failed slot is tried again after retryMs, and only stopping ends this wait early.
        if (anyWaiting)
            wake.wait_for (lock, std::chrono::milliseconds (retryMs.load()), [this] { return stopping; });
        else
            wake.wait (lock, [this] {
                // wait checks this condition before sleeping, so a request made while the lock was
                // released for an attempt is not lost.
                if (stopping)
                    return true;
                for (auto& slot : slots)
                    if (slot.wanted && slot.published.load() == nullptr)
                        return true;
                return false;
            });
    }
}

// The variant must be valid, since the slot index is used unchecked. The published test comes
// after loadMutex is taken, so a caller that waited for another attempt finds the finished pair
// and does no second load.
bool TubeTableStore::attempt (int rateIndex, int variant)
{
    std::lock_guard<std::mutex> attemptLock (loadMutex);
    auto& slot = slots[static_cast<size_t> (slotIndex (rateIndex, variant))];
    if (slot.published.load() != nullptr)
        return true;

    const auto folder = dataFolder();
    const juce::File plateFile = folder.getChildFile (fileName (rateIndex, variant, 0));
    const juce::File cathodeFile = folder.getChildFile (fileName (rateIndex, variant, 1));

    auto tables = std::make_unique<TriodeTables>();
    juce::String problem;
    bool ok = false;
    // Tables are generated only when both files are absent, so a file that exists is not
    // overwritten. If writing fails, the pair in memory is still published.
    if (generateMissing && ! plateFile.exists() && ! cathodeFile.exists())
    {
        std::cerr << "Rumblix: tube tables missing, generating " << plateFile.getFullPathName() << " and "
                  << cathodeFile.getFileName() << std::endl;
        TriodeTableGenerator::generate (variant, modelRateForIndex (rateIndex), tables->plate, tables->cathode);
        const auto written = writeTables (folder, rateIndex, variant, tables->plate, tables->cathode);
        if (written.failed())
            std::cerr << "Rumblix: " << written.getErrorMessage() << " (the generated tables are used this session)" << std::endl;
        ok = true;
    }
    else
    {
        ok = readTable (plateFile, tables->plate, problem) && readTable (cathodeFile, tables->cathode, problem);
    }

    std::lock_guard<std::mutex> lock (mutex);
    if (! ok)
    {
        // Retries repeat the same failure, so it is printed only when the text changes.
        if (problem != slot.lastProblem)
            std::cerr << "Rumblix: " << problem << "; the TubeA distortion stays silent until its tables load" << std::endl;
        slot.lastProblem = problem;
        return false;
    }
    // The operating point is computed before publishing, because readers may use the tables as
    // soon as the pointer is stored.
    findOperatingPoint (*tables);
    slot.owned = std::move (tables);
    slot.lastProblem = {};
    slot.published.store (slot.owned.get(), std::memory_order_release);
    return true;
}

bool TubeTableStore::readTable (const juce::File& file, std::vector<float>& table, juce::String& problem)
{
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
    {
        problem = "tube table " + path + " is missing";
        return false;
    }
    if (static_cast<std::size_t> (file.getSize()) != fileBytes)
    {
        problem = "tube table " + path + " has " + juce::String (file.getSize()) + " bytes, not " + juce::String (fileBytes);
        return false;
    }
    table.assign (fileBytes / sizeof (float), 0.0f);
    std::FILE* f = std::fopen (path.toRawUTF8(), "rb");
    const std::size_t got = f != nullptr ? std::fread (table.data(), 1, fileBytes, f) : 0;
    if (f != nullptr)
        std::fclose (f);
    if (got != fileBytes)
    {
        problem = "tube table " + path + " cannot be read";
        return false;
    }
    if (! isLittleEndian())
        swapBytes (table);
    return true;
}

// Generates and writes a pair without touching the slots, so nothing is published.
juce::Result TubeTableStore::writeFiles (const juce::File& folder, int rateIndex, int variant)
{
    if (slotIndex (rateIndex, variant) < 0)
        return juce::Result::fail ("no tube table for variant " + juce::String (variant));
    std::vector<float> plate, cathode;
    TriodeTableGenerator::generate (variant, modelRateForIndex (rateIndex), plate, cathode);
    return writeTables (folder, rateIndex, variant, plate, cathode);
}

juce::Result TubeTableStore::writeTables (const juce::File& folder, int rateIndex, int variant, const std::vector<float>& plate,
                                          const std::vector<float>& cathode, const CompleteFileWriter::StreamOpener& openStream)
{
    if (slotIndex (rateIndex, variant) < 0 || plate.size() * sizeof (float) != fileBytes || cathode.size() * sizeof (float) != fileBytes)
        return juce::Result::fail ("no tube table for variant " + juce::String (variant));
    for (int which = 0; which < 2; ++which)
    {
        // A copy, so that swapping bytes for the file leaves the caller's tables usable.
        std::vector<float> table (which == 0 ? plate : cathode);
        const auto file = folder.getChildFile (fileName (rateIndex, variant, which));
        // Made here rather than through the file manager: this runs on the store's own
        // thread, which must not touch a file manager another thread may be deleting.
        const auto models = file.getParentDirectory();
        if (! models.isDirectory() && (models.createDirectory().failed() || ! models.isDirectory()))
            return juce::Result::fail ("cannot create " + models.getFullPathName());
        if (! isLittleEndian())
            swapBytes (table);
        // Whole or not at all, so a reader never sees half a file.
        if (const auto written = CompleteFileWriter::writeData (file, table.data(), fileBytes,
                                                                CompleteFileWriter::Mode::replace, openStream);
            ! written)
            return juce::Result::fail ("cannot write " + file.getFullPathName() + ": " + written.problem);
    }
    return juce::Result::ok();
}

void TubeTableStore::findOperatingPoint (TriodeTables& tables, int maxPasses) noexcept
{
    // The cathode voltage v with cathode(row 500, v) = v: a secant search on
    // g(v) = cathode(v) - v from the stage's nominal 2.198 V.
    auto g = [&] (double v) { return rowValue (tables.cathode, v) - v; };
    double v0 = 2.198035461574296, g0 = g (v0);
    double v1 = v0 + g0, g1 = g (v1);
    // An exact root needs no more passes, and equal values of g would make the secant divide by
    // zero.
    for (int pass = 0; pass < maxPasses && g1 != 0.0 && g1 != g0; ++pass)
    {
        // With v0 = 2, g0 = 0.2, v1 = 2.2 and g1 = -0.1 the next estimate is about 2.133. The
        // limits keep it within the 7 V the columns span.
        const double v2 = juce::jlimit (0.0, 7.0, v1 - g1 * (v1 - v0) / (g1 - g0));
        v0 = v1;
        g0 = g1;
        v1 = v2;
        g1 = g (v1);
        if (std::abs (v1 - v0) < 1.0e-13)
            break;
    }
    tables.operatingCathode = v1;
    tables.operatingPlate = rowValue (tables.plate, v1);
}
} // namespace orvdsp
