/*
 * Builds parameters of several range types through one helper and checks that their texts, limits,
 * defaults and stored information agree. Values appear in three forms: the real value, the 0..1
 * value the host sees, and the display text. Typed text is parsed and then limited to the range,
 * and a default that is not legal is moved to the nearest legal value at construction.
 */
#include "engine/parameters/FloatParam.h"
#include "engine/parameters/ParamTextFunctions.h"
#include "engine/parameters/RangeHelpers.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<orv::FloatParam> makeParam (const char* rangeType, float start, float end, float def,
                                            bool automatable = true, int versionHint = 1)
{
    // The decibel text pair is used whatever the range type, so a test that checks texts has to
    // ask for the decibel range.
    return std::make_unique<orv::FloatParam> ("fx1-fx0-Test1-value", "fx: Test-1 | Value",
                                              RangeHelpers::makeRange (rangeType, start, end), versionHint, def,
                                              juce::String(), juce::AudioProcessorParameter::genericParameter,
                                              ParamHelpers::decibelToText, ParamHelpers::decibelFromText,
                                              ModuleInfo (17), automatable, true, "valueModIn");
}
} // namespace

TEST (FloatParam, KeepsItsInfoAndAnswersAutomatableFromIt)
{
    const auto p = makeParam ("decibel", -60.0f, 3.0f, 0.0f, false, 3);
    EXPECT_FALSE (p->isAutomatable());
    EXPECT_EQ (p->getVersionHint(), 3);
    EXPECT_TRUE (p->modulatable);
    EXPECT_EQ (p->modInputName, "valueModIn");
    EXPECT_EQ (p->moduleInfo.moduleId, "fx1-fx0-TubeDistortion1");

    const orv::ParamInfoProvider* info = p.get();
    EXPECT_FALSE (info->automatable);
}

TEST (FloatParam, TextsGoThroughItsPairAndTypedValuesAreLimitedToItsRange)
{
    const auto p = makeParam ("decibel", -60.0f, 6.0f, 0.0f);

    EXPECT_EQ (p->getText (p->convertTo0to1 (6.0f), 0), "+ 6.0 dB");
    EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValueForText ("5")), 5.0f);
    // The range ends at -60 and 6 dB, so 12 dB gives the normalised 1.0 and -100 dB gives 0.0.
    EXPECT_FLOAT_EQ (p->getValueForText ("12 dB"), 1.0f);
    EXPECT_FLOAT_EQ (p->getValueForText ("-100 dB"), 0.0f);
}

TEST (FloatParam, DefaultsOutsideTheRangeOrOffTheGridStartAtTheNearestLegalValue)
{
    struct Case
    {
        const char* rangeType;
        float start, end, def, expected;
    };

    const Case cases[] = {
        { "frequency", 6.0f, 20000.0f, 0.5f, 6.0f },   // below the range
        { "time", 0.005f, 0.5f, 0.001f, 0.005f },      // below the range
        { "amount", 0.0f, 30.0f, 0.903f, 0.9f },       // off the 0.1 grid
        { "time", 0.00001f, 3.0f, 0.0f, 0.00001f },
        { "decibel", -60.0f, 3.0f, 12.0f, 3.0f },      // above the range
    };

    for (const auto& c : cases)
    {
        const auto p = makeParam (c.rangeType, c.start, c.end, c.def);
        // The host's view is normalised and read through the base class. Converted back, its
        // default has to equal the held value exactly, because a reset by the host would otherwise
        // land on another setting.
        const juce::AudioProcessorParameter& host = *p;
        EXPECT_NEAR (p->get(), c.expected, 1.0e-5f) << c.rangeType << " " << c.def;
        // What the host is told and what the parameter holds agree exactly.
        EXPECT_EQ (p->getNormalisableRange().convertFrom0to1 (host.getDefaultValue()), p->get()) << c.rangeType << " " << c.def;
        EXPECT_EQ (host.getValue(), host.getDefaultValue());
    }
}
