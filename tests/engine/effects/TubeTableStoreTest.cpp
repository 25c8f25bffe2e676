/*
 * Checks how tube tables are named, written, loaded and refused, and whether the operating point
 * found in them satisfies the circuit equations. Most tests work on a fresh temporary folder whose
 * store does not generate files, so a load succeeds only after the test has written both tables.
 * Loading is exercised directly through loadNow() and once through the background loader, and
 * get() returns null until a complete pair is in.
 */
#include "engine/effects/TriodeTableGenerator.h"
#include "engine/effects/TubeTableStore.h"
#include "support/ShortFileStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using orvdsp::TubeTableStore;

namespace
{
/** A store on a fresh folder of its own that does not generate missing files. */
struct StoreRig
{
    StoreRig() { folder.createDirectory(); }
    ~StoreRig() { folder.deleteRecursively(); }

    // Rate index 2 and variant 1 are fixed, so which picks the plate table (0) or the cathode
    // table (1) of that one pair.
    juce::File file (int which) const { return folder.getChildFile (TubeTableStore::fileName (2, 1, which)); }

    void writeBytes (int which, size_t count) const
    {
        // The file name includes the Models subfolder, which does not exist yet in a fresh folder.
        file (which).getParentDirectory().createDirectory();
        // The true argument fills the block with zeros, so a file of the right length has valid
        // size but no real table in it.
        juce::MemoryBlock block (count, true);
        file (which).replaceWithData (block.getData(), block.getSize());
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tube-tables", {}, false);
    // The callback looks up the folder through this, so the rig has to stay where it was built;
    // folder is declared first and exists before the store.
    TubeTableStore store { [this] { return folder; }, false };
};
} // namespace

TEST (TubeTableStore, NamesFollowTheModelRateAndVariant)
{
    // Index 2 has its own short names, while the others spell out the rate. Index 7 is out of
    // range and falls back to the 48000 name; variants 4 and -1 have no table and give an empty
    // name.
    const struct
    {
        int rateIndex, variant, which;
        const char* name;
    } cases[] = {
        { 2, 1, 0, "Models/tube_data_b_1.blob" },  { 2, 1, 1, "Models/tube_data_b_2.blob" },
        { 2, 0, 0, "Models/tube_data_a_1.blob" },  { 0, 0, 0, "Models/Ua_table_a_48000.blob" },
        { 7, 0, 1, "Models/Uk_table_a_48000.blob" }, { 1, 2, 1, "Models/Uk_table_c_96000.blob" },
        { 3, 3, 0, "Models/Ua_table_d_384000.blob" }, { 2, 4, 0, "" }, { 2, -1, 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TubeTableStore::fileName (c.rateIndex, c.variant, c.which), juce::String (c.name)) << c.name;
}

TEST (TubeTableStore, WrittenFilesHaveTheExactSizeAndReadBackAsGenerated)
{
    StoreRig rig;
    ASSERT_TRUE (TubeTableStore::writeFiles (rig.folder, 2, 1).wasOk());
    for (int which : { 0, 1 })
        EXPECT_EQ (rig.file (which).getSize(), static_cast<juce::int64> (TubeTableStore::fileBytes));

    std::vector<float> plate, cathode;
    orvdsp::TriodeTableGenerator::generate (1, 192000.0, plate, cathode);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (rig.file (0).loadFileAsData (bytes));
    // Little-endian float32, row order: check one entry byte by byte.
    const size_t index = 500 * 1001 + 250;
    const auto* raw = static_cast<const unsigned char*> (bytes.getData()) + index * 4;
    // The top byte is widened to unsigned before the shift, since shifting a promoted int by 24
    // could reach its sign bit.
    const std::uint32_t bits = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<std::uint32_t> (raw[3]) << 24);
    float value;
    std::memcpy (&value, &bits, 4);
    EXPECT_EQ (value, plate[index]);

    ASSERT_TRUE (rig.store.loadNow (2, 1));
    const auto* tables = rig.store.get (2, 1);
    ASSERT_NE (tables, nullptr);
    EXPECT_EQ (tables->plate, plate);
    EXPECT_EQ (tables->cathode, cathode);
}

TEST (TubeTableStore, MissingOrShortFilesAreRefusedWithOneLineUntilRestored)
{
    StoreRig rig;
    testing::internal::CaptureStderr();
    EXPECT_FALSE (rig.store.loadNow (2, 1));
    // The second failed attempt must add no output; the newline count below proves that both calls
    // together printed one line.
    EXPECT_FALSE (rig.store.loadNow (2, 1));
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE (missing.find ("tube_data_b_1.blob is missing"), std::string::npos) << missing;
    EXPECT_EQ (std::count (missing.begin(), missing.end(), '\n'), 1) << missing;
    EXPECT_EQ (rig.store.get (2, 1), nullptr);

    rig.writeBytes (0, TubeTableStore::fileBytes - 1);
    // The second file gets the full size, so the refusal can be traced to the first, which is one
    // byte short of 4008004.
    rig.writeBytes (1, TubeTableStore::fileBytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE (rig.store.loadNow (2, 1));
    const std::string shortFile = testing::internal::GetCapturedStderr();
    EXPECT_NE (shortFile.find ("4008003 bytes"), std::string::npos) << shortFile;
    EXPECT_EQ (rig.store.get (2, 1), nullptr);

    ASSERT_TRUE (TubeTableStore::writeFiles (rig.folder, 2, 1).wasOk());
    EXPECT_TRUE (rig.store.loadNow (2, 1));
    EXPECT_NE (rig.store.get (2, 1), nullptr);
    // Loading one variant must not make another one available.
    EXPECT_EQ (rig.store.get (2, 0), nullptr);
}

TEST (TubeTableStore, ATableCutShortByAFullDiskKeepsTheEarlierFiles)
{
    StoreRig rig;
    ASSERT_TRUE (TubeTableStore::writeFiles (rig.folder, 2, 1).wasOk());
    juce::MemoryBlock earlier[2];
    for (int which : { 0, 1 })
        ASSERT_TRUE (rig.file (which).loadFileAsData (earlier[which]));

    // Tables of another variant written over them, on a disk that takes only part.
    std::vector<float> plate, cathode;
    // Variant 2 data goes out under the variant 1 names, so an earlier file that was replaced even
    // in part would differ from its saved bytes.
    orvdsp::TriodeTableGenerator::generate (2, 192000.0, plate, cathode);
    // One disk fills up early in the table and the other one byte before its end, so a
    // near-complete file has to be rejected as well.
    for (const auto room : { (juce::int64) 16384, (juce::int64) TubeTableStore::fileBytes - 1 })
    {
        const auto written = TubeTableStore::writeTables (rig.folder, 2, 1, plate, cathode,
                                                          rumblix::test::ShortFileStream::opener (room));
        EXPECT_FALSE (written.wasOk());
        EXPECT_TRUE (written.getErrorMessage().contains ("only " + juce::String (room) + " of 4008004 bytes"))
            << written.getErrorMessage();
        for (int which : { 0, 1 })
        {
            juce::MemoryBlock now;
            ASSERT_TRUE (rig.file (which).loadFileAsData (now));
            EXPECT_TRUE (now == earlier[which]) << which << ", room " << room;
        }
        // The folder must hold just the two earlier tables, which shows that the failed write
        // removed its partial file.
        EXPECT_EQ (rig.file (0).getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2) << "a temporary file is left";
    }
    EXPECT_TRUE (rig.store.loadNow (2, 1));
}

TEST (TubeTableStore, GeneratingStoreWritesAndLoadsMissingFiles)
{
    StoreRig rig;
    TubeTableStore generating ([&rig] { return rig.folder; }, true);
    testing::internal::CaptureStderr();
    // The folder is empty at this point, so success means that this one call generated, wrote and
    // loaded the pair.
    EXPECT_TRUE (generating.loadNow (2, 1));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ (rig.file (0).getSize(), static_cast<juce::int64> (TubeTableStore::fileBytes));
    EXPECT_EQ (rig.file (1).getSize(), static_cast<juce::int64> (TubeTableStore::fileBytes));
    EXPECT_NE (generating.get (2, 1), nullptr);
}

TEST (TubeTableStore, BackgroundLoaderRetriesUntilTheFilesAppear)
{
    StoreRig rig;
    rig.store.setRetryInterval (5);
    testing::internal::CaptureStderr();
    rig.store.request (2, 1);
    // Long enough for several attempts at the 5 ms interval, so the later success has to come from
    // a retry and not from the first try.
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_EQ (rig.store.get (2, 1), nullptr);
    ASSERT_TRUE (TubeTableStore::writeFiles (rig.folder, 2, 1).wasOk());
    // Polls for up to 20 s (2000 waits of 10 ms) but ends as soon as the tables appear, so slow
    // machines have time without delaying fast ones.
    for (int wait = 0; wait < 2000 && rig.store.get (2, 1) == nullptr; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    testing::internal::GetCapturedStderr();
    EXPECT_NE (rig.store.get (2, 1), nullptr);
}

TEST (TubeTableStore, OperatingPointIsAFixedPointOfTheZeroInputRow)
{
    orvdsp::TriodeTables tables;
    orvdsp::TriodeTableGenerator::generate (1, 192000.0, tables.plate, tables.cathode);
    TubeTableStore::findOperatingPoint (tables);
    // The steady state of the circuit: the cathode current through the resistor equals the plate current.
    const auto circuit = orvdsp::TriodeTableGenerator::circuitForVariant (1);
    // Ohm's law on the plate side: the voltage dropped across the plate resistor, divided by its
    // resistance, is the plate current. The cathode voltage over its own resistor must give the
    // same current.
    const double current = (circuit.supply - tables.operatingPlate) / circuit.plateResistor;
    EXPECT_NEAR (tables.operatingCathode / circuit.cathodeResistor, current, 1.0e-6);
    // The same balance solved for the plate voltage. The plate resistor multiplies any small error
    // in current, so the tolerance is much wider here.
    EXPECT_NEAR (tables.operatingPlate, circuit.supply - circuit.plateResistor * tables.operatingCathode / circuit.cathodeResistor, 0.1);
}
