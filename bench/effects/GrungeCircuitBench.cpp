/*
 * Times the Grunge circuit model through the shared circuit benchmark, at two host rates.
 */
#include "engine/effects/GrungeCircuit.h"
#include "CircuitBench.h"

static void BM_GrungeCircuit_Block64 (benchmark::State& state)
{
    benchCircuitBlock64<orvdsp::GrungeCircuit> (state);
}
BENCHMARK (BM_GrungeCircuit_Block64)->Arg (44100)->Arg (48000);
