// The transient process without windows: step and period rules, curves and the run loop.
#include "analysis/transient_run.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/limits.h"
#include "blocks/sampling.h"
#include "model/block.h"
#include "model/look_alike_index.h"
#include "model/notifier.h"
#include "model/point_names.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"

namespace L = analysis_limits;

double g_calcPeriod = 10.0;

// Needs x above zero: at 0 the logarithm is minus infinity, p becomes 0 and r is not a number. For
// x = 200, p = 100 and r = 2, so the result is 500.
double NicePeriod(double x) {
  double p = std::pow(10.0, std::floor(std::log10(x)));
  double r = x / p;
  if (r <= 1.2) return p;
  if (r <= 5) return 5 * p;
  return 10 * p;
}

// Both limits are inclusive: with largestStep 1, a step of exactly 1 stays, while 1.5 becomes
// 0.02.
void ApplyDefaultStep(double largestStep) {
  if (g_calcStep > largestStep || g_calcStep < largestStep / L::kSmallestKeptStepDivisor)
    g_calcStep = largestStep / L::kDefaultStepDivisor;
}

// Reads g_calcStep, so the step must be settled first. With a period of 10, a step of 0.02 keeps
// it (500 steps), but 0.2 gives only 50 steps, and NicePeriod(2000) makes it 5000.
void ApplyDefaultPeriod() {
  if (g_calcStep * L::kLeastPeriodSteps > g_calcPeriod || g_calcPeriod >= g_calcStep * L::kMostPeriodSteps)
    g_calcPeriod = NicePeriod(g_calcStep * L::kDefaultPeriodSteps);
}

HtPlot::~HtPlot() {
  std::free(name);
  std::free(samples);
}

void HtPlot::SetName(const char16_t* text) {
  // The old name is freed before the copy is made, so `text` must not point into this curve's own
  // name.
  std::free(name);
  name = (text && *text) ? CopyString(text) : nullptr;
}

SampleReallocator g_sampleReallocator = std::realloc;

namespace {

bool ResizeSamples(HtPlot& plot, uint64_t n) {
  // Keeps the byte count below from wrapping round to a small allocation.
  if (n > SIZE_MAX / sizeof(double)) return false;
  void* grown = g_sampleReallocator(plot.samples, static_cast<size_t>(n) * sizeof(double));
  // A failed realloc leaves the old block valid, so samples and capacity change only after
  // success.
  if (!grown) return false;
  plot.samples = static_cast<double*>(grown);
  plot.capacity = n;
  return true;
}

}  // namespace

bool HtPlot::Reserve() {
  if (count < capacity) return true;
  // An empty buffer starts with one granule, then grows to 2, 4, 8 granules.
  const uint64_t step = capacity > L::kSampleGranule ? capacity : L::kSampleGranule;
  return (capacity <= UINT64_MAX - step && ResizeSamples(*this, capacity + step)) ||
         (step > L::kSampleGranule && ResizeSamples(*this, capacity + L::kSampleGranule));
}

// Null when memory runs out; otherwise the caller owns the curve, and FreePlots releases it with
// delete.
HtPlot* MakePlot(blk::Point* point) {
  HtPlot* plot = new (std::nothrow) HtPlot;
  if (!plot) return nullptr;
  plot->SetName(point->name);
  plot->shown = point->shown;
  plot->scaleMode = point->scale ? 1 : 0;
  plot->colour = point->colour;
  plot->point = point;
  return plot;
}

blk::Point* CurvePoint(const ArrayOf<blk::Point*>& tree, const HtPlot& plot) {
  const std::u16string_view name = plot.name ? plot.name : u"";
  blk::Point* first = nullptr;
  for (int64_t i = 0; i < tree.count; ++i) {
    blk::Point* point = tree.items[i];
    if (name != (point->name ? point->name : u"")) continue;
    // plot.point is only compared, never dereferenced, so it may refer to a point that no longer
    // exists.
    if (point == plot.point) return point;
    if (!first) first = point;
  }
  return first;
}

void FreePlots(ArrayOf<HtPlot*>& plots) {
  // Slots emptied by TakePlots are null, which delete ignores.
  for (int64_t i = 0; i < plots.count; ++i) delete plots.items[i];
  plots.count = 0;
}

namespace {

const char16_t* NameOrEmpty(const HtPlot* plot) { return plot->name ? plot->name : u""; }

// The names an older curve's new name may neither be nor look like (NamesLookAlike): the window's
// curves and every view point of the tree, each compared form made once. The window's curve list
// and the lists that pick curves by name would show two such names as one.
class CurveNames {
 public:
  CurveNames(const ArrayOf<HtPlot*>& plots, Scheme* root) : points_(root) {
    for (int64_t i = 0; i < plots.count; ++i) curves_.Add(NameOrEmpty(plots.items[i]), i);
  }

