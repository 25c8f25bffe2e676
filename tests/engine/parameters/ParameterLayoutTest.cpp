/*
 * Holds the parameter list that a ParamManager registers with its processor to fixed expectations:
 * host order, identifiers, names, ranges, defaults, flags and texts. The fixture builds a fresh
 * processor for each test, and its helpers find parameters by host index or by identifier. Static
 * tables carry the expected blocks and details, and the tests walk either these tables or the host
 * list. Indices 0 to 388 are module parameters and 389 and 390 are the macros, so loops that apply
 * module rules stop at 389. Adding, removing or moving a parameter means updating the indices, the
 * tables and these loop limits together.
 */
#include "ParamTestProcessor.h"

#include "engine/parameters/BoolParam.h"
#include "engine/parameters/ChoiceParam.h"
#include "engine/parameters/FloatParam.h"
#include "engine/parameters/IntParam.h"
#include "engine/parameters/ParamTextFunctions.h"
#include "engine/parameters/ParameterLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Googletest creates a new fixture object per test, so values start at their defaults each time,
// and pointers from the helpers are valid only until that test ends.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    const juce::Array<juce::AudioProcessorParameter*>& all() const { return processor.getParameters(); }

    // Gives null for an index outside the list or for a parameter that is not ranged. Callers
    // dereference the result directly, so the index must lie within the list.
    juce::RangedAudioParameter* at (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    // Returns a reference, so a missing identifier cannot be passed on as null. It throws instead,
    // which ends the test as a failure that names the identifier.
    juce::RangedAudioParameter& param (const juce::String& id) const
    {
        auto* p = processor.paramManager.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    // The cast goes sideways from the JUCE parameter to the info interface and gives null if the
    // object does not carry it, so callers assert on the result first.
    static const orv::ParamInfoProvider* infoOf (juce::AudioProcessorParameter* p)
    {
        return dynamic_cast<const orv::ParamInfoProvider*> (p);
    }

    ParamTestProcessor processor;
};

// One run of neighbouring host indices that belong to a single module. A first index of 12 with a
// count of 7 covers 12 to 18, and the next module starts at 19. The table need not list every
// module: TubeDistortion2 ends at 190 and the next row starts at 208.
struct ModuleBlock
{
    // Written without the closing hyphen, which the test adds.
    const char* moduleId;
    int firstIndex;
    int count;
};

// Host order: catalogue order, each module's parameters in one block.
const ModuleBlock moduleBlocks[] = {
    { "synth0-voice0-KeyFollow1", 0, 12 },   { "synth0-voice0-ADSR1", 12, 7 },
    { "synth0-voice0-ADSR2", 19, 7 },        { "synth0-voice0-ADSR3", 26, 7 },
    { "synth0-voice0-ADSR4", 33, 7 },        { "synth0-voice0-LFO1", 40, 13 },
    { "synth0-voice0-SineOsc1", 53, 4 },     { "synth0-voice0-TectraOscillator1", 57, 8 },
    { "synth0-voice0-AnalogOscillator1", 65, 16 }, { "synth0-voice0-Sampler1", 81, 18 },
    { "synth0-voice0-Limiter2", 99, 7 },     { "synth0-voice0-Eq1", 106, 2 },
    { "synth0-voice0-Mixer1", 108, 6 },      { "synth0-voice0-AnalogFilter1", 114, 7 },
    { "synth0-voice0-VCA1", 121, 1 },
    { "fx1-fx0-TubeDistortion1", 122, 9 },   { "fx1-fx0-TapeDrive1", 131, 9 },
    { "fx1-fx0-Crusher1", 140, 8 },          { "fx1-fx0-Compressor1", 148, 10 },
    { "fx1-fx0-Waveshaper1", 158, 8 },       { "fx1-fx0-Noise1", 166, 8 },
    { "fx1-fx0-Pedals1", 174, 7 },           { "fx1-fx0-Bypass1", 181, 1 },
    { "fx1-fx0-TubeDistortion2", 182, 9 },   { "fx1-fx0-Compressor2", 208, 10 },
    { "fx1-fx0-Bypass2", 241, 1 },           { "fx1-fx0-TubeDistortion3", 242, 9 },
    { "fx1-fx0-Pedals3", 294, 7 },           { "fx1-fx0-TubeDistortion4", 302, 9 },
    { "fx1-fx0-Waveshaper4", 338, 8 },       { "fx1-fx0-Pedals4", 354, 7 },
    { "fx1-fx0-Bypass4", 361, 1 },           { "master2-master0-MasterEQ1", 362, 18 },
    { "master2-master0-Limiter1", 380, 7 },  { "master2-master0-Output1", 387, 1 },
    { "settings3-settings0-Synth1", 388, 1 },
};

// Stands for the concrete parameter class, as found by kindOf.
enum class Kind
{
    Float,
    Int,
    Choice,
    Bool
};

// Expected properties of one parameter, compared field by field with the registered object.
struct Spot
{
    const char* id;
    const char* hostName;
    Kind kind;
    // Real units, not host proportions. For a choice the end is the number of texts minus one, so
    // the 42 pedal types end at 41.
    float start, end, defaultValue;
    bool automatable;
    // "NA" for choices and bools, "NonModParam" for a number without modulation, otherwise the
    // last part of the identifier followed by "ModIn".
    const char* modInput;
    // JUCE uses this hint to order parameters for Audio Unit hosts, so a changed value can matter
    // even if the list order stays the same.
    int versionHint;
};

// Defaults are the values after limiting to the range, which is why several equal the range start.
// A row must match an identifier exactly, or the lookup throws and the remaining rows are not
// checked.
const Spot spots[] = {
    { "synth0-voice0-KeyFollow1-velocity_level", "synth: Keys-1 | Velocity", Kind::Float, -1.0f, 1.0f, 0.5f, true, "NonModParam", 1 },
    { "synth0-voice0-KeyFollow1-a2TuneInHz", "synth: Keys-1 | A2 Tuning", Kind::Int, 430.0f, 440.0f, 440.0f, false, "NonModParam", 1 },
    { "synth0-voice0-KeyFollow1-bend", "synth: Keys-1 | Bend", Kind::Int, 0.0f, 48.0f, 0.0f, false, "NonModParam", 1 },
    { "synth0-voice0-KeyFollow1-glide_ms", "synth: Keys-1 | Glide", Kind::Float, 0.001f, 2.0f, 0.001f, true, "NonModParam", 1 },
    { "synth0-voice0-ADSR3-attack", "synth: ADSR-3 | Attack", Kind::Float, 0.001f, 2.0f, 0.5f, true, "NonModParam", 1 },
    { "synth0-voice0-ADSR4-release", "synth: ADSR-4 | Release", Kind::Float, 0.001f, 10.0f, 0.5f, true, "NonModParam", 1 },
    { "synth0-voice0-LFO1-speed", "synth: LFO-1 | Speed", Kind::Float, 0.15f, 20.0f, 0.5f, true, "NonModParam", 1 },
    { "synth0-voice0-LFO1-phase", "synth: LFO-1 | error", Kind::Float, 0.0f, 1.0f, 0.0f, false, "NonModParam", 1 },
    { "synth0-voice0-LFO1-bipolar", "synth: LFO-1 | Polar", Kind::Bool, 0.0f, 1.0f, 0.0f, false, "NA", 2 },
    { "synth0-voice0-SineOsc1-semitone", "synth: Sine-1 | Tune", Kind::Int, -12.0f, 12.0f, 0.0f, false, "NonModParam", 1 },
    { "synth0-voice0-TectraOscillator1-phase_opt", "synth: Tectra-1 | Optomize Phase", Kind::Bool, 0.0f, 1.0f, 0.0f, false, "NA", 3 },
    { "synth0-voice0-TectraOscillator1-overtonesLevel", "synth: Tectra-1 | Harmonics", Kind::Float, -60.0f, 12.0f, 0.0f, true, "NonModParam", 1 },
    { "synth0-voice0-AnalogOscillator1-pitch", "synth: Synth-1 | Tune", Kind::Int, -12.0f, 12.0f, 0.0f, true, "pitchModIn", 1 },
    { "synth0-voice0-AnalogOscillator1-num_osc", "synth: Synth-1 | Unison", Kind::Int, 1.0f, 7.0f, 2.0f, true, "NonModParam", 1 },
    { "synth0-voice0-AnalogOscillator1-mix", "synth: Synth-1 | Mix", Kind::Float, -100.0f, 0.0f, -3.0f, true, "mixModIn", 1 },
    { "synth0-voice0-AnalogOscillator1-classic_model", "synth: Synth-1 | Classic", Kind::Bool, 0.0f, 1.0f, 0.0f, false, "NA", 5 },
    { "synth0-voice0-Sampler1-pitch", "synth: Sampler-1 | Fine Tune", Kind::Float, -100.0f, 100.0f, 0.0f, true, "pitchModIn", 1 },
    { "synth0-voice0-Sampler1-loop_end", "synth: Sampler-1 | Loop End", Kind::Float, 0.0f, 1.0f, 0.0f, true, "NonModParam", 1 },
    { "synth0-voice0-Limiter2-drywetCh1", "synth: Limiter-2 | error", Kind::Float, 0.0f, 1.0f, 0.5f, false, "NonModParam", 1 },
    { "synth0-voice0-Limiter2-bypassCh0", "synth: Limiter-2 | On-Off", Kind::Bool, 0.0f, 1.0f, 1.0f, false, "NA", 1 },
    { "synth0-voice0-Mixer1-volCh2", "synth: Mixer-1 | Tectra", Kind::Float, -60.0f, 3.0f, 0.0f, true, "volCh2ModIn", 1 },
    { "synth0-voice0-AnalogFilter1-cutoff", "synth: Filter-1 | Cutoff", Kind::Float, 6.0f, 20000.0f, 6.0f, true, "cutoffModIn", 1 },
    { "synth0-voice0-VCA1-level", "synth: VCA-1 | error", Kind::Float, -60.0f, 3.0f, 0.78f, false, "NonModParam", 1 },
    { "fx1-fx0-TubeDistortion3-drive", "fx: Distortion-3 | Drive", Kind::Float, 0.0f, 10.0f, 0.0f, true, "driveModIn", 1 },
    { "fx1-fx0-TapeDrive2-wobble", "fx: Tape-2 | Wobble", Kind::Float, 0.0f, 1.2f, 0.0f, true, "wobbleModIn", 1 },
    { "fx1-fx0-TapeDrive1-tone", "fx: Tape-1 | Tone", Kind::Float, 0.0f, 1.0f, 0.0f, false, "NonModParam", 1 },
    { "fx1-fx0-Crusher3-bitmode", "fx: Crusher-3 | Bit Mode", Kind::Int, 0.0f, 6.0f, 1.0f, true, "NonModParam", 1 },
    { "fx1-fx0-Crusher1-type", "fx: Crusher-1 | Type", Kind::Choice, 0.0f, 1.0f, 0.0f, false, "NA", 2 },
    { "fx1-fx0-Compressor2-threshold", "fx: Compressor-2 | Threshold", Kind::Float, -60.0f, 6.0f, 0.0f, true, "NonModParam", 1 },
    { "fx1-fx0-Compressor1-release", "fx: Compressor-1 | Release", Kind::Float, 0.005f, 0.5f, 0.005f, true, "NonModParam", 1 },
    { "fx1-fx0-Compressor4-knee", "fx: Compressor-4 | Knee", Kind::Float, 0.0f, 30.0f, 0.9f, false, "NonModParam", 1 },
    { "fx1-fx0-Compressor1-sidechainon", "fx: Compressor-1 | SC On-Off", Kind::Bool, 0.0f, 1.0f, 1.0f, false, "NA", 1 },
    { "fx1-fx0-Noise2-on", "fx: Noise-2 | On-Off", Kind::Bool, 0.0f, 1.0f, 0.0f, false, "NA", 2 },
    { "fx1-fx0-Noise2-amount", "fx: Noise-2 | Amount", Kind::Float, 0.0f, 1.0f, 0.5f, true, "amountModIn", 3 },
    { "fx1-fx0-Pedals4-amount", "fx: Pedals-4 | Amount", Kind::Float, 0.0f, 1.0f, 0.8f, true, "amountModIn", 4 },
    { "fx1-fx0-Pedals4-type", "fx: Pedals-4 | Type", Kind::Choice, 0.0f, 41.0f, 0.0f, false, "NA", 4 },
    { "master2-master0-MasterEQ1-freq_2", "master: EQ-1 | F2", Kind::Float, 20.0f, 20000.0f, 20.0f, false, "freq_2ModIn", 1 },
    { "master2-master0-MasterEQ1-q_3", "master: EQ-1 | Q3", Kind::Float, 0.05f, 8.0f, 0.05f, false, "q_3ModIn", 1 },
    { "master2-master0-MasterEQ1-type_1", "master: EQ-1 | Type1", Kind::Choice, 0.0f, 3.0f, 3.0f, false, "NA", 1 },
    { "master2-master0-Limiter1-threshold", "master: Limiter-1 | Thres", Kind::Float, -20.0f, 3.0f, 0.0f, true, "NonModParam", 1 },
    { "master2-master0-Output1-level", "master: Output-1 | Main Vol", Kind::Float, -60.0f, 3.0f, 0.0f, true, "NonModParam", 1 },
    { "settings3-settings0-Synth1-voicing", "settings: Settings-1 | Voice", Kind::Choice, 0.0f, 1.0f, 0.0f, false, "NA", 1 },
};

// Whatever matches none of the three casts counts as Bool, including null. A further parameter
// class would therefore be taken for a bool until it gets its own branch here.
Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<orv::FloatParam*> (p) != nullptr)
        return Kind::Float;
    if (dynamic_cast<orv::IntParam*> (p) != nullptr)
        return Kind::Int;
    if (dynamic_cast<orv::ChoiceParam*> (p) != nullptr)
        return Kind::Choice;
    return Kind::Bool;
}
} // namespace

