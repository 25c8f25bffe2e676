#include "TableWarmup.h"

#include "engine/effects/GrungeCircuit.h"
#include "engine/effects/Noise.h"
#include "engine/effects/OverdriveCircuit.h"
#include "engine/effects/TubeBShaper.h"
#include "engine/voice/StepCorrectionTable.h"

TableWarmup::TableWarmup()
{
    // Three workers of about equal length; the oscillators' table comes first in its
    // worker because the voice, built before the effects, needs it soonest.
    auto start = [this] (auto&& work) {
        try
        {
            workers.push_back (std::async (std::launch::async, std::forward<decltype (work)> (work)));
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the modules build what they need themselves.
        }
    };

    start ([] { (void) orvdsp::GrungeCircuit::tableU (0, 0); });
    start ([this] {
        (void) orvdsp::StepCorrectionTable::get();
        noiseRecordings = orv::Noise::sharedRecordings();
    });
    start ([] {
        (void) orvdsp::OverdriveCircuit::tableSinh (0.0);
        (void) TubeBShaper::transferTable();
    });
}

TableWarmup::~TableWarmup()
{
    for (auto& worker : workers)
    {
        try
        {
            worker.get();
        }
        catch (const std::exception&)
        {
            // A table that failed to build here is built again by the first module that
            // needs it, which reports the failure where it matters.
        }
    }
}
