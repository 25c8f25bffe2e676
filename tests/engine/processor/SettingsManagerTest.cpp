/*
 * Runs the settings code against a real file on disk and a real parameter set. Except for the last
 * test, which calls static helpers, each test first puts the file into some state and then calls
 * makeSettings, because building the object is what reads the file. What was saved is checked only
 * after that object has been destroyed. Tuning is followed in both directions: from parameter to
 * settings tree on a change, and back to the parameter once a preset has been applied.
 */
#include "engine/graph/NodeManager.h"
#include "engine/parameters/ParamTestProcessor.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "support/LeftoverFile.h"

#include <gtest/gtest.h>

namespace
{
struct SettingsFixture : ::testing::Test
{
    SettingsFixture()
    {
        nodes.createNodes();
        synthManager = std::make_unique<SynthManager> (processor.paramManager, nodes);
    }
    // Settings objects are locals of the test bodies, so they are gone before this runs and a late
    // save cannot bring the file back for the next test.
    ~SettingsFixture() override { SettingsManager::getSettingsFile().deleteFile(); }

    std::unique_ptr<SettingsManager> makeSettings()
    {
        return std::make_unique<SettingsManager> (processor.paramManager, synthManager->getGraph(), *synthManager);
    }

    juce::RangedAudioParameter* param (const char* id) { return processor.paramManager.getParameter (id); }
    // getValue is normalised to 0..1; converting it back lets the tests compare real units such as
    // 440 Hz.
    float valueOf (const char* id) { return param (id)->convertFrom0to1 (param (id)->getValue()); }

    ParamTestProcessor processor;
    NodeManager nodes;
    // Declared last so that it is destroyed first, before the nodes and parameters it was built
    // from.
    std::unique_ptr<SynthManager> synthManager;
};
} // namespace

TEST_F (SettingsFixture, FirstStartPlaysInTune)
{
    SettingsManager::getSettingsFile().deleteFile();
    auto settings = makeSettings();
    EXPECT_FLOAT_EQ (valueOf ("synth0-voice0-KeyFollow1-global_tune"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf ("synth0-voice0-KeyFollow1-global_fine_tune"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf ("synth0-voice0-KeyFollow1-a2TuneInHz"), 440.0f);
    EXPECT_EQ (settings->octaveOffset.load(), 1);
    // An exact count, so adding or removing a setting means changing this number too.
    EXPECT_EQ (settings->state.getNumProperties(), 22);
}

TEST_F (SettingsFixture, TheUserFileOverridesOnlyKnownKeysAndIsWrittenBack)
{
    auto file = SettingsManager::getSettingsFile();
    ASSERT_TRUE (file.replaceWithText (R"(<GlobalSettings octaveOffset="3" somethingElse="7"/>)"));

    {
        // The inner scope destroys the settings before the file is parsed below.
        auto settings = makeSettings();
        EXPECT_EQ (settings->octaveOffset.load(), 3);
        EXPECT_FALSE (settings->state.hasProperty ("somethingElse"));
    }

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("octaveOffset"), 3);
    EXPECT_FALSE (written->hasAttribute ("somethingElse"));
    // This key was not in the text written above, so finding it shows that the defaults are saved
    // along with the overridden value.
    EXPECT_TRUE (written->hasAttribute ("interfaceZoom"));
}

TEST_F (SettingsFixture, ADamagedFileLeavesTheDefaultsAndIsKeptAsItIs)
{
    auto file = SettingsManager::getSettingsFile();
    // Cut off inside an attribute, not XML at all, well formed but with another root tag, and a
    // child left unclosed. The last two carry a 4, so a partial read would show up as 4 instead of
    // the default 1.
    for (const char* damaged : { "<GlobalSettings octaveOffset=", "\x01\x02 not xml", "<Other octaveOffset=\"4\"/>",
                                 "<GlobalSettings octaveOffset=\"4\"><a>" })
    {
        ASSERT_TRUE (file.replaceWithText (damaged));
        {
            auto settings = makeSettings();
            EXPECT_EQ (settings->octaveOffset.load(), 1) << damaged;
        }
        EXPECT_EQ (file.loadFileAsString(), juce::String (damaged));
    }

    // An empty file holds nothing to keep: it becomes a complete one.
    ASSERT_TRUE (file.replaceWithText (""));
    // The returned object is a temporary and dies at the semicolon, so any save has happened
    // before the next line.
    makeSettings();
    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("octaveOffset"), 1);

    // A folder where the file should be: defaults, no error.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (makeSettings()->octaveOffset.load(), 1);
    file.deleteRecursively();
}