TEST_F (ParameterLayoutTest, HostSeesAllParametersInCatalogueOrderThenTheMacros)
{
    // 389 module parameters plus two macros. This is an assertion that stops the test, because the
    // lines below dereference fixed indices up to 390.
    ASSERT_EQ (all().size(), 391);

    EXPECT_EQ (at (0)->paramID, "synth0-voice0-KeyFollow1-velocity_level");
    EXPECT_EQ (at (11)->paramID, "synth0-voice0-KeyFollow1-bend");
    EXPECT_EQ (at (40)->paramID, "synth0-voice0-LFO1-speed");
    EXPECT_EQ (at (52)->paramID, "synth0-voice0-LFO1-bipolar");
    EXPECT_EQ (at (65)->paramID, "synth0-voice0-AnalogOscillator1-pitch");
    EXPECT_EQ (at (80)->paramID, "synth0-voice0-AnalogOscillator1-classic_model");
    EXPECT_EQ (at (98)->paramID, "synth0-voice0-Sampler1-reverse");
    EXPECT_EQ (at (362)->paramID, "master2-master0-MasterEQ1-subLevel");
    EXPECT_EQ (at (379)->paramID, "master2-master0-MasterEQ1-on_3");
    EXPECT_EQ (at (388)->paramID, "settings3-settings0-Synth1-voicing");
    EXPECT_EQ (at (389)->paramID, "macroA");
    EXPECT_EQ (at (390)->paramID, "macroB");
    // Compares addresses: the host list must hold the very object that getMacroA returns, not an
    // equal one.
    EXPECT_EQ (at (389), &processor.paramManager.getMacroA());

    for (const auto& block : moduleBlocks)
    {
        // The hyphen closes the module number, so that a prefix ending in "1" cannot also match a
        // module numbered 10 or higher.
        const juce::String prefix = juce::String (block.moduleId) + "-";
        EXPECT_TRUE (at (block.firstIndex)->paramID.startsWith (prefix)) << block.moduleId;
        // The index test comes first and short-circuits, so the block at 0 never asks for index
        // -1. For the others, the parameter just before must belong to another module, which
        // proves that the block starts here.
        EXPECT_FALSE (block.firstIndex > 0 && at (block.firstIndex - 1)->paramID.startsWith (prefix)) << block.moduleId;
        for (int i = block.firstIndex; i < block.firstIndex + block.count; ++i)
            EXPECT_TRUE (at (i)->paramID.startsWith (prefix)) << block.moduleId << " " << i;
        // The index after the block must already belong to something else. For the last block this
        // is 388 + 1 = 389, the first macro, so it is still inside the list.
        EXPECT_FALSE (at (block.firstIndex + block.count)->paramID.startsWith (prefix)) << block.moduleId;
    }
}

