// The transient process without windows: the step and period rules, the curves (HtPlot), taking
// new curves into a window's list, and the run loop over one period.
#pragma once
#include <cstddef>
#include <cstdint>

#include "model/array.h"

class Scheme;
namespace blk {
class Point;
}

// The run period T in seconds, shared by the transient process, the phase portrait and the
// optimisation (10.0 at start; never saved). The step, g_calcStep, lives with the blocks.
extern double g_calcPeriod;

// nice(x): p = 10^floor(log10 x), r = x / p; r <= 1.2 gives p, r <= 5 gives 5p, else 10p.
double NicePeriod(double x);
// The default step rule for a root whose largest step is `largestStep`: g_calcStep becomes
// largestStep / 50 when it is above largestStep or below largestStep / 50000, else it stays.
void ApplyDefaultStep(double largestStep);
// The default period rule: g_calcPeriod becomes nice(g_calcStep * 10000) when it holds fewer than
// 100 steps or at least 1e6 steps, else it stays.
void ApplyDefaultPeriod();

// The refusals of a typed step or period that is not above zero, in the dialogs that set them
// (the transient process, the phase portrait, the optimisation's period): such a value is no step,
// and taking the field's least value instead would run trillions of steps.
constexpr const char16_t* kCalcStepNotPositive = u"Шаг расчета должен быть строго больше нуля!";
constexpr const char16_t* kCalcPeriodNotPositive = u"Период расчета должен быть строго больше нуля!";

// One curve of a transient-process window: what it samples and what it has sampled. Sample i
// belongs to time i * step of its window.
struct HtPlot {
  HtPlot() = default;
  ~HtPlot();
  HtPlot(const HtPlot&) = delete;
  HtPlot& operator=(const HtPlot&) = delete;

  // Replaces the name with a copy of `text` (null or "" give null).
  void SetName(const char16_t* text);
  // Room for one more sample; false (samples kept) when memory runs out. The buffer doubles, in
  // whole granules, so that a run of n steps copies O(n) samples even where the heap's realloc
  // copies every block it grows (Wine's); when doubling is refused, one granule is tried.
  bool Reserve();
  void Append(double v) { samples[count++] = v; }
  // Keeps the first `n` samples.
  void Truncate(uint64_t n) {
    if (n < count) count = n;
  }

  char16_t* name = nullptr;  // owned; null when empty
  bool shown = true;
  int scaleMode = 0;  // 0 absolute, 1 percent
  uint32_t colour = 0;
  blk::Point* point = nullptr;  // sampled while not null; not owned
  double* samples = nullptr;    // owned
  uint64_t capacity = 0;        // of samples
  double minimum = 0;
  double maximum = 0;
  double absMax = 0;
  uint64_t count = 0;
};

// How curve samples grow: std::realloc. Replaceable so that tests can make one curve's growth fail.
using SampleReallocator = void* (*)(void* samples, size_t bytes);
extern SampleReallocator g_sampleReallocator;

// A curve for `point` with the point's name and plot settings, no samples.
HtPlot* MakePlot(blk::Point* point);
// The point a curve samples, among the points of a tree (`tree`, Scheme::CollectPoints): its own
// point while the tree still holds it under the curve's name, so that each of two points of one
// name (unnamed ones) keeps its curve; else the first point of that name; null for none.
blk::Point* CurvePoint(const ArrayOf<blk::Point*>& tree, const HtPlot& plot);
// Frees every curve of the list and empties it.
void FreePlots(ArrayOf<HtPlot*>& plots);

// Takes every curve of `incoming` into `windowPlots` (slots of `incoming` become null): an older
// curve whose name an incoming one repeats is renamed "%s%d" with the first suffix 1..3999 that
// neither a curve of the window nor a view point of `root` carries; every older curve stops
// sampling. False when the list cannot grow (the curves not taken stay in `incoming`).
bool TakePlots(ArrayOf<HtPlot*>& windowPlots, ArrayOf<HtPlot*>& incoming, Scheme* root);

// The host of a run: called every 1000 steps with the steps done so far, to show progress and to
// pump messages (which may set the run's stop flag).
class TransientRunHost {
 public:
  virtual ~TransientRunHost() = default;
  virtual void Pump(uint64_t stepsDone) = 0;
};

enum class RunResult {
  kCompleted,    // the period is over or the stop flag ended it after a step
  kBusy,         // a run of this root is already on the stack: nothing done
  kOutOfMemory,  // a sample buffer could not grow: the run ended before that step, curves level
};

// The state a run continues from: one per transient-process window.
struct TransientRun {
  Scheme* root = nullptr;
  double step = 0.1;
  double period = 10.0;
  double time = 0;        // model time reached
  bool stopFlag = true;   // false while RunPeriod runs; setting it ends the run after the step
  double viewStart = 0;   // the time window of the last run
  double viewEnd = 0;
};

// Runs one period from run.time: every step samples the curves that still sample (each looked up
// again first, CurvePoint), ticks the root's blocks and adds the step to the time, while the time
// reached before the step is at most the start + period. A run from time 0 leaves its first three
// samples out of the minima and maxima. Holds the root's busy mark throughout. The scheme must
// have been reset by the caller for a run from time 0.
RunResult RunPeriod(TransientRun& run, ArrayOf<HtPlot*>& plots, TransientRunHost* host);

// The progress range of a run: int(period / step) computed in double and clamped to 0..INT32_MAX.
int32_t ProgressRange(double period, double step);
