/*
 * Drives a pedal module with known signals and compares its output with the input, with a
 * reference convolution or with another run of the module. The fixture prepares the module, settle
 * sets parameters and resets it, and the driver then runs blocks from a sample position that
 * carries on from run to run. Expected signals are rebuilt from that same position, so a test must
 * rewind it or offset its comparison. Impulse responses load in the background, so tests that need
 * one sleep or poll first. The impulses folder, the resource lookup and standard error are shared
 * beyond one test, so what a test changes there is put back or deleted.
 */
#include "engine/effects/Pedals.h"
#include "engine/processor/FileManager.h"
#include "support/ModuleSignalDriver.h"
#include "support/SignalMeasures.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <thread>

namespace
{
// The phase comes from the absolute sample index rather than an accumulator, so the driver's input
// and a later rebuild of it agree bit for bit. The exact comparisons below depend on that.
float sineAt (double hz, double rate, juce::int64 i, float amplitude)
{
    return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
}

struct PedalsFixture : ::testing::Test
{
    void SetUp() override { prepare (44100.0); }
    void prepare (double newRate)
    {
        rate = newRate;
        module.prepare (rate, 64);
    }
    // The reset comes after all the values, so the module restarts with the complete set in place.
    // The driver's position is left alone, so the input sines carry on from where they were.
    void settle (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [name, value] : values)
            driver.setParameter (name, value);
        module.reset();
    }
    // Every port gets its own frequency and level, so swapped or mixed channels show up as a
    // mismatch. The rate is copied into the functions, so after a prepare at another rate this has
    // to be called again.
    void feedSines()
    {
        const double r = rate;
        driver.setInput ("in0", [=] (juce::int64 i) { return sineAt (220.0, r, i, 0.3f); });
        driver.setInput ("in1", [=] (juce::int64 i) { return sineAt (330.0, r, i, 0.2f); });
        driver.setInput ("in2", [=] (juce::int64 i) { return sineAt (440.0, r, i, 0.4f); });
        driver.setInput ("in3", [=] (juce::int64 i) { return sineAt (110.0, r, i, 0.1f); });
    }
    // Rebuilds the first n samples that feedSines gives a port, counted from position 0. The table
    // repeats the values of feedSines and must be changed together with it; an unlisted port makes
    // at() throw.
    std::vector<float> input (const char* port, int n)
    {
        const double r = rate;
        const std::map<juce::String, std::pair<double, float>> table { { "in0", { 220.0, 0.3f } }, { "in1", { 330.0, 0.2f } }, { "in2", { 440.0, 0.4f } }, { "in3", { 110.0, 0.1f } } };
        std::vector<float> v;
        for (int i = 0; i < n; ++i)
            v.push_back (sineAt (table.at (port).first, r, i, table.at (port).second));
        return v;
    }

    double rate = 44100.0;
    GraphTestProcessor engine;
    // A reference into the engine, which is therefore declared first: members are built in this
    // order and destroyed in reverse, so the engine outlives both the reference and the driver.
    orv::Pedals& module = engine.module<orv::Pedals> ("fx1-fx0-Pedals1");
    ModuleSignalDriver driver { engine, module };
};

// Skips the first samples so that start-up transients stay out of the level. The start must lie
// below the size: at the size itself the mean is 0/0, and beyond it the unsigned difference wraps.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

/** Collects what is written to standard error while it lives, as lines. */
struct CapturedStandardError
{
    // Swaps the buffer of std::cerr for that of the string stream and keeps the old one. This
    // needs text to be constructed before previous, which the order of the members ensures.
    CapturedStandardError() : previous (std::cerr.rdbuf (text.rdbuf())) {}
    // Runs before the members are destroyed, so std::cerr is never left pointing at a dead buffer.
    ~CapturedStandardError() { std::cerr.rdbuf (previous); }

    std::vector<std::string> takeLines()
    {
        std::vector<std::string> lines;
        std::istringstream in (text.str());
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        // Emptying the text makes the next call return only what was written since this one, which
        // lets a test tie lines to a single step.
        text.str ({});
        return lines;
    }

    std::ostringstream text;
    std::streambuf* previous;
};