TEST_F (ParameterLayoutTest, IdentifiersAreUniqueAndModulesWithoutParametersHaveNone)
{
    std::set<juce::String> ids;
    // The insert reports false in its second member when the identifier is already in the set,
    // which exposes a duplicate.
    for (auto* p : all())
        EXPECT_TRUE (ids.insert (dynamic_cast<juce::RangedAudioParameter*> (p)->paramID).second);

    // Prefixes that must not occur at all. The last one states that only voice 0 has parameters,
    // not the voices after it.
    for (const char* moduleId : { "synth0-voice0-ARRamp1-", "fx1-fx0-Upsample1-", "fx1-fx0-SlotNode1-", "fx1-fx0-SlotNode4-",
                                  "fx1-fx0-Downsample1-", "master2-livevalues1-LiveValues1-", "synth0-voice1-" })
        for (const auto& id : ids)
            EXPECT_FALSE (id.startsWith (moduleId)) << id;

    // Lookup is by the exact identifier: neither a voice wildcard nor a shortened name finds
    // anything. The filter's bypass is not registered either, and the final line shows that a
    // correct identifier is found.
    EXPECT_EQ (processor.paramManager.getParameter ("synth0-voice*-ADSR1-attack"), nullptr);
    EXPECT_EQ (processor.paramManager.getParameter ("synth0-voice0-ADSR1-attac"), nullptr);
    EXPECT_EQ (processor.paramManager.getParameter ("synth0-voice0-AnalogFilter1-bypassCh0"), nullptr);
    EXPECT_NE (processor.paramManager.getParameter ("synth0-voice0-ADSR1-attack"), nullptr);
}

