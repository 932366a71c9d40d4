// dalv_ratios: the benchmarks of bench/ as timed runs printed as ratios, for builds without Google
// Benchmark (the Windows one, run under Wine). Each figure is the best of a few runs.
#include <algorithm>
#include <cstdio>

#include "bench/measurements.h"

namespace {

constexpr int kRuns = 3;
constexpr int kScriptSteps = 20000;

template <typename Measure>
TimedPair Best(Measure measure) {
  TimedPair best = measure();
  for (int i = 1; i < kRuns; ++i) {
    const TimedPair next = measure();
    best.subject = std::min(best.subject, next.subject);
    best.reference = std::min(best.reference, next.reference);
  }
  return best;
}

}  // namespace

int main() {
  const TimedPair criterion = Best(MeasureCriterionAgainstTransientRun);
  std::printf("criterion evaluation %.1f ms, transient run %.1f ms, ratio %.3f (goal <= 1.05)\n",
              criterion.subject * 1e3, criterion.reference * 1e3, criterion.Ratio());
  const TimedPair script = Best([] { return MeasureScriptBlocksAgainstProportional(kScriptSteps); });
  const double blockSteps = double(kScriptSteps) * kScriptChain;
  std::printf("script block %.1f ns, proportional block %.1f ns per block-step, ratio %.1f\n",
              script.subject / blockSteps * 1e9, script.reference / blockSteps * 1e9, script.Ratio());
  return 0;
}
