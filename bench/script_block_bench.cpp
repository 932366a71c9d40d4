// Ten chained script blocks ("out = in*2; sync();", one fiber switch each per step) against ten
// chained proportional blocks: the cost of one block-step of each and their ratio. dalv_ratios
// prints the same figures in every build (the Windows one included).
#include <benchmark/benchmark.h>

#include "bench/measurements.h"

namespace {

constexpr int kSteps = 20000;

void BM_ScriptBlocksAgainstProportional(benchmark::State& state) {
  TimedPair timing;
  for (auto _ : state) timing = MeasureScriptBlocksAgainstProportional(kSteps);
  const double blockSteps = double(kSteps) * kScriptChain;
  state.counters["script_ns_per_block_step"] = timing.subject / blockSteps * 1e9;
  state.counters["proportional_ns_per_block_step"] = timing.reference / blockSteps * 1e9;
  state.counters["ratio"] = timing.Ratio();
}
BENCHMARK(BM_ScriptBlocksAgainstProportional)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