TEST_F (ParameterLayoutTest, SpotChecksOfNamesRangesDefaultsAndFlags)
{
    for (const auto& s : spots)
    {
        // Adds the identifier to each failure message of this row, since the checks below do not
        // print it themselves.
        SCOPED_TRACE (s.id);
        auto& p = param (s.id);
        const auto* info = infoOf (&p);
        // The pointer is dereferenced below, so a null ends the whole test and not only this row.
        ASSERT_NE (info, nullptr);

        // The argument is a maximum length, chosen large enough that no expected name is cut.
        EXPECT_EQ (p.getName (100), s.hostName);
        EXPECT_EQ (kindOf (&p), s.kind);
        EXPECT_EQ (p.isAutomatable(), s.automatable);
        EXPECT_EQ (info->modInputName, s.modInput);
        EXPECT_EQ (p.getVersionHint(), s.versionHint);

        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, s.start);
        EXPECT_FLOAT_EQ (range.end, s.end);
        // The default is stored as a proportion from 0 to 1, so it is converted to real units
        // first; the tolerance absorbs the rounding of that conversion.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), s.defaultValue, 1.0e-4f);
    }
}

// Both parameters must map a proportion to the same decibels above -20, while the threshold stays
// at -20 for everything lower on the curve.
TEST_F (ParameterLayoutTest, TheMasterThresholdSharesTheLevelCurveAndPinsLowProportionsAtMinusTwenty)
{
    auto& threshold = param ("master2-master0-Limiter1-threshold");
    auto& level = param ("master2-master0-Output1-level");
    const auto& curve = level.getNormalisableRange();
    // The place of -20 dB on the level curve, which runs from -60 to 3. It splits the proportions
    // into a pinned part and a shared part.
    const float floorProportion = level.convertTo0to1 (-20.0f);

    // Samples run from 0 to just under the split, and each must give the floor.
    for (float p : { 0.0f, 0.05f, floorProportion * 0.5f, floorProportion - 0.001f })
        EXPECT_FLOAT_EQ (threshold.convertFrom0to1 (p), -20.0f) << p;
    // Above the split the threshold must follow the level curve, up to the common end at 3 dB.
    for (float p : { floorProportion + 0.01f, 0.5f, 0.8f, 0.95f, 1.0f })
        EXPECT_NEAR (threshold.convertFrom0to1 (p), curve.convertFrom0to1 (p), 1.0e-4f) << p;
    // The opposite direction must agree too, or a value set in decibels would come back changed
    // after a trip through the host.
    for (float dB : { -20.0f, -6.0f, 0.0f, 2.1f, 3.0f })
        EXPECT_NEAR (threshold.convertTo0to1 (dB), level.convertTo0to1 (dB), 1.0e-6f) << dB;
    EXPECT_NEAR (threshold.convertTo0to1 (-60.0f), floorProportion, 1.0e-6f) << "values below the floor are limited first";

    // The limiter in the voice keeps its range down to -60, so the pinned floor must not be
    // applied to limiters in general.
    auto& voiceThreshold = param ("synth0-voice0-Limiter2-threshold");
    EXPECT_FLOAT_EQ (voiceThreshold.getNormalisableRange().start, -60.0f) << "only the master limiter changes";
}