/** The embedded resources with the three impulse responses and "Crunch_Hi_json" missing and "Grit_json" broken. */
const char* lookupWithFaults (const char* name, int& size)
{
    // Static, because the caller receives a pointer into this string after the function has
    // returned. The text stops inside the layers array, so it cannot parse as JSON.
    static const std::string truncated = "{\"in_shape\": [null, null, 1], \"layers\": [";
    const std::string n (name);
    if (n == "Warm_Drive_wav" || n == "Bass_Cab_wav" || n == "Jazz_Clean_wav" || n == "Crunch_Hi_json")
        return nullptr;
    if (n == "Grit_json")
    {
        size = static_cast<int> (truncated.size());
        return truncated.data();
    }
    return BinaryData::getNamedResource (name, size);
}

// Installs the faulty lookup for a scope. The lookup is static state of the module class, so this
// must be alive before an engine is constructed, and clearing it on exit keeps the faults out of
// later tests.
struct FaultyResources
{
    FaultyResources() { orv::Pedals::setResourceLookup (&lookupWithFaults); }
    ~FaultyResources() { orv::Pedals::setResourceLookup (nullptr); }
};
} // namespace

TEST_F (PedalsFixture, BypassedAndDryWetZeroGiveTheInputsExactly)
{
    feedSines();
    // Type 4 selects a neural model, so any leak of the wet path would colour the signal and break
    // the exact comparison.
    settle ({ { "drywetCh0", 0.0f }, { "drywetCh1", 0.0f }, { "type", 4.0f } });
    for (bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "dry/wet 0");
        // Rewinds the driver because input() counts from sample 0; without this the second pass
        // would be compared with the wrong stretch of the sines.
        driver.position = 0;
        auto out = driver.run (1024, 64, bypassed);
        for (const char* k : { "0", "1", "2", "3" })
            EXPECT_EQ (out[juce::String ("out") + k], input ((juce::String ("in") + k).toRawUTF8(), 1024));
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

// The type ranges are 0 to 2 for built-in responses, 3 to 12 for the ten models, 13 to 31 reserved
// and 32 to 41 for user files. The table probes the edges of these ranges.
TEST_F (PedalsFixture, SourcesFollowTheTypeWithReservedAndMissingEntriesDry)
{
    // Every embedded model builds for all four channels.
    for (int m = 0; m < 10; ++m)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NE (module.getModel (ch, m), nullptr);

    // Type 41 is the tenth user file (41 - 32 = index 9), so its expected source depends on
    // whether the folder held at least ten files at the last scan.
    const int userCount = module.getUserImpulses().size();
    const std::vector<std::pair<int, orv::Pedals::Source>> table {
        { 0, orv::Pedals::Source::impulse }, { 2, orv::Pedals::Source::impulse }, { 3, orv::Pedals::Source::model },
        { 12, orv::Pedals::Source::model }, { 13, orv::Pedals::Source::dry },     { 31, orv::Pedals::Source::dry },
        { 41, userCount >= 10 ? orv::Pedals::Source::impulse : orv::Pedals::Source::dry },
    };
    feedSines();
    for (const auto& [type, source] : table)
    {
        SCOPED_TRACE (type);
        driver.setParameter ("type", (float) type);
        driver.run (64);
        EXPECT_EQ (module.getLoadedType(), type);
        EXPECT_EQ (module.getActiveSource(), source);
    }
    EXPECT_EQ (driver.processAllocations, 0u);
}

TEST_F (PedalsFixture, ReservedTypePassesTheSignalThroughTheDefaultCutsUncoloured)
{
    feedSines();
    // Full amount is set on purpose: a reserved type must not apply any drive. The two cut
    // parameters are not set here, so the test also relies on their defaults being wide open.
    settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 20.0f }, { "amount", 1.0f } });
    auto out = driver.run (8192);
    for (const char* k : { "0", "1", "2", "3" })
    {
        auto in = input ((juce::String ("in") + k).toRawUTF8(), 8192);
        double worst = 0.0, peak = 0.0;
        // The first half is left out so that the low cut's start-up transient has died away before
        // samples are compared.
        for (size_t i = 4096; i < 8192; ++i)
        {
            worst = std::max (worst, (double) std::abs (out[juce::String ("out") + k][i] - in[i]));
            peak = std::max (peak, (double) std::abs (in[i]));
        }
        // Only the phase of the 6 Hz low cut and the open high cut remains (no drive at amount 1).
        EXPECT_LT (worst, 0.12 * peak) << k;
    }
}

