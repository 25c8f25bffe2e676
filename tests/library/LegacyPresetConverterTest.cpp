/*
 * Converts small XML snippets and checks the resulting value tree: names, identifiers, units,
 * defaults and metadata. The fixture supplies one base tree and one lookup over the real
 * parameters, and its two helpers carry a case from XML text to a converted tree and from there to
 * a single value. The tests of names and identifiers skip that path and call the static
 * translation functions directly.
 */
#include "library/LegacyPresetConverter.h"
#include "library/Preset.h"

#include "engine/processor/ParamManager.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** The instrument's real host parameters, hosted by a processor that does nothing. */
struct LegacyPresetConverterTest : ::testing::Test
{
    // Members are initialised in this order, and the order matters: the ParamManager is built on
    // the processor, and the lookup is then taken from the processor's parameters.
    BareProcessor processor;
    ParamManager params{processor};
    const LegacyPresetConverter::ParameterLookup lookup = LegacyPresetConverter::lookupIn (processor.getParameters());
    const juce::ValueTree base = LegacyPresetConverter::createBasePreset();

    juce::ValueTree convert (const juce::String& xml, const juce::String& name = "Converted")
    {
        const auto legacy = juce::parseXML (xml);
        EXPECT_NE (legacy, nullptr);
        return LegacyPresetConverter::convert (*legacy, base, lookup, name);
    }

    // If PARAMS or the id is missing, JUCE hands back an invalid tree, whose property is a void
    // var that reads as 0.0 when cast to double.
    static juce::var valueOf (const juce::ValueTree& preset, const juce::String& identifier)
    {
        return preset.getChildWithName ("PARAMS").getChildWithProperty ("id", identifier)["value"];
    }
};
} // namespace

TEST_F (LegacyPresetConverterTest, LegacyNamesAndModulesBecomeThisInstrumentsIdentifiers)
{
    // The first two channels swap places rather than shift down by one: mute_ch1 becomes muteCh1,
    // mute_ch2 becomes muteCh0 and mute_ch3 becomes muteCh2. The drywet names count from zero on
    // both sides, yet swap in the same way.
    const std::vector<std::pair<juce::String, juce::String>> names{
        {"mute_ch1", "muteCh1"}, {"mute_ch2", "muteCh0"}, {"mute_ch3", "muteCh2"},    {"level_ch1", "volCh1"},
        {"level_ch2", "volCh0"}, {"level_ch3", "volCh2"}, {"drywetCh0", "drywetCh1"}, {"drywetCh1", "drywetCh0"},
        {"lowcut", "low"},       {"highcut", "high"},     {"bypass", "on"},           {"attack", "attack"},
    };
    for (const auto& [legacy, name] : names)
    {
        // The converter and Preset both offer this translation and must give the same answer for
        // these names, so a change to one has to hold for the other.
        EXPECT_EQ (LegacyPresetConverter::translateLegacyParamName (legacy), name) << legacy;
        EXPECT_EQ (Preset::translateLegacyParamName (legacy), name) << legacy;
    }

    // The fourth part of the id is the module and the rest is the parameter. An empty part still
    // counts, as in a__c_Mixer1, and trailing underscores are dropped. With three parts or fewer,
    // module and parameter both come out empty, giving "synth0-voice0--". Some modules are
    // renumbered too: ADSR2 becomes ADSR1 and ADSR4 becomes ADSR2.
    const std::vector<std::pair<juce::String, juce::String>> identifiers{
        {"a_b_c_TubeDistortion1_lowcut", "fx1-fx0-TubeDistortion1-low"},
        {"a_b_c_Compressor1_drywetCh0", "fx1-fx0-Compressor2-drywetCh1"},
        {"a_b_c_Limiter1_width", "master2-master0-Limiter1-width"},
        {"a_b_c_KeyboardFollow1_glide", "synth0-voice0-KeyFollow1-glide"},
        {"a_b_c_ADSR2_attack", "synth0-voice0-ADSR1-attack"},
        {"a_b_c_ADSR4_attack", "synth0-voice0-ADSR2-attack"},
        {"a_b_c_Output1_level", "master2-master0-Output1-level"},
        {"a_b_c_Eq1_low_cut", "synth0-voice0-Eq1-low_cut"},
        {"a_b_c_Eq1_low_cut__", "synth0-voice0-Eq1-low_cut"},
        {"a__c_Mixer1_mute_ch2", "synth0-voice0-Mixer1-muteCh0"},
        {"a_b_lowcut", "synth0-voice0--"},
        {"error", "synth0-voice0--"},
    };
    for (const auto& [uniqueId, identifier] : identifiers)
        EXPECT_EQ (LegacyPresetConverter::identifierFor (uniqueId), identifier) << uniqueId;
}

