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

// A transient run of a small scheme (a sine generator through a lag, two curves) of `longSteps`
// steps against one of `shortSteps` steps, each as seconds per step: the ratio shows how the
// curves' sample storage grows (goal: at most 1.2 from 0.25 M to 4 M steps).
TimedPair MeasureLongRunAgainstShortRun(int longSteps, int shortSteps);
constexpr int kLongRunSteps = 4000000;
constexpr int kShortRunSteps = 250000;

// trig::Sin and trig::Cos against the C library's sin and cos on the same arguments, each as
// seconds per call: `huge` false takes the arguments a sine generator passes (0 … 1e4 rad), true
// arguments from 1e6 to 1e300 (uniform in the exponent).
TimedPair MeasureTrigAgainstLibrary(bool huge);
