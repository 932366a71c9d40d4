// Measurements shared by the Google Benchmark program (native) and the timed-run program
// dalv_ratios (every build, Windows included): each returns the seconds of a subject and of the
// reference it is compared with, taken in the same run.
#pragma once

struct TimedPair {
  double subject = 0;
  double reference = 0;
  double Ratio() const { return reference > 0 ? subject / reference : 0; }
};

// One optimisation criterion evaluation on a 100-block scheme (one input level, 10^5 steps)
// against Check + Reset + RunPeriod of the same length.
TimedPair MeasureCriterionAgainstTransientRun();

// `steps` steps of ten chained script blocks ("out = in*2; sync();") against ten chained
// proportional blocks; resets not counted.
TimedPair MeasureScriptBlocksAgainstProportional(int steps);
constexpr int kScriptChain = 10;
