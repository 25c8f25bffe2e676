/*
 * Builds the instrument's fixed connections by handing pairs of port names to the NodeManager. One
 * part is computed: wireEffectChain steps through four slots, and two helpers fan a source out to
 * a slot's modules and gather them again in that slot's node. The other part is a literal table
 * that makeDefaultConnections walks from top to bottom. The two meet at the ends of the effect
 * chain, where the table feeds Upsample1 and reads from Downsample1, so sound that passes the
 * effects needs both. Nothing is kept here between calls.
 */
#include "DefaultConnections.h"

#include "engine/graph/NodeManager.h"

namespace DefaultConnections
{
namespace
{
// Picks the parallel modules of one slot, with slotNumber counted from 1. The instance number
// alone is not enough: Upsample1, Downsample1 and SlotNode1 share number 1 with the modules of the
// first slot, and SlotNode2 to SlotNode4 share theirs with the later slots.
bool isSlotModule (const ModuleBase& module, int slotNumber)
{
    const auto& info = module.getInfo();
    // Letting SlotNode1 through would wire its outputs to its own inputs when slot 1 is gathered
    // into it, and Upsample1 would likewise feed itself. A new helper type in this group with a
    // number from 1 to 4 has to be excluded here too.
    return info.instanceNumber == slotNumber && info.typeName != "Upsample" && info.typeName != "Downsample"
        && info.typeName != "SlotNode";
}

// Output port to input port, in the order they are made.
const char* const defaultConnections[][2] = {
    { "synth0-voice*-KeyFollow1-follow", "synth0-voice*-SineOsc1-pitchIn" },
    { "synth0-voice*-KeyFollow1-follow", "synth0-voice*-AnalogOscillator1-keyfollow_in" },
    { "synth0-voice*-KeyFollow1-follow", "synth0-voice*-Sampler1-keyfollow_in" },
    { "synth0-voice*-KeyFollow1-follow", "synth0-voice*-TectraOscillator1-keyfollow_in" },
    { "synth0-voice*-KeyFollow1-follow", "synth0-voice*-AnalogFilter1-keyfollow_mod_in" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-AnalogOscillator1-trigger_in" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-TectraOscillator1-trigger_in" },
    { "synth0-voice*-KeyFollow1-triggerDelayed", "synth0-voice*-Sampler1-trigger_in" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-LFO1-trigIn" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-ADSR1-trigIn" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-ADSR2-trigIn" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-ADSR3-trigIn" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-ADSR4-trigIn" },
    { "synth0-voice*-KeyFollow1-trigger", "synth0-voice*-ARRamp1-trigIn" },
    { "synth0-voice*-KeyFollow1-midinote", "synth0-voice*-TectraOscillator1-midinote_in" },
    { "synth0-voice*-KeyFollow1-velocity", "master2-master0-Output1-in2" },
    { "synth0-voice*-KeyFollow1-velocity", "synth0-voice*-ADSR1-velocityIn" },
    { "synth0-voice*-ADSR1-adsrDelayedOut", "synth0-voice*-VCA1-modInDelayed_ADSR1" },
    { "synth0-voice*-ADSR4-adsrDelayedOut", "synth0-voice*-VCA1-modInDelayed_ADSR4" },
    { "synth0-voice*-ADSR1-adsrOut", "synth0-voice*-VCA1-modIn" },
    { "synth0-voice*-ADSR1-adsrOut", "synth0-voice*-Mixer1-volAdsrIn" },
    { "synth0-voice*-ADSR1-adsrOut", "synth0-voice*-AnalogFilter1-volAdsrIn" },
    { "synth0-voice*-ARRamp1-rampOut", "synth0-voice*-TectraOscillator1-volRampIn" },
    { "synth0-voice*-ADSR2-adsrOut", "synth0-voice*-AnalogFilter1-cutoffModIn" },
    { "synth0-voice*-ADSR3-adsrOut", "synth0-voice*-AnalogOscillator1-pitch_mod_in" },
    { "synth0-voice*-AnalogOscillator1-out0", "synth0-voice*-Mixer1-in0" },
    { "synth0-voice*-AnalogOscillator1-out1", "synth0-voice*-Mixer1-in1" },
    { "synth0-voice*-Sampler1-out0", "synth0-voice*-Limiter2-in0" },
    { "synth0-voice*-Sampler1-out1", "synth0-voice*-Limiter2-in1" },
    { "synth0-voice*-Limiter2-out0", "synth0-voice*-Eq1-in0" },
    { "synth0-voice*-Limiter2-out1", "synth0-voice*-Eq1-in1" },
    { "synth0-voice*-ADSR4-adsrDelayedOut", "synth0-voice*-Eq1-volAdsrIn" },
    { "synth0-voice*-Eq1-out0", "synth0-voice*-Mixer1-in2" },
    { "synth0-voice*-Eq1-out1", "synth0-voice*-Mixer1-in3" },
    { "synth0-voice*-TectraOscillator1-out0", "synth0-voice*-Mixer1-in4" },
    { "synth0-voice*-AnalogOscillator1-scopeOut", "synth0-voice*-Mixer1-in5" },
    { "synth0-voice*-Mixer1-out0", "synth0-voice*-AnalogFilter1-in0" },
    { "synth0-voice*-Mixer1-out1", "synth0-voice*-AnalogFilter1-in1" },
    { "synth0-voice*-Mixer1-out2", "synth0-voice*-AnalogFilter1-in2" },
    { "synth0-voice*-Mixer1-out3", "synth0-voice*-AnalogFilter1-in3" },
    { "synth0-voice*-AnalogFilter1-out0", "synth0-voice*-VCA1-in0" },
    { "synth0-voice*-AnalogFilter1-out1", "synth0-voice*-VCA1-in1" },
    { "synth0-voice*-AnalogFilter1-out2", "synth0-voice*-VCA1-in2" },
    { "synth0-voice*-AnalogFilter1-out3", "synth0-voice*-VCA1-in3" },
    { "synth0-voice*-Mixer1-out4", "synth0-voice*-VCA1-in4" },
    { "synth0-voice*-VCA1-out0", "fx1-fx0-Upsample1-in0" },
    { "synth0-voice*-VCA1-out1", "fx1-fx0-Upsample1-in1" },
    { "synth0-voice*-VCA1-out2", "fx1-fx0-Upsample1-in2" },
    { "synth0-voice*-VCA1-out3", "fx1-fx0-Upsample1-in3" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-TapeDrive1-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-TapeDrive2-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-TapeDrive3-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-TapeDrive4-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-Noise1-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-Noise2-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-Noise3-noiseADSRIn" },
    { "synth0-voice*-ADSR1-adsrOut", "fx1-fx0-Noise4-noiseADSRIn" },
    { "fx1-fx0-Downsample1-out0", "master2-master0-MasterEQ1-in0" },
    { "fx1-fx0-Downsample1-out1", "master2-master0-MasterEQ1-in1" },
    { "fx1-fx0-Downsample1-out2", "master2-master0-MasterEQ1-in2" },
    { "fx1-fx0-Downsample1-out3", "master2-master0-MasterEQ1-in3" },
    { "synth0-voice*-VCA1-out4", "master2-master0-MasterEQ1-in4" },
    { "master2-master0-MasterEQ1-out0", "master2-master0-Limiter1-in0" },
    { "master2-master0-MasterEQ1-out2", "master2-master0-Limiter1-in0" },
    { "master2-master0-MasterEQ1-out4", "master2-master0-Limiter1-in0" },
    { "master2-master0-MasterEQ1-out1", "master2-master0-Limiter1-in1" },
    { "master2-master0-MasterEQ1-out3", "master2-master0-Limiter1-in1" },
    { "master2-master0-MasterEQ1-out4", "master2-master0-Limiter1-in1" },
    { "master2-master0-Limiter1-out0", "master2-master0-Output1-in0" },
    { "master2-master0-Limiter1-out1", "master2-master0-Output1-in1" },
    { "synth0-voice*-Mixer1-out5", "master2-livevalues1-LiveValues1-in0" },
    { "synth0-voice*-ADSR1-adsrOut", "master2-livevalues1-LiveValues1-in1" },
    { "synth0-voice*-AnalogOscillator1-scopeTriggerOut", "master2-livevalues1-LiveValues1-in2" },
};
// Stops the build when a row is lost or added without the count being changed to match. It checks
// the number of rows only, not the spelling of a port name.
static_assert (std::size (defaultConnections) == 73);
} // namespace

// slotIndex counts from 0 and module numbers from 1, hence the + 1: index 2 reaches the modules
// numbered 3. The result is four per matching module, so eight modules give 32 and a slot without
// modules gives 0.
int connectSourceToSlot (const AudioGraph::Group& fxGroup, NodeManager& nodes, const juce::String& sourceId,
                         int slotIndex)
{
    // Counts requests, not results: it rises by one per addConnection call, whatever comes of that
    // call.
    int made = 0;
    for (const auto& module : fxGroup.modules)
        if (isSlotModule (*module, slotIndex + 1))
            for (int c = 0; c < 4; ++c, ++made)
                nodes.addConnection (sourceId + "-out" + juce::String (c), module->getID() + "-in" + juce::String (c),
                                     {});
    return made;
}

// The gathering side: all modules of the slot end on the same four inputs. With eight modules,
// "in0" of the target gets eight connections, one from each module's "out0".
int connectSlotToTarget (const AudioGraph::Group& fxGroup, NodeManager& nodes, const juce::String& targetId,
                         int slotIndex)
{
    int made = 0;
    for (const auto& module : fxGroup.modules)
        if (isSlotModule (*module, slotIndex + 1))
            for (int c = 0; c < 4; ++c, ++made)
                nodes.addConnection (module->getID() + "-out" + juce::String (c), targetId + "-in" + juce::String (c),
                                     {});
    return made;
}

// With eight modules in each slot this asks for 4 x (32 + 32) connections around the slots and 4
// more at the end, 260 in all.
void wireEffectChain (const AudioGraph::Group& fxGroup, NodeManager& nodes)
{
    // Names whatever feeds the next slot: Upsample1 for the first, then SlotNode1, SlotNode2 and
    // SlotNode3.
    juce::String previous = "fx1-fx0-Upsample1";
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto slotNode = "fx1-fx0-SlotNode" + juce::String (slot + 1);
        connectSourceToSlot (fxGroup, nodes, previous, slot);
        connectSlotToTarget (fxGroup, nodes, slotNode, slot);
        // Moves on only after both calls. Done earlier, it would feed a slot's modules from the
        // node they lead into, which is a loop.
        previous = slotNode;
    }

    // No slot follows the fourth node, so its four channels go straight to the end of the chain.
    for (int c = 0; c < 4; ++c)
        nodes.addConnection ("fx1-fx0-SlotNode4-out" + juce::String (c), "fx1-fx0-Downsample1-in" + juce::String (c),
                             {});
}

// The star in the voice names is passed on as it stands; nothing here turns it into voice numbers.
// Rows may share a port: Limiter1's "in0" takes out0, out2 and out4 of MasterEQ1, and that out4
// also goes to "in1".
void makeDefaultConnections (NodeManager& nodes)
{
    // Each row unpacks into its two columns, source first, so a row with its columns swapped would
    // ask for the reverse connection.
    for (const auto& [out, in] : defaultConnections)
        nodes.addConnection (out, in, {});
}
} // namespace DefaultConnections
