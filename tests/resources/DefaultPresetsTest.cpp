/*
 * Compares the two embedded presets with the parameter layout of a live ParamTestProcessor. Each
 * preset is parsed into a ValueTree, its parameters are checked one by one against the processor's
 * defaults, and the collected ids must then equal the layout's ids. The last checks cover the
 * parts of the preset outside the parameters.
 */
#include "BinaryData.h"
#include "engine/parameters/ParamTestProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
juce::ValueTree parse (const char* data, int size)
{
    // Text that is not valid XML gives an invalid tree, which the caller's check of the root type
    // catches.
    return juce::ValueTree::fromXml (juce::String::fromUTF8 (data, size));
}
} // namespace

// The embedded presets must keep up with the parameter layout: regenerate them with
// tools/default_presets when a parameter is added, renamed or removed.
TEST (DefaultPresets, HoldEveryParameterOfTheLayoutAndAnEmptyEngineState)
{
    ParamTestProcessor processor;
    std::set<juce::String> layoutIds;
    for (auto* p : processor.getParameters())
        layoutIds.insert (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());

    const std::pair<const char*, int> presets[] = {
        { BinaryData::defaultpreset_rumx, BinaryData::defaultpreset_rumxSize },
        { BinaryData::defaultpresetv1_rumx, BinaryData::defaultpresetv1_rumxSize },
    };
    for (const auto& [data, size] : presets)
    {
        const auto preset = parse (data, size);
        ASSERT_TRUE (preset.hasType ("PRESET"));
        EXPECT_EQ (preset["name"].toString(), "New Preset");

        std::set<juce::String> presetIds;
        for (const auto& param : preset.getChildWithName ("PARAMS"))
        {
            presetIds.insert (param["id"].toString());
            auto* p = processor.paramManager.getParameter (param["id"].toString());
            // Catches ids that the layout no longer has, and must stop the test because p is used
            // below.
            ASSERT_NE (p, nullptr) << param["id"].toString();
            const auto id = param["id"].toString();
            // Empty slots run their Bypass; the starting sound opens the filter and has no pitch envelope.
            float expected = p->convertFrom0to1 (p->getDefaultValue());
            if (id.startsWith ("fx1-fx0-Bypass"))
                expected = 1.0f;
            else if (id == "synth0-voice0-AnalogFilter1-cutoff")
                expected = p->convertFrom0to1 (1.0f);
            else if (id == "synth0-voice0-ADSR3-level")
                expected = 0.0f;
            // Presets store values in the parameter's own units, not as 0 to 1, hence the
            // conversions above.
            EXPECT_NEAR ((float) param["value"], expected, 1e-4f) << id;
        }
        // Catches layout parameters that the preset lacks. As sets, the two compare without regard
        // to order.
        EXPECT_EQ (presetIds, layoutIds);

        EXPECT_EQ (preset.getChildWithName ("CONNS").getNumChildren(), 0);
        EXPECT_EQ (preset.getChildWithName ("FXSLOTS")["slot_3"].toString(), "fx1-fx0-Bypass");
        EXPECT_EQ (preset.getChildWithName ("MACROS").getNumChildren(), 2);
        EXPECT_TRUE (preset.getChildWithName ("SYNTH").isValid());
    }
}
