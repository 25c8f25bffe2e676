/*
 * Builds the neural models from embedded JSON descriptions, one instance per channel, and hands
 * them out by channel and model number. loadModels fills four parallel lists in resource order,
 * and getModel lends pointers into them, which stay valid only until the next loadModels call.
 */
#include "PedalsDetail.h"

#include "shared/identifiers/FXModulePrefixes.h"

#include <nlohmann/json.hpp>

namespace orv
{
using namespace pedals;

void Pedals::loadModels()
{
    for (auto& list : models)
        list.clear();

    for (const auto& resource : PedalModelResources)
    {
        std::array<std::unique_ptr<orvnn::Model>, 4> built;
        int size = 0;
        const char* data = findResource (resource, size);
        if (data == nullptr || size <= 0)
        {
            reportLine ("Pedals: neural model " + resource + " not found");
        }
        else
        {
            try
            {
                // Parsed once: the four channels build from the same description.
                const auto description = nlohmann::json::parse (data, data + size);
                for (auto& instance : built)
                {
                    instance = orvnn::Model::fromJson (description);
                    instance->reset();
                }
                // One copy of the weights for all four channels: a pair then loads each
                // weight once for both of its channels.
                for (size_t k = 1; k < built.size(); ++k)
                    built[k]->adoptWeights (*built[0]);
            }
            catch (const std::exception& e)
            {
                reportLine ("Pedals: neural model parse failed for " + resource + ": " + e.what());
                // A throw can come after some channels were built, so all four are dropped: a
                // model exists on every channel or on none.
                for (auto& instance : built)
                    instance.reset();
            }
        }
        // Failed models are stored too, as null: with the third resource missing, index 2 holds
        // null and the fourth keeps index 3.
        for (size_t channel = 0; channel < models.size(); ++channel)
            models[channel].push_back (std::move (built[channel]));
    }
}

orvnn::Model* Pedals::getModel (int channel, int modelNumber) const noexcept
{
    // The channel is tested first because it indexes the list whose size bounds modelNumber.
    if (! juce::isPositiveAndBelow (channel, 4) || ! juce::isPositiveAndBelow (modelNumber, static_cast<int> (models[(size_t) channel].size())))
        return nullptr;
    return models[(size_t) channel][(size_t) modelNumber].get();
}
} // namespace orv
