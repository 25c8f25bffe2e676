/*
 * Times the Overdrive circuit model through the shared circuit benchmark, at two host rates.
 */
#include "engine/effects/OverdriveCircuit.h"
#include "CircuitBench.h"

static void BM_OverdriveCircuit_Block64 (benchmark::State& state)
{
    benchCircuitBlock64<orvdsp::OverdriveCircuit> (state);
}
BENCHMARK (BM_OverdriveCircuit_Block64)->Arg (44100)->Arg (48000);