TEST_F (PedalsFixture, TypeChangeFadesTheWetSignalInOverFifteenMilliseconds)
{
    const double r = rate;
    driver.setInput ("in0", [=] (juce::int64 i) { return sineAt (100.0, r, i, 0.5f); }); // period 441 samples
    driver.setInput ("in2", [=] (juce::int64 i) { return sineAt (100.0, r, i, 0.5f); });
    // Types 13 and 14 are both reserved and pass the same dry signal, so after the change the fade
    // is the only difference from the steady output.
    settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 13.0f } });
    // 20 periods of 441 samples, 8820 in all. Being a whole number of periods, it makes the next
    // run start at the same phase as a period of the steady output.
    auto steady = driver.run (44100 / 100 * 20);
    driver.setParameter ("type", 14.0f);
    auto out = driver.run (1024);
    // 0.015 * 44100 is 661.5, rounded down to 661 samples.
    const size_t length = (size_t) std::floor (0.015 * 44100.0); // 661
    const size_t period = 441;
    // Divides each sample by the steady one at the same phase, taken from the last two periods of
    // the steady run, which leaves just the fade's gain.
    auto ratio = [&] (size_t i) { return out["out0"][i] / steady["out0"][steady["out0"].size() - 2 * period + i % period]; };
    // The wet level rises linearly from 0 and is whole from the fade length on.
    const size_t probe = 330 + 110; // a peak of the 100 Hz sine, half-way through the fade
    EXPECT_NEAR (ratio (probe), (float) probe / (float) length, 0.01f);
    // The index is 661 + 110 + 220 = 991, which is 109 samples into a period. That is next to the
    // sine's peak at about 110, so the division is well conditioned, and it lies past the end of
    // the fade.
    EXPECT_NEAR (ratio (length + 110 + period / 2), 1.0f, 0.001f);
    EXPECT_LT (std::abs (out["out0"][0]), 0.01f);
    // Inputs 0 and 2 carry the same sine but belong to different channel pairs, so exact equality
    // shows that both pairs fade in step.
    EXPECT_EQ (out["out0"], out["out2"]);
}

TEST_F (PedalsFixture, ModelTypeAtAmountZeroIsDryAndAboveIsColoured)
{
    feedSines();
    settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 6.0f }, { "amount", 0.0f } });
    driver.run (2048);
    auto clean = driver.run (1024);
    // Only the amount changes and the type stays at 6. The position is not rewound, so the driven
    // run ends at sample 6144.
    settle ({ { "amount", 1.0f } });
    driver.run (2048);
    auto driven = driver.run (1024);
    double cleanDiff = 0.0, drivenDiff = 0.0;
    // Covers everything fed so far. The clean block starts at 2048, after the first warm-up, and
    // the driven block is the last 1024 samples, from 5120 on.
    auto in = input ("in0", (int) driver.position);
    for (size_t i = 0; i < 1024; ++i)
    {
        cleanDiff = std::max (cleanDiff, (double) std::abs (clean["out0"][i] - in[2048 + i]));
        drivenDiff = std::max (drivenDiff, (double) std::abs (driven["out0"][i] - in[in.size() - 1024 + i]));
    }
    EXPECT_LT (cleanDiff, 0.02); // the 6 Hz low cut's phase at 220 Hz
    // The clean error serves as the yardstick: it holds what the cuts alone do, so a difference
    // over four times as large must come from the model.
    EXPECT_GT (drivenDiff, 4.0 * cleanDiff);
    for (const auto& [port, samples] : driven)
        EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float v) { return std::isfinite (v) && std::abs (v) < 4.0f; })) << port;
}

TEST (Pedals, ImpulseCorrectionFollowsTheRate)
{
    // The values follow 10 * log10 (96000 / rate): 48000 gives 10 * log10 (2) = 3.0103 dB, 96000
    // gives 0, and doubling the rate again gives -3.0103.
    const std::vector<std::pair<double, float>> table { { 44100.0, 3.378f }, { 48000.0, 3.0103f }, { 96000.0, 0.0f }, { 192000.0, -3.0103f } };
    for (const auto& [rate, db] : table)
        EXPECT_NEAR (orv::Pedals::impulseCorrectionDb (rate), db, 0.001f) << rate;
}

