// One criterion evaluation of the optimisation against the transient run of the same length: a
// 100-block scheme (ten chains of linear and nonlinear links), one input level, 10^5 steps; the
// counter "ratio" is the evaluation's time over Check + Reset + RunPeriod (goal: at most 1.05).
// dalv_ratios prints the same ratio in every build (the Windows one included).
#include <benchmark/benchmark.h>

#include "bench/measurements.h"

namespace {

void BM_CriterionAgainstTransientRun(benchmark::State& state) {
  TimedPair timing;
  for (auto _ : state) timing = MeasureCriterionAgainstTransientRun();
  state.counters["ratio"] = timing.Ratio();
  state.counters["evaluations_per_s"] = timing.subject > 0 ? 1 / timing.subject : 0;
}
BENCHMARK(BM_CriterionAgainstTransientRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
