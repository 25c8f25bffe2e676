#include "TableWarmup.h"

#include "engine/effects/GrungeCircuit.h"
#include "engine/effects/Noise.h"
#include "engine/effects/OverdriveCircuit.h"
#include "engine/effects/TubeBShaper.h"
#include "engine/voice/StepCorrectionTable.h"

TableWarmup::TableWarmup()
{
    // One worker a table: on a machine with fewer cores they simply share them.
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
    start ([this] { noiseRecordings = orv::Noise::sharedRecordings(); });
    start ([] { (void) orvdsp::OverdriveCircuit::tableSinh (0.0); });
    start ([] { (void) TubeBShaper::transferTable(); });
    start ([] { (void) orvdsp::StepCorrectionTable::get(); });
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