TEST_F (PedalsFixture, ImpulsePathIsTheNormalisedConvolutionRaisedByTheRateCorrection)
{
    // The same built-in response through a bare convolution, loaded the same way, is the reference.
    int size = 0;
    const char* data = BinaryData::getNamedResource ("Warm_Drive_wav", size);
    ASSERT_NE (data, nullptr);
    for (const auto& [newRate, expectedDb] : std::vector<std::pair<double, double>> { { 48000.0, 3.0103 }, { 96000.0, 0.0 } })
    {
        SCOPED_TRACE (newRate);
        // Must come before the input functions are made, since they capture the rate.
        prepare (newRate);
        const double r = rate;
        auto left = [=] (juce::int64 i) { return sineAt (300.0, r, i, 0.25f); };
        auto right = [=] (juce::int64 i) { return sineAt (450.0, r, i, 0.2f); };
        driver.setInput ("in0", left);
        driver.setInput ("in1", right);
        // Amount 0 keeps the drive out and the cuts are fully open, so what remains is the
        // convolution and its gain, which a bare convolution can reproduce.
        settle ({ { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f }, { "type", 0.0f }, { "amount", 0.0f }, { "low", 6.0f }, { "high", 20000.0f } });
        driver.run (64); // asks for the response
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        // Half a second of audio lets the new response take over and the fades finish before
        // anything is measured.
        driver.run ((int) r / 2);
        // 64 + 24000 = 24064 at 48 kHz and 64 + 48000 = 48064 at 96 kHz, both multiples of 64. The
        // reference loop below therefore lands exactly on this position and collects the same
        // 16384 samples.
        const auto start = driver.position;
        const int length = 16384;
        auto out = driver.run (length);

        juce::dsp::Convolution reference (juce::dsp::Convolution::NonUniform { 256 });
        reference.prepare ({ r, 64, 2 });
        reference.loadImpulseResponse (data, static_cast<size_t> (size), juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::yes, 0,
                                       juce::dsp::Convolution::Normalise::yes);
        // JUCE loads the response on a background thread, so processing at once could run the
        // reference without it.
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        juce::AudioBuffer<float> block (2, 64);
        std::array<std::vector<float>, 2> expected;
        // The reference also starts at sample 0, not at the measured stretch, so that its history
        // holds the same past input as the module's.
        for (juce::int64 done = 0; done < start + length; done += 64)
        {
            for (int i = 0; i < 64; ++i)
            {
                block.setSample (0, i, left (done + i));
                block.setSample (1, i, right (done + i));
            }
            juce::dsp::AudioBlock<float> audio (block);
            reference.process (juce::dsp::ProcessContextReplacing<float> (audio));
            if (done >= start)
                for (int ch = 0; ch < 2; ++ch)
                    expected[(size_t) ch].insert (expected[(size_t) ch].end(), block.getReadPointer (ch), block.getReadPointer (ch) + 64);
        }
        // Guards the ratios below: a reference that had stayed silent would otherwise make them
        // meaningless.
        ASSERT_GT (rms (expected[0], 4096), 1.0e-3);
        // Within 0.1 dB: the cuts at 6 Hz and 20 kHz and the part-period windows move the levels a little.
        EXPECT_NEAR (20.0 * std::log10 (rms (out["out0"], 4096) / rms (expected[0], 4096)), expectedDb, 0.1);
        EXPECT_NEAR (20.0 * std::log10 (rms (out["out1"], 4096) / rms (expected[1], 4096)), expectedDb, 0.1);
    }
}