TEST_F (ParameterLayoutTest, ClassRulesHoldForEveryParameter)
{
    // The macros at 389 and 390 are left out, as they belong to no module.
    for (int i = 0; i < 389; ++i)
    {
        auto* p = at (i);
        const auto* info = infoOf (p);
        SCOPED_TRACE (p->paramID);
        ASSERT_NE (info, nullptr);

        // The part after the last hyphen, for example "attack" from "synth0-voice0-ADSR1-attack".
        // This works only as long as that part contains no hyphen itself.
        const auto shortId = p->paramID.fromLastOccurrenceOf ("-", false, false);

        switch (kindOf (p))
        {
            // Choices and bools share these rules: no automation, no modulation and no valid
            // module info. Only their labels differ.
            case Kind::Choice:
            case Kind::Bool:
                EXPECT_FALSE (p->isAutomatable());
                EXPECT_FALSE (info->modulatable);
                EXPECT_EQ (info->modInputName, "NA");
                EXPECT_FALSE (info->moduleInfo.isValid());
                if (kindOf (p) == Kind::Bool)
                {
                    EXPECT_EQ (p->getLabel(), "");
                }
                else
                {
                    // The label is the host name up to and including the last "| ", followed by
                    // the last part of the identifier, as in "synth: Sine-1 | waveShape".
                    EXPECT_EQ (p->getLabel(), p->getName (100).upToLastOccurrenceOf ("| ", true, false) + shortId);
                }
                break;

            case Kind::Float:
            case Kind::Int:
                // The flag and the input name must agree: a number is modulatable exactly when its
                // input has a name other than "NonModParam".
                EXPECT_EQ (info->modulatable, info->modInputName != "NonModParam");
                EXPECT_TRUE (info->modInputName == "NonModParam" || info->modInputName == shortId + "ModIn");
                // Building the identifier again from the module info must give the registered one,
                // so both sides follow the same scheme.
                EXPECT_EQ (info->moduleInfo.getParamID (shortId), p->paramID);
                // An empty short name leaves only the module prefix, such as "synth: ADSR-3 | ".
                // Adding the short name "Attack" must restore the full host name.
                EXPECT_EQ (p->getName (100), makeParameterName (info->moduleInfo, juce::String()) + ParamHelpers::getShortParamName (p->getName (100)));
                // An int carries the last part of its identifier as label, a float has none.
                EXPECT_EQ (p->getLabel(), kindOf (p) == Kind::Int ? shortId : juce::String());
                break;
        }

        if (p->paramID.startsWith ("synth0-"))
        {
            EXPECT_TRUE (p->paramID.startsWith ("synth0-voice0-"));
        }
    }
}