TEST_F (SettingsFixture, AnOldTemporaryFileOfAKilledSaveGoesAtStartAndNothingElse)
{
    const auto file = SettingsManager::getSettingsFile();
    ASSERT_TRUE (file.replaceWithText (R"(<GlobalSettings octaveOffset="2"/>)"));
    const auto folder = file.getParentDirectory();
    using rumblix::test::writeLeftover;
    const juce::String cutShort = "<GlobalSettings octa";
    // Only this file has both the settings prefix and the age. Each of the next two misses one of
    // these conditions and must survive.
    const auto leftover = writeLeftover (folder.getChildFile (".settings_temp3f2a9c01.xml"), cutShort, true);
    const auto young = writeLeftover (folder.getChildFile (".settings_temp7.xml"), cutShort, false);
    const auto other = writeLeftover (folder.getChildFile (".other_temp3f.xml"), cutShort, true);

    EXPECT_EQ (makeSettings()->octaveOffset.load(), 2);
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (young.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    young.deleteFile();
    other.deleteFile();
}

TEST_F (SettingsFixture, TuningChangesAreMirroredAndSurviveAPresetLoad)
{
    auto settings = makeSettings();
    auto* a2 = param ("synth0-voice0-KeyFollow1-a2TuneInHz");
    a2->setValueNotifyingHost (a2->convertTo0to1 (432.0f));
    EXPECT_FLOAT_EQ ((float) settings->state["a2TuneInHz"], 432.0f);

    auto* tune = param ("synth0-voice0-KeyFollow1-global_tune");
    tune->setValueNotifyingHost (tune->convertTo0to1 (7.0f));
    // Read back instead of assuming 7, because the value went through the 0..1 range and the later
    // comparison is exact.
    const float stored = (float) settings->state["globalTune"];

    // A preset that brings other tuning values: they do not reach the settings, and
    // the settings win once the preset has been applied.
    settings->handleMessage (orv::Message (MessageId::presetLoadStarted));
    tune->setValueNotifyingHost (tune->convertTo0to1 (-12.0f));
    a2->setValueNotifyingHost (a2->convertTo0to1 (435.0f));
    settings->handleMessage (orv::Message (MessageId::presetApplied));

    EXPECT_FLOAT_EQ ((float) settings->state["globalTune"], stored);
    EXPECT_NEAR (valueOf ("synth0-voice0-KeyFollow1-global_tune"), 7.0f, 1e-4f);
    EXPECT_NEAR (valueOf ("synth0-voice0-KeyFollow1-a2TuneInHz"), 432.0f, 1e-4f);
}

TEST (SettingsManager, TuningScalesMapToTheirStepRatios)
{
    // 1.0594631 is the twelfth root of two, so twelve steps double the frequency. Scale 0 lies
    // outside 1..7 and gives the same ratio as scale 1.
    const std::pair<int, float> cases[] = { { 1, 1.0594631f }, { 2, 1.0881822f }, { 3, 1.0881822f },
                                            { 4, 1.0204802f }, { 5, 1.0375482f }, { 6, 1.0460819f },
                                            { 7, 1.0594631f }, { 0, 1.0594631f } };
    for (const auto& [value, ratio] : cases)
        EXPECT_FLOAT_EQ (SettingsManager::tuningScaleRatio (value), ratio) << value;

    // The tree has no properties, so this checks the answer for an absent setting: on.
    EXPECT_TRUE (SettingsManager::isPlaySamplePreviewsOn (juce::ValueTree ("GlobalSettings")));
}