TEST_F (PedalsFixture, UserImpulsesAreTheFolderSortedWithoutCaseAndAtMostTen)
{
    const auto folder = FileManager::getImpulsesFolder();
    EXPECT_EQ (folder, FileManager::getInstance()->dataFolder.getChildFile ("Impulses"));
    ASSERT_TRUE (folder.isDirectory());

    // Twelve matching files (hidden included, extensions in any case), a text file and a
    // folder named like an audio file.
    const std::vector<juce::String> names { "b.wav", "A.wav", "c.flac", "D.aiff", "e.AIF", "f.wav", ".hidden.wav", "h.wav", "I.wav", "j.wav", "k.wav", "L.wav" };
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    for (const auto& name : names)
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream, and both go at the end of each pass, so every file is
        // complete before the scan. The content is WAV whatever the extension, as the listing goes
        // by name.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile (name)), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (impulse, 0, 64);
    }
    folder.getChildFile ("notes.txt").replaceWithText ("not audio");
    folder.getChildFile ("sub.wav").createDirectory();

    module.scanUserImpulses();
    juce::StringArray listed;
    for (const auto& file : module.getUserImpulses())
        listed.add (file.getFileName());
    // Twelve files match and ten are kept. The dot sorts before the letters, case is ignored, and
    // k.wav and L.wav fall off the end.
    EXPECT_EQ (listed, juce::StringArray ({ ".hidden.wav", "A.wav", "b.wav", "c.flac", "D.aiff", "e.AIF", "f.wav", "h.wav", "I.wav", "j.wav" }));

    // "Custom 1" and "Custom 10" now have files behind them.
    feedSines();
    for (int type : { 32, 41 })
    {
        driver.setParameter ("type", (float) type);
        driver.run (64);
        EXPECT_EQ (module.getActiveSource(), orv::Pedals::Source::impulse) << type;
    }
    EXPECT_EQ (driver.processAllocations, 0u);

    // A deleted folder is made again and lists nothing.
    ASSERT_TRUE (folder.deleteRecursively());
    module.scanUserImpulses();
    EXPECT_TRUE (module.getUserImpulses().isEmpty());
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PedalsFixture, UserImpulsesComeFromTheFolderTheModuleIsGiven)
{
    // A unique name keeps this folder apart from other runs. The file put in the shared folder
    // must not turn up in this module's list.
    const auto own = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pedals-" + juce::Uuid().toString());
    ASSERT_TRUE (own.createDirectory().wasOk());
    const auto shared = FileManager::getImpulsesFolder().getChildFile ("shared.wav");
    auto writeImpulse = [] (const juce::File& file) {
        juce::AudioBuffer<float> impulse (1, 16);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (impulse, 0, 16);
    };
    ASSERT_TRUE (writeImpulse (own.getChildFile ("b.wav")));
    ASSERT_TRUE (writeImpulse (shared));

    // The folder is asked at construction and again at every scan.
    int asked = 0;
    // The callback holds a reference to the counter and the folder, so both are declared before
    // the module and outlive it.
    orv::Pedals pedals (engine.paramManager, engine.nodeManager, module.getInfo(), [&] { ++asked; return own; });
    auto names = [&pedals] {
        juce::StringArray listed;
        for (const auto& file : pedals.getUserImpulses())
            listed.add (file.getFileName());
        return listed;
    };
    EXPECT_EQ (names(), juce::StringArray ({ "b.wav" }));
    ASSERT_TRUE (writeImpulse (own.getChildFile ("A.wav")));
    pedals.scanUserImpulses();
    EXPECT_EQ (names(), juce::StringArray ({ "A.wav", "b.wav" }));
    // One call from construction and one from the explicit scan; reading the list does not ask for
    // the folder.
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (orv::Pedals::listUserImpulses (own), pedals.getUserImpulses());

    shared.deleteFile();
    own.deleteRecursively();
}

TEST_F (PedalsFixture, UserImpulseDeletedAfterTheScanPassesDryOnceTheLoaderHasLooked)
{
    const auto folder = FileManager::getImpulsesFolder();
    ASSERT_TRUE (folder.isDirectory());
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    for (const char* name : { "a.wav", "b.wav" })
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile (name)), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (impulse, 0, 64);
    }
    module.scanUserImpulses();
    ASSERT_EQ (module.getUserImpulses().size(), 2);
    // Deleted after the scan, so the module still lists the file and can learn of the loss only
    // when the loader tries to open it.
    ASSERT_TRUE (folder.getChildFile ("b.wav").deleteFile());

    // "Custom 1" still has its file, "Custom 2" lost it after the scan; each is looked at by
    // the loader, and the lost one ends dry, the other stays an impulse response.
    feedSines();
    for (const auto& [type, source] : std::vector<std::pair<int, orv::Pedals::Source>> { { 32, orv::Pedals::Source::impulse }, { 33, orv::Pedals::Source::dry } })
    {
        SCOPED_TRACE (type);
        driver.setParameter ("type", (float) type);
        driver.run (64);
        // Polls for up to 200 * 10 ms, about 2 seconds, running a block each time so the module
        // can take up the loader's result. A fixed sleep would be slower or less reliable.
        for (int tries = 0; tries < 200 && module.getActiveSource() != source; ++tries)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            driver.run (64);
        }
        // Runs on for another 64 blocks, so a source that reached the expected state only briefly
        // would be caught.
        driver.run (4096);
        EXPECT_EQ (module.getLoadedType(), type);
        EXPECT_EQ (module.getActiveSource(), source);
    }
    EXPECT_EQ (driver.processAllocations, 0u);
    ASSERT_TRUE (folder.deleteRecursively());
}