TEST_F (ParameterLayoutTest, ChoiceTextsKeepTheirBlanks)
{
    // The reference cast throws if the parameter is not a choice, so a wrong class fails the test
    // instead of giving an empty list.
    auto choices = [this] (const char* id) { return dynamic_cast<orv::ChoiceParam&> (param (id)).choices; };

    // The entries after the first begin with a blank that belongs to the text, and trimming it
    // would break the comparison. The outer parentheses keep the commas in the braces from
    // splitting the macro arguments.
    EXPECT_EQ (choices ("synth0-voice0-AnalogFilter1-type"), (juce::StringArray { "Lowpass", " Bandpass", " Highpass" }));
    EXPECT_EQ (choices ("settings3-settings0-Synth1-voicing"), (juce::StringArray { "mono", " duo" }));
    EXPECT_EQ (choices ("synth0-voice0-KeyFollow1-glide").size(), 8);
    EXPECT_EQ (choices ("synth0-voice0-LFO1-speed_bpm")[0], "1/64");
    EXPECT_EQ (choices ("master2-master0-MasterEQ1-type_2")[1], "Peak");
    EXPECT_EQ (choices ("fx1-fx0-Noise1-noise_type")[9], " Space Wind");

    const auto pedals = choices ("fx1-fx0-Pedals4-type");
    // The size is asserted before the fixed positions up to 41 are read.
    ASSERT_EQ (pedals.size(), 42);
    EXPECT_EQ (pedals[13], " Reserved 10");
    EXPECT_EQ (pedals[41], " Custom 10");
    // The blank also reaches the text that the host is given.
    EXPECT_EQ (param ("synth0-voice0-AnalogOscillator1-super_wave_type").getCurrentValueAsText(), " Saw");
    EXPECT_EQ (param ("master2-master0-MasterEQ1-type_3").getCurrentValueAsText(), " High-Shelf");
    EXPECT_EQ (param ("synth0-voice0-SineOsc1-waveShape").getLabel(), "synth: Sine-1 | waveShape");
}

