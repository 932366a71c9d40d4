// dalv_ratios: the benchmarks of bench/ as timed runs printed as ratios, for builds without Google
// Benchmark (the Windows one, run under Wine). Each figure is the best of a few runs.
#include <algorithm>
#include <cstdio>

#include "bench/measurements.h"

namespace {

// Counts the first measurement too, so Best repeats it kRuns - 1 times; at 1 the first pair stands
// alone.
constexpr int kRuns = 3;
constexpr int kScriptSteps = 20000;

// Subject and reference keep their minima separately, since a disturbance only adds time, so the
// ratio printed may pair two different runs: (5, 4), (6, 3) and (7, 5) give (5, 3), ratio 1.67.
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
  // The script pair is divided by this before printing, as its seconds cover the whole run;
  // converting first keeps the product out of integer arithmetic.
  const double blockSteps = double(kScriptSteps) * kScriptChain;
  std::printf("script block %.1f ns, proportional block %.1f ns per block-step, ratio %.1f\n",
              script.subject / blockSteps * 1e9, script.reference / blockSteps * 1e9, script.Ratio());
  // This pair is already in seconds per step, so it is only scaled to nanoseconds, and runs of
  // different lengths compare directly.
  const TimedPair storage = Best([] { return MeasureLongRunAgainstShortRun(kLongRunSteps, kShortRunSteps); });
  std::printf("transient run %.1f ns per step at %d steps, %.1f ns at %d, ratio %.3f (goal <= 1.2)\n",
              storage.subject * 1e9, kLongRunSteps, storage.reference * 1e9, kShortRunSteps, storage.Ratio());
  for (bool huge : {false, true}) {
    // Best calls its measure without arguments, so the lambda carries the range choice.
    const TimedPair trig = Best([huge] { return MeasureTrigAgainstLibrary(huge); });
    std::printf("sin/cos on %s: %.2f ns per call, the C library's %.2f ns, ratio %.3f\n",
                huge ? "1e6 ... 1e300" : "0 ... 1e4", trig.subject * 1e9, trig.reference * 1e9, trig.Ratio());
  }
  return 0;
}