TEST (Pedals, MissingOrBrokenResourcesAreReportedOnePerLineAndPassDry)
{
    // The faults and the capture come before the engine because its construction already looks up
    // the responses and reports. Destruction runs in reverse, so they also outlast it.
    FaultyResources faults;
    CapturedStandardError captured;
    GraphTestProcessor engine;
    auto& module = engine.module<orv::Pedals> ("fx1-fx0-Pedals1");

    // Construction reports each missing response (once per pedal module in the graph).
    const auto atConstruction = captured.takeLines();
    const std::vector<std::string> irLines { "Pedals: IR not found in BinaryData: Warm_Drive_wav", "Pedals: IR not found in BinaryData: Bass_Cab_wav",
                                             "Pedals: IR not found in BinaryData: Jazz_Clean_wav" };
    ASSERT_FALSE (atConstruction.empty());
    // The graph may hold several pedal modules, each reporting three lines, so the count is
    // checked as a multiple of 3. The check before it is needed because zero lines would pass too.
    ASSERT_EQ (atConstruction.size() % 3, 0u);
    for (size_t i = 0; i < atConstruction.size(); ++i)
        EXPECT_EQ (atConstruction[i], irLines[i % 3]);

    // Each prepare reports the missing and the broken model, one line each.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        module.prepare (48000.0, 64);
        const auto lines = captured.takeLines();
        ASSERT_EQ (lines.size(), 2u);
        EXPECT_EQ (lines[0], "Pedals: neural model Crunch_Hi_json not found");
        const std::string prefix = "Pedals: neural model parse failed for Grit_json: ";
        // Only the prefix is fixed; the rest is the parser's own message, which just has to be
        // there.
        EXPECT_EQ (lines[1].substr (0, prefix.size()), prefix);
        EXPECT_GT (lines[1].size(), prefix.size());
    }
    for (int ch = 0; ch < 4; ++ch)
    {
        EXPECT_EQ (module.getModel (ch, 1), nullptr);
        EXPECT_EQ (module.getModel (ch, 2), nullptr);
        EXPECT_NE (module.getModel (ch, 0), nullptr);
    }

    // The missing sources pass the signal as the reserved types do: dry through the open cuts.
    ModuleSignalDriver driver { engine, module };
    driver.setInput ("in0", [] (juce::int64 i) { return sineAt (220.0, 48000.0, i, 0.3f); });
    driver.setParameter ("drywetCh0", 1.0f);
    driver.setParameter ("amount", 1.0f);
    // Resets and rewinds before each run, so every type hears the same input from sample 0 and the
    // outputs can be compared sample by sample.
    auto runType = [&] (int type) {
        driver.setParameter ("type", (float) type);
        module.reset();
        driver.position = 0;
        return driver.run (16384)["out0"];
    };
    const auto reserved = runType (20);
    // Types 0 to 2 are the missing responses. Types 4 and 5 are models 1 and 2, since model types
    // start at 3.
    for (int type : { 0, 1, 2, 4, 5 })
    {
        SCOPED_TRACE (type);
        const auto out = runType (type);
        EXPECT_EQ (module.getActiveSource(), orv::Pedals::Source::dry);
        // After the low cut's start-up transient (its state carries over from the previous run).
        for (size_t i = 12288; i < out.size(); ++i)
            ASSERT_NEAR (out[i], reserved[i], 1.0e-4f) << i;
    }
    EXPECT_EQ (driver.processAllocations, 0u);
    // Playing the faulty types must not write any further reports; those belong to construction
    // and prepare.
    EXPECT_TRUE (captured.takeLines().empty());
}