TEST_F (LegacyPresetConverterTest, ValuesAreMappedToEachParametersOwnUnits)
{
    ASSERT_TRUE (base.isValid());

    struct Case
    {
        const char* uniqueId;
        const char* value;
        const char* identifier;
        double expected;
    };

    // Legacy values are positions from 0 to 1. The -3 is held at the low end, 5.0, and 0.5 gives
    // 500.57 rather than the midpoint 2502.5, so the range is skewed. Mutes and the Limiter1 width
    // are turned round: 0.25 becomes 0.75. For the distortion type 0.6 and 0.8 both give 3, so it
    // is not a plain multiplication by 5.
    const Case cases[]{
        {"x_x_x_Eq1_low_cut", "0", "synth0-voice0-Eq1-low_cut", 5.0},
        {"x_x_x_Eq1_low_cut", "1", "synth0-voice0-Eq1-low_cut", 5000.0},
        {"x_x_x_Eq1_low_cut", "0.5", "synth0-voice0-Eq1-low_cut", 500.57},
        {"x_x_x_Eq1_low_cut", "-3", "synth0-voice0-Eq1-low_cut", 5.0},
        {"x_x_x_Eq1_high_cut__", "0.5", "synth0-voice0-Eq1-high_cut", 2074.33},
        {"x_x_x_Mixer1_mute_ch2", "0", "synth0-voice0-Mixer1-muteCh0", 1.0},
        {"x_x_x_Mixer1_mute_ch1", "0.7", "synth0-voice0-Mixer1-muteCh1", 0.0},
        {"x_x_x_TubeDistortion1_type", "0.8", "fx1-fx0-TubeDistortion1-type", 3.0},
        {"x_x_x_TubeDistortion1_type", "0.6", "fx1-fx0-TubeDistortion1-type", 3.0},
        {"x_x_x_TubeDistortion1_type", "1", "fx1-fx0-TubeDistortion1-type", 5.0},
        {"x_x_x_Limiter1_width", "0.25", "master2-master0-Limiter1-width", 0.75},
        {"x_x_x_Limiter2_threshold", "1", "synth0-voice0-Limiter2-threshold", -60.0},
        {"x_x_x_AnalogOscillator1_wavetype", "1", "synth0-voice0-AnalogOscillator1-wavetype", 3.0},
        {"x_x_x_Compressor1_drywetCh0", "0.25", "fx1-fx0-Compressor2-drywetCh1", 0.25},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.uniqueId) + " = " + c.value);
        // An unknown identifier would read back as 0.0 and could pass for the expected 0.0 of
        // muteCh1, so it has to be ruled out first.
        ASSERT_NE (lookup (c.identifier), nullptr);
        const auto preset = convert (juce::String ("<velto_preset><parameter uniqueId=\"") + c.uniqueId +
                                     "\" value=\"" + c.value + "\"/></velto_preset>");
        // The expected values carry two decimals, hence a tolerance of half a hundredth.
        EXPECT_NEAR ((double)valueOf (preset, c.identifier), c.expected, 0.005);
    }
}

TEST_F (LegacyPresetConverterTest, UnknownOrMalformedParametersLeaveTheBaseValues)
{
    // In turn: an id with too few parts, a module that does not exist, no id, no value, and an
    // element of another name.
    const auto preset = convert ("<velto_preset>"
                                 "<parameter uniqueId=\"a_b_low_cut\" value=\"1\"/>"
                                 "<parameter uniqueId=\"a_b_c_Nowhere1_level\" value=\"1\"/>"
                                 "<parameter value=\"1\"/>"
                                 "<parameter uniqueId=\"a_b_c_Eq1_high_cut\"/>"
                                 "<other uniqueId=\"a_b_c_Eq1_low_cut\" value=\"1\"/>"
                                 "</velto_preset>");

    // A ValueTree is a handle to shared data, so without createCopy the change below would also
    // alter the fixture's base.
    auto expected = base.createCopy();
    // The known parameter without a value is the exception among the five: it does not keep its
    // base value but ends at 100.0.
    expected.getChildWithName ("PARAMS")
        .getChildWithProperty ("id", "synth0-voice0-Eq1-high_cut")
        .setProperty ("value", 100.0, nullptr);
    // The comparison stops at PARAMS because name and uuid belong to the single conversion.
    EXPECT_TRUE (preset.getChildWithName ("PARAMS").isEquivalentTo (expected.getChildWithName ("PARAMS")));
}

TEST_F (LegacyPresetConverterTest, IdentityNameAndSampleReferencesAreCarriedOver)
{
    const auto withInfo = convert ("<velto_preset name=\"ignored\"><info uuid=\"legacy-uuid\"/>"
                                   "<sample uuid=\"s1\" name=\"Kick\" note=\"36\"/><sample name=\"Second\"/>"
                                   "</velto_preset>",
                                   "Target Name");
    EXPECT_EQ (withInfo["uuid"].toString(), "legacy-uuid");
    EXPECT_EQ (withInfo["name"].toString(), "Target Name");

    const auto synth = withInfo.getChildWithName ("SYNTH");
    // Samples end up in reverse order: the last one in the XML is child 0. Attributes a sample
    // lacks become the text "error".
    ASSERT_EQ (synth.getNumChildren(), 2);
    EXPECT_EQ (synth.getChild (0)["name"].toString(), "Second");
    EXPECT_EQ (synth.getChild (0)["uuid"].toString(), "error");
    EXPECT_EQ (synth.getChild (0)["note"].toString(), "error");
    EXPECT_EQ (synth.getChild (1)["uuid"].toString(), "s1");
    EXPECT_EQ (synth.getChild (1)["note"].toString(), "36");

    // Presets without a legacy identity each get a new one of their own.
    const auto first = convert ("<velto_preset/>");
    const auto second = convert ("<velto_preset><info/></velto_preset>");
    const auto firstUuid = first["uuid"].toString();
    EXPECT_EQ (firstUuid.length(), 32);
    EXPECT_TRUE (firstUuid.containsOnly ("0123456789abcdef"));
    EXPECT_NE (firstUuid, second["uuid"].toString());
    EXPECT_NE (firstUuid, base["uuid"].toString());

    // Another root element gives an invalid tree, even with a usable info element inside.
    EXPECT_FALSE (convert ("<rumbla_preset><info uuid=\"x\"/></rumbla_preset>").isValid());
}
