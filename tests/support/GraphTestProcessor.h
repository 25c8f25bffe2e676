#pragma once

#include "engine/graph/AudioGraph.h"
#include "engine/graph/Node.h"
#include "engine/graph/NodeManager.h"
#include "engine/processor/ModuleCatalogue.h"
#include "engine/parameters/ParamTestProcessor.h"

/** The parameter tree, every input node and the whole module graph, built as the
    processor builds them, without any connection. */
class GraphTestProcessor : public ParamTestProcessor
{
public:
    GraphTestProcessor()
    {
        nodeManager.createNodes();
        graph.build (paramManager, nodeManager, ModuleCatalogue());
        nodeManager.setGraph (&graph);
        for (const char* levelName : { "synth0", "fx1", "master2" })
            renderedLevels.push_back (graph.getLevel (levelName));
    }

    ~GraphTestProcessor() override { nodeManager.setGraph (nullptr); }

    /** Prepares every module at a rate and block size. */
    void prepareAll (double rate, int blockSize)
    {
        for (auto* module : graph.getModuleList())
            module->prepare (rate, blockSize);
    }

    /** Renders the levels "synth0", "fx1" and "master2" for one sub-block. */
    void renderSubBlock (int numSamples, bool active = true)
    {
        for (auto* level : renderedLevels)
        {
            for (int g = 0; g < level->getNumGroups(); ++g)
                for (auto& module : level->getGroup (g)->modules)
                {
                    if (active && module->isEnabled())
                        module->process (numSamples);
                    else
                        module->processBypassed (numSamples);
                }
        }
    }

    template <typename ModuleType>
    ModuleType& module (const char* moduleId)
    {
        auto* m = dynamic_cast<ModuleType*> (graph.getModule (moduleId));
        if (m == nullptr)
            throw std::logic_error (std::string ("no module ") + moduleId);
        return *m;
    }

    /** Writes a constant into an unconnected input node. */
    void feed (const juce::String& portId, float value)
    {
        auto* node = nodeManager.findNode (portId);
        jassert (node != nullptr);
        for (int i = 0; i < node->buffer.getNumSamples(); ++i)
            node->buffer.setSample (0, i, value);
    }

    NodeManager nodeManager;
    AudioGraph graph;
    std::vector<AudioGraph::Level*> renderedLevels;
};
