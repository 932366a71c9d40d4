// The cost of long transient runs and of the engine's sine and cosine: a run's cost per step at
// 4 M steps over that at 0.25 M (counter "ratio", goal at most 1.2: the curves' storage grows in
// amortised constant time), and trig::Sin and Cos against the C library's on a sine generator's
// arguments (0 … 1e4 rad) and on 1e6 … 1e300 (counter "ratio", goal at most 1.1).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/measurements.h"

namespace {

void BM_LongTransientRunPerStep(benchmark::State& state) {
  double subject = 1e300, reference = 1e300;
  for (auto _ : state) {
    const TimedPair t = MeasureLongRunAgainstShortRun(kLongRunSteps, kShortRunSteps);
    subject = std::min(subject, t.subject);
    reference = std::min(reference, t.reference);
  }
  state.counters["ns_per_step_4M"] = subject * 1e9;
  state.counters["ns_per_step_250k"] = reference * 1e9;
  state.counters["ratio"] = subject / reference;
}
BENCHMARK(BM_LongTransientRunPerStep)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument 0: 0 … 1e4 rad; 1: 1e6 … 1e300.
void BM_TrigAgainstLibrary(benchmark::State& state) {
  double subject = 1e300, reference = 1e300;
  for (auto _ : state) {
    const TimedPair t = MeasureTrigAgainstLibrary(state.range(0) != 0);
    subject = std::min(subject, t.subject);
    reference = std::min(reference, t.reference);
  }
  state.counters["ns_per_call"] = subject * 1e9;
  state.counters["library_ns_per_call"] = reference * 1e9;
  state.counters["ratio"] = subject / reference;
}
BENCHMARK(BM_TrigAgainstLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