// Compares three views of each value: the parameter itself, the raw value held by the tree, and
// the number stored in a copy of the state.
TEST_F (ParameterLayoutTest, DefaultsLieInTheirRangesAndGetAgreesWithTheTree)
{
    auto& tree = processor.paramManager.getValueTreeState();
    // The copy is taken before any value is changed, so it holds the defaults. Its children are
    // found by their "id" property and carry the number under "value".
    const auto state = tree.copyState();
    ASSERT_EQ (state.getType().toString(), "PARAMS");

    for (int i = 0; i < 391; ++i)
    {
        auto* p = at (i);
        SCOPED_TRACE (p->paramID);
        const auto& range = p->getNormalisableRange();
        auto* f = dynamic_cast<orv::FloatParam*> (p);
        // A float parameter is read through get(), which must match the tree exactly. The other
        // classes are converted from their proportion, which can leave a small rounding error, so
        // they are compared with a tolerance.
        const float value = f != nullptr ? f->get() : p->convertFrom0to1 (p->getValue());
        const float raw = tree.getRawParameterValue (p->paramID)->load();
        const float stored = (float) state.getChildWithProperty ("id", p->paramID)["value"];

        EXPECT_GE (value, range.start);
        EXPECT_LE (value, range.end);
        // Nothing has set a value yet, so the current and the default proportion must be
        // identical.
        EXPECT_EQ (p->getValue(), p->getDefaultValue());
        EXPECT_EQ (raw, stored);

        if (f != nullptr)
        {
            EXPECT_EQ (raw, value) << "get() and the tree agree exactly";
        }
        else
        {
            EXPECT_NEAR (raw, value, 1.0e-5f);
        }
    }

    // Nominal defaults off the range start at the nearest legal value.
    EXPECT_FLOAT_EQ (dynamic_cast<orv::FloatParam&> (param ("synth0-voice0-AnalogFilter1-cutoff")).get(), 6.0f);
    EXPECT_FLOAT_EQ (dynamic_cast<orv::FloatParam&> (param ("master2-master0-MasterEQ1-freq_2")).get(), 20.0f);
    EXPECT_FLOAT_EQ (dynamic_cast<orv::FloatParam&> (param ("fx1-fx0-Compressor1-release")).get(), 0.005f);
    // This default lies inside its range of 0 to 30, so it is not moved; the neighbouring lines
    // show defaults that sit on the range start.
    EXPECT_NEAR (dynamic_cast<orv::FloatParam&> (param ("fx1-fx0-Compressor1-knee")).get(), 0.9f, 1.0e-6f);
    EXPECT_FLOAT_EQ (dynamic_cast<orv::FloatParam&> (param ("synth0-voice0-LFO1-delay")).get(), 0.00001f);
}

