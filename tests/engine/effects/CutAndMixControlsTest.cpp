/*
 * Checks that one binding routine attaches the same set of cut and mix controls to two different
 * effects, where only the name of one modulation input differs. A bare module takes a real
 * effect's info and is bound through a ModuleBinder. The parameters, input buffers and output
 * buffers it ends up with are then compared, by address and in order, with the ones the engine
 * holds.
 */
#include "engine/effects/CutAndMixControls.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/parameters/BoolParam.h"
#include "engine/parameters/FloatParam.h"
#include "support/GraphTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** A module that binds nothing itself, so that only the controls' binding is seen. */
struct BareModule : ModuleBase
{
    explicit BareModule (const ModuleInfo& info) : ModuleBase (info) {}
    void init() override {}
    void reset() override {}
    void prepare (double, int) override {}
    void process (int) override {}
    void processBypassed (int) override {}
};
} // namespace

TEST (CutAndMixControls, BindsTheCutsMixAndChannelsOfEitherEffectInTheirOrder)
{
    GraphTestProcessor engine;
    const std::pair<const char*, const char*> effects[] = { { "fx1-fx0-Crusher2", "decimationModIn" },
                                                            { "fx1-fx0-Pedals3", "amountModIn" } };
    for (const auto& [moduleId, modulationInput] : effects)
    {
        const juce::String id (moduleId);
        // Borrowing the graph module's info makes the bound IDs resolve to parameters and nodes
        // the engine already has.
        BareModule module (engine.graph.getModule (id)->getInfo());
        ModuleBinder binder (module, &engine.paramManager, engine.nodeManager);
        orv::CutAndMixControls controls;
        // Starts null, so a binding that leaves it unset fails the pointer comparison below.
        orv::BoolParam* on = nullptr;
        std::vector<orv::AudioBuffer*> inputs, outputs;
        controls.bind (binder, modulationInput, on, inputs, outputs);

        EXPECT_TRUE (module.getMissingBindings().isEmpty()) << id << ": " << module.getMissingBindings().joinIntoString (", ");
        std::vector<juce::String> bound;
        for (auto* p : module.getParams())
            bound.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
        // Comparing the whole list catches extra, missing and reordered parameters; "on" sits
        // between the cuts and the mixes although it is returned outside the controls.
        EXPECT_EQ (bound, (std::vector<juce::String> { id + "-low", id + "-high", id + "-on", id + "-drywetCh0", id + "-drywetCh1" }));
        EXPECT_EQ (controls.low, engine.paramManager.getParameter (id + "-low"));
        EXPECT_EQ (controls.high, engine.paramManager.getParameter (id + "-high"));
        EXPECT_EQ (on, engine.paramManager.getParameter (id + "-on"));
        EXPECT_EQ (controls.drywetCh0, engine.paramManager.getParameter (id + "-drywetCh0"));
        EXPECT_EQ (controls.drywetCh1, engine.paramManager.getParameter (id + "-drywetCh1"));

        const char* ports[] = { "in0", "in1", "in2", "in3", modulationInput, "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" };
        // Must stop the test on a mismatch, because the loop below indexes ports by the number of
        // inputs.
        ASSERT_EQ (inputs.size(), std::size (ports)) << id;
        for (size_t k = 0; k < inputs.size(); ++k)
            EXPECT_EQ (inputs[k], &engine.nodeManager.findNode (id + "-" + ports[k])->buffer) << id << " " << ports[k];

        ASSERT_EQ (outputs.size(), 4u) << id;
        ASSERT_EQ (module.getOutputs().size(), 4u) << id;
        for (size_t k = 0; k < outputs.size(); ++k)
            EXPECT_EQ (outputs[k], module.getOutputs().at ("out" + std::to_string (k)).get()) << id;
    }
}
