/*
 * Checks the extra information that choice, bool and integer parameters carry besides their JUCE
 * behaviour. Choice and bool parameters are built without any and have to report the defaults,
 * while the integer parameter gets its own and has to hand it back.
 */
#include "engine/parameters/BoolParam.h"
#include "engine/parameters/ChoiceParam.h"
#include "engine/parameters/IntParam.h"
#include "engine/parameters/ParamTextFunctions.h"

#include <gtest/gtest.h>

TEST (ParamInfoProvider, ChoiceAndBoolParametersKeepTheDefaults)
{
    // Splitting at the comma keeps the space, so the second choice is " duo". The default index 1
    // selects it.
    orv::ChoiceParam choice ("id-choice", "Choice", juce::StringArray::fromTokens ("mono, duo", ",", ""), 2, 1, "label");
    orv::BoolParam toggle ("id-bool", "Bool", 3, true);

    // The casts give both pointers one common type, which the braced list needs for the loop.
    for (const orv::ParamInfoProvider* info : { static_cast<const orv::ParamInfoProvider*> (&choice),
                                                static_cast<const orv::ParamInfoProvider*> (&toggle) })
    {
        EXPECT_FALSE (info->modulatable);
        EXPECT_FALSE (info->automatable);
        EXPECT_EQ (info->modInputName, "NA");
        EXPECT_FALSE (info->moduleInfo.isValid());
    }

    EXPECT_FALSE (choice.isAutomatable());
    EXPECT_FALSE (toggle.isAutomatable());
    EXPECT_EQ (choice.getVersionHint(), 2);
    EXPECT_EQ (toggle.getVersionHint(), 3);

    // JUCE's own texts: the choice text untrimmed, and the index of an equal text.
    EXPECT_EQ (choice.getCurrentValueAsText(), " duo");
    EXPECT_EQ (choice.getLabel(), "label");
    // Index 1 of two choices is the last one and so normalises to 1.0.
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (choice).getValueForText (" duo"), 1.0f);
    EXPECT_TRUE (toggle.get());
}

TEST (ParamInfoProvider, IntParametersCarryTheirInfoAndAlwaysVersionHintOne)
{
    orv::IntParam p ("synth0-voice0-AnalogOscillator1-pitch", "synth: Synth-1 | Tune", -12, 12, 0, "pitch",
                     ParamHelpers::semitonesToText, ParamHelpers::semitonesFromText, ModuleInfo (9), false, true,
                     "pitchModIn");

    EXPECT_EQ (p.getVersionHint(), 1);
    EXPECT_FALSE (p.isAutomatable());
    EXPECT_TRUE (p.modulatable);
    EXPECT_EQ (p.modInputName, "pitchModIn");
    EXPECT_EQ (p.moduleInfo.moduleId, "synth0-voice0-AnalogOscillator1");
    const juce::AudioProcessorParameter& host = p;
    // In the range -12..12 a value of -3 normalises to 9 / 24 = 0.375, and the text has to show
    // the semitones again.
    EXPECT_EQ (host.getText (p.convertTo0to1 (-3.0f), 0), "-3 st");
    EXPECT_EQ (p.getLabel(), "pitch");
    // Typed text is limited to the range, so 30 ends at 12.
    EXPECT_FLOAT_EQ (p.convertFrom0to1 (host.getValueForText ("30 st")), 12.0f);
}