// The text functions accept numbers beyond a parameter's span, so the limit has to come from the
// range of the parameter that receives the text.
TEST_F (ParameterLayoutTest, TypedValuesAreLimitedByTheParameterOwnRange)
{
    struct Typed
    {
        const char* id;
        const char* text;
        float expected;
    };

    // Each row goes through the parameter's own text function and then its range. "250" reads as
    // 2.5 and is limited to 1, "400" degrees gives about 1.11 and is limited to 1, and "12" dB
    // ends at 3. Others stay inside the range and must pass unchanged, such as "-80" for the mix,
    // which reaches down to -100.
    const Typed cases[] = {
        { "fx1-fx0-Compressor1-threshold", "5", 5.0f },
        { "synth0-voice0-KeyFollow1-velocity_level", "-50", -0.5f },
        { "synth0-voice0-AnalogOscillator1-mix", "-80", -80.0f },
        { "master2-master0-MasterEQ1-q_1", "300", 3.0f },
        { "fx1-fx0-TapeDrive1-wobble", "120", 1.2f },
        { "synth0-voice0-TectraOscillator1-overtonesLevel", "+ 10.0 dB", 10.0f },
        { "synth0-voice0-Mixer1-volCh0", "12", 3.0f },
        { "synth0-voice0-AnalogFilter1-drywetCh0", "250", 1.0f },
        { "master2-master0-MasterEQ1-freq_1", "1000", 260.0f },
        { "synth0-voice0-LFO1-phase", "400", 1.0f },
        { "fx1-fx0-TubeDistortion1-drive", "2.9", 2.0f },
        { "synth0-voice0-KeyFollow1-global_fine_tune", "12.9", 12.0f },
        { "synth0-voice0-KeyFollow1-a2TuneInHz", "500 Hz", 440.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        // The text is turned into a proportion, as a host would receive it, and converted back so
        // that the expected value can be given in real units.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.expected, 1.0e-4f) << c.id << " " << c.text;
    }
}

// Writes a value as text, reads the text back and expects the same value. The kind of text is
// recognised from what the parameter shows, so no list of parameters is needed.
TEST_F (ParameterLayoutTest, EveryFloatParameterRoundTripsItsTexts)
{
    // Values each text kind shows exactly; those inside a parameter's range are tried.
    struct TextKind
    {
        const char* name;
        // Decides from a sample text whether this kind applies to the parameter.
        std::function<bool (const juce::String&)> shows;
        std::vector<float> values;
    };

    // Builds a predicate for one suffix. The inner lambda keeps only the pointer, so the suffix
    // must outlive it, as string literals do.
    const auto endsWith = [] (const char* suffix) { return [suffix] (const juce::String& t) { return t.endsWith (suffix); }; };

    // The predicates must tell similar texts apart: whole hertz such as "440 Hz" have no decimal
    // point, whereas "2.5 Hz" and "12.5 kHz" do. The values are ones that survive the display,
    // since a whole-hertz text would lose the fraction of 999.9.
    const TextKind kinds[] = {
        { "decibels", endsWith (" dB"), { -60.0f, -59.5f, -12.5f, -5.0f, -3.0f, 0.0f, 0.5f, 1.5f, 3.0f, 6.0f, 10.0f, 12.0f, -10.0f } },
        { "percent", endsWith (" %"), { -1.0f, -0.5f, 0.0f, 0.05f, 0.25f, 0.5f, 0.75f, 1.0f, 1.2f, 2.0f, 4.0f, 8.0f } },
        { "time", [] (const juce::String& t) { return t.endsWith (" s") || t.endsWith (" ms"); }, { 0.001f, 0.005f, 0.01f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 10.0f } },
        { "hertz", [] (const juce::String& t) { return t.endsWith ("Hz") && ! t.contains ("."); },
          { 5.0f, 6.0f, 20.0f, 65.0f, 260.0f, 440.0f, 999.0f } },
        { "kilohertz or LFO hertz", [] (const juce::String& t) { return t.endsWith ("Hz") && t.contains ("."); },
          { 0.5f, 2.5f, 20.0f, 1000.0f, 12500.0f, 20000.0f } },
        { "cents", endsWith (" ct"), { -100.0f, -12.0f, 0.0f, 25.0f, 100.0f } },
        { "degrees", endsWith (juce::CharPointer_UTF8 (" \xc2\xb0")), { 0.0f, 0.25f, 0.5f, 1.0f } },
        { "numbers", [] (const juce::String& t) { return t.containsOnly ("-0123456789."); }, { 0.0f, 1.0f, 2.0f, 5.0f, 10.0f, 16.0f, 30.0f } },
    };

    int floatParams = 0;
    for (int i = 0; i < 389; ++i)
    {
        auto* p = dynamic_cast<orv::FloatParam*> (at (i));
        if (p == nullptr)
            continue;

        ++floatParams;
        const auto& range = p->getNormalisableRange();
        // Taken at the default value, and the unit of this one text selects the kind used for all
        // tried values.
        const auto probe = p->getCurrentValueAsText();
        // One step of the range, or a hundred-thousandth of its span if that is larger. A span of
        // 72 dB without steps allows 0.00072.
        const auto tolerance = juce::jmax (range.interval, 1.0e-5f * (range.end - range.start));

        int tried = 0;
        for (const auto& kind : kinds)
        {
            if (! kind.shows (probe))
                continue;

            for (float v : kind.values)
            {
                // Values outside this parameter's range are skipped, since limiting them would
                // alter the result.
                if (v < range.start || v > range.end)
                    continue;

                // The range may move a value to its nearest step, so the text is compared with the
                // value the parameter can really hold.
                const float legal = p->convertFrom0to1 (p->convertTo0to1 (v));
                const auto text = p->getText (p->convertTo0to1 (v), 0);
                const float back = p->convertFrom0to1 (p->getValueForText (text));
                EXPECT_NEAR (back, legal, tolerance) << p->paramID << " " << kind.name << " " << v << " \"" << text << "\"";
                ++tried;
            }
        }
        // Fails when no kind recognised the text or too few values fitted, so a parameter with an
        // unknown unit cannot slip through untested.
        EXPECT_GE (tried, 2) << p->paramID << " shows \"" << probe << "\"";
    }
    // Guards the loop itself: if the casts stopped matching, it would skip everything and pass
    // without testing.
    EXPECT_GT (floatParams, 250);
}

TEST_F (ParameterLayoutTest, EveryIntParameterRoundTripsEveryValue)
{
    for (int i = 0; i < 389; ++i)
    {
        auto* p = dynamic_cast<orv::IntParam*> (at (i));
        if (p == nullptr)
            continue;

        // Both ends are included, so a range from -12 to 12 tries 25 values.
        for (int v = p->getRange().getStart(); v <= p->getRange().getEnd(); ++v)
        {
            // The calls go through the JUCE base class, the way a host makes them.
            const juce::AudioProcessorParameter& host = *p;
            const auto text = host.getText (p->convertTo0to1 ((float) v), 0);
            // Rounding removes the small error of the trip through a proportion, so the whole
            // numbers can be compared exactly.
            EXPECT_EQ (juce::roundToInt (p->convertFrom0to1 (host.getValueForText (text))), v) << p->paramID << " \"" << text << "\"";
        }
    }

    // The defaults 440, 2 and 1 show which text pair each of these parameters uses.
    EXPECT_EQ (param ("synth0-voice0-KeyFollow1-a2TuneInHz").getCurrentValueAsText(), "440 Hz");
    EXPECT_EQ (param ("synth0-voice0-AnalogOscillator1-num_osc").getCurrentValueAsText(), "2 oct");
    EXPECT_EQ (param ("fx1-fx0-Crusher1-bitmode").getCurrentValueAsText(), "1 st");
}