  // The indexes of the curves whose names are or look like `name`, in the window's order.
  std::vector<int64_t> Alike(const char16_t* name) const {
    std::vector<int64_t> found;
    curves_.ForEach(ComparedName(name), [&](const auto& e) { found.push_back(e.owner); });
    // Window order decides who gets the lower suffix when several curves are alike.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Gives curve `index` of the window the first free "%s%d" name; it keeps its name when every
  // suffix is taken.
  void RenameOlder(HtPlot* old, int64_t index) {
    // A copy, because SetName frees the original while the index entry must still be removed under
    // it.
    const std::u16string was = NameOrEmpty(old);
    char16_t candidate[L::kMaxCurveNameChars + 1];
    for (int b = 1; b <= L::kMaxRenameSuffix; ++b) {
      FormatText(candidate, sizeof candidate / sizeof candidate[0], u"%s%d", was.c_str(), b);
      ComparedName compared(candidate);
      if (curves_.Find(compared, [](const auto&) { return true; }) || !points_.IsFree(compared, candidate, nullptr))
        continue;
      old->SetName(candidate);
      // The index follows the rename, so later searches see the new name as taken and no longer
      // match this curve by its old one.
      curves_.Remove(ComparedName(was.c_str()), index);
      curves_.Add(NameOrEmpty(old), index, std::move(compared));
      return;
    }
  }

 private:
  LookAlikeIndex<int64_t> curves_;
  blk::PointNames points_;
};

}  // namespace

bool TakePlots(ArrayOf<HtPlot*>& windowPlots, ArrayOf<HtPlot*>& incoming, Scheme* root) {
  CurveNames names(windowPlots, root);
  // All renaming comes before any curve is added, so the indexes held by `names` stay valid and
  // incoming curves are not compared with each other. An older "y" meeting an incoming "y" becomes
  // "y1", or "y2" if "y1" is taken.
  for (int64_t i = 0; i < incoming.count; ++i)
    for (const int64_t j : names.Alike(NameOrEmpty(incoming.items[i])))
      names.RenameOlder(windowPlots.items[j], j);
  // Must precede the additions, or the new curves would lose their points too.
  for (int64_t j = 0; j < windowPlots.count; ++j) windowPlots.items[j]->point = nullptr;
  for (int64_t i = 0; i < incoming.count; ++i) {
    if (windowPlots.Add(incoming.items[i]) < 0) return false;
    // Ownership has moved to the window, so freeing `incoming` later must not reach this curve.
    incoming.items[i] = nullptr;
  }
  return true;
}

int32_t ProgressRange(double period, double step) {
  double range = period / step;
  // Written as a negation so that a NaN quotient, as from 0 / 0, also gives 0. A zero step with a
  // positive period gives infinity, caught by the next test before the cast.
  if (!(range > 0)) return 0;
  if (range >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(range);
}

namespace {

// Makes room for one more sample in every sampling curve; false when any cannot grow.
bool ReserveStep(ArrayOf<HtPlot*>& plots) {
  // Room is secured in every curve before any is sampled, so a failure midway adds capacity to
  // some but a sample to none.
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    if (plot->point && !plot->Reserve()) return false;
  }
  return true;
}

// Append does not check capacity, so ReserveStep must have succeeded just before.
void SampleStep(ArrayOf<HtPlot*>& plots, bool counted) {
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    if (!plot->point) continue;
    double v = plot->point->GetValue();
    plot->Append(v);
    if (counted) {
      // Both extremes start at 0 in a new curve, so values running from 2 to 5 give the range 0 to
      // 5. A NaN sample changes neither.
      if (v < plot->minimum) plot->minimum = v;
      if (v > plot->maximum) plot->maximum = v;
    }
  }
}

}  // namespace

RunResult RunPeriod(TransientRun& run, ArrayOf<HtPlot*>& plots, TransientRunHost* host) {
  Scheme* root = run.root;
  // Tested before any run state changes, so a nested call made from Pump cannot clear a stop
  // already requested.
  if (IsSchemeBusy(root)) return RunResult::kBusy;
  SchemeBusyMark busy(root);
  run.stopFlag = false;
  ArrayOf<blk::Point*> tree;
  root->CollectPoints(tree);
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    // Blocks may have changed since the last run. A curve whose name is gone gets null and keeps
    // its old samples without adding more.
    if (plot->point) plot->point = CurvePoint(tree, *plot);
  }
  run.viewStart = run.time;
  double end = run.time + run.period;
  int skip = run.time == 0 ? L::kSkippedStartSamples : 0;
  uint64_t stepsDone = 0;
  uint64_t sincePump = 0;
  RunResult result = RunResult::kCompleted;
  // False for a negative or NaN period: nothing is sampled and the view is empty.
  if (end >= run.time) {
    do {
      if (!ReserveStep(plots)) {
        result = RunResult::kOutOfMemory;
        ShowError(u"Недостаточно памяти для хранения результатов расчета!", u"Ошибка");
        break;
      }
      // Sampling precedes the tick, so the first sample shows the state at the start time. From 0
      // with period 1 and step 0.25, samples fall at 0, 0.25, 0.5, 0.75 and 1, and the time ends
      // at 1.25, where the next run continues without repeating a sample.
      SampleStep(plots, skip == 0);
      root->Tick(run.step);
      run.time += run.step;
      if (skip > 0) --skip;
      ++stepsDone;
      if (++sincePump >= L::kStepsPerPump) {
        sincePump = 0;
        if (host) host->Pump(stepsDone);
      }
    } while (!run.stopFlag && run.time <= end);
  }
  run.viewEnd = run.time;
  run.stopFlag = true;
  return result;
}
