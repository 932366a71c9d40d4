// The transient process without windows: step and period rules, curves and the run loop.
#include "analysis/transient_run.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "analysis/limits.h"
#include "blocks/sampling.h"
#include "model/block.h"
#include "model/notifier.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"

namespace L = analysis_limits;

double g_calcPeriod = 10.0;

double NicePeriod(double x) {
  double p = std::pow(10.0, std::floor(std::log10(x)));
  double r = x / p;
  if (r <= 1.2) return p;
  if (r <= 5) return 5 * p;
  return 10 * p;
}

void ApplyDefaultStep(double largestStep) {
  if (g_calcStep > largestStep || g_calcStep < largestStep / L::kSmallestKeptStepDivisor)
    g_calcStep = largestStep / L::kDefaultStepDivisor;
}

void ApplyDefaultPeriod() {
  if (g_calcStep * L::kLeastPeriodSteps > g_calcPeriod || g_calcPeriod >= g_calcStep * L::kMostPeriodSteps)
    g_calcPeriod = NicePeriod(g_calcStep * L::kDefaultPeriodSteps);
}

HtPlot::~HtPlot() {
  std::free(name);
  std::free(samples);
}

void HtPlot::SetName(const char16_t* text) {
  std::free(name);
  name = (text && *text) ? CopyString(text) : nullptr;
}

SampleReallocator g_sampleReallocator = std::realloc;

namespace {

bool ResizeSamples(HtPlot& plot, uint64_t n) {
  if (n > SIZE_MAX / sizeof(double)) return false;
  void* grown = g_sampleReallocator(plot.samples, static_cast<size_t>(n) * sizeof(double));
  if (!grown) return false;
  plot.samples = static_cast<double*>(grown);
  plot.capacity = n;
  return true;
}

}  // namespace

bool HtPlot::Reserve() {
  if (count < capacity) return true;
  const uint64_t step = capacity > L::kSampleGranule ? capacity : L::kSampleGranule;
  return (capacity <= UINT64_MAX - step && ResizeSamples(*this, capacity + step)) ||
         (step > L::kSampleGranule && ResizeSamples(*this, capacity + L::kSampleGranule));
}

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

void FreePlots(ArrayOf<HtPlot*>& plots) {
  for (int64_t i = 0; i < plots.count; ++i) delete plots.items[i];
  plots.count = 0;
}

namespace {

const char16_t* NameOrEmpty(const HtPlot* plot) { return plot->name ? plot->name : u""; }

bool WindowHasCurveNamed(const ArrayOf<HtPlot*>& plots, const char16_t* name) {
  for (int64_t i = 0; i < plots.count; ++i)
    if (StringsEqual(NameOrEmpty(plots.items[i]), name)) return true;
  return false;
}

// Gives `old` the first free "%s%d" name; keeps its name when every suffix is taken.
void RenameOlderCurve(HtPlot* old, const ArrayOf<HtPlot*>& plots, Scheme* root) {
  char16_t candidate[L::kMaxCurveNameChars + 1];
  for (int b = 1; b <= L::kMaxRenameSuffix; ++b) {
    FormatText(candidate, sizeof candidate / sizeof candidate[0], u"%s%d", NameOrEmpty(old), b);
    if (!WindowHasCurveNamed(plots, candidate) && !root->FindPoint(candidate, nullptr)) {
      old->SetName(candidate);
      return;
    }
  }
}

}  // namespace

bool TakePlots(ArrayOf<HtPlot*>& windowPlots, ArrayOf<HtPlot*>& incoming, Scheme* root) {
  for (int64_t i = 0; i < incoming.count; ++i) {
    const char16_t* name = NameOrEmpty(incoming.items[i]);
    for (int64_t j = 0; j < windowPlots.count; ++j)
      if (StringsEqual(NameOrEmpty(windowPlots.items[j]), name)) RenameOlderCurve(windowPlots.items[j], windowPlots, root);
  }
  for (int64_t j = 0; j < windowPlots.count; ++j) windowPlots.items[j]->point = nullptr;
  for (int64_t i = 0; i < incoming.count; ++i) {
    if (windowPlots.Add(incoming.items[i]) < 0) return false;
    incoming.items[i] = nullptr;
  }
  return true;
}

int32_t ProgressRange(double period, double step) {
  double range = period / step;
  if (!(range > 0)) return 0;
  if (range >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(range);
}

namespace {

// Makes room for one more sample in every sampling curve; false when any cannot grow.
bool ReserveStep(ArrayOf<HtPlot*>& plots) {
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    if (plot->point && !plot->Reserve()) return false;
  }
  return true;
}

void SampleStep(ArrayOf<HtPlot*>& plots, bool counted) {
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    if (!plot->point) continue;
    double v = plot->point->GetValue();
    plot->Append(v);
    if (counted) {
      if (v < plot->minimum) plot->minimum = v;
      if (v > plot->maximum) plot->maximum = v;
    }
  }
}

}  // namespace

RunResult RunPeriod(TransientRun& run, ArrayOf<HtPlot*>& plots, TransientRunHost* host) {
  Scheme* root = run.root;
  if (IsSchemeBusy(root)) return RunResult::kBusy;
  SchemeBusyMark busy(root);
  run.stopFlag = false;
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    if (plot->point) plot->point = root->FindPoint(NameOrEmpty(plot), nullptr);
  }
  run.viewStart = run.time;
  double end = run.time + run.period;
  int skip = run.time == 0 ? L::kSkippedStartSamples : 0;
  uint64_t stepsDone = 0;
  uint64_t sincePump = 0;
  RunResult result = RunResult::kCompleted;
  if (end >= run.time) {
    do {
      if (!ReserveStep(plots)) {
        result = RunResult::kOutOfMemory;
        ShowError(u"Недостаточно памяти для хранения результатов расчета!", u"Ошибка");
        break;
      }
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
