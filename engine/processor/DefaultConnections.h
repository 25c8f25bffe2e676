#pragma once

#include "engine/graph/AudioGraph.h"

class NodeManager;

/** The instrument's fixed wiring: the effect chain (entry, the eight modules of each
    slot in parallel, the slot nodes, the end) and the 73 default connections of the
    voice, the effect group and the master section.

    Made once while the processor is built, with empty identifier texts, so they are
    never listed in "CONNS" and never removed. Message thread, before audio starts.
*/
namespace DefaultConnections
{
/** Wires sourceId's "out0".."out3" into "in0".."in3" of every module of slot slotIndex + 1. */
int connectSourceToSlot (const AudioGraph::Group& fxGroup, NodeManager& nodes, const juce::String& sourceId,
                         int slotIndex);

/** Wires "out0".."out3" of every module of slot slotIndex + 1 into targetId's "in0".."in3". */
int connectSlotToTarget (const AudioGraph::Group& fxGroup, NodeManager& nodes, const juce::String& targetId,
                         int slotIndex);

/** The whole effect chain, Upsample1 through the four slots to Downsample1. */
void wireEffectChain (const AudioGraph::Group& fxGroup, NodeManager& nodes);

/** The 73 default connections, in their fixed order. */
void makeDefaultConnections (NodeManager& nodes);
} // namespace DefaultConnections
