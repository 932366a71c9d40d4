// The phase portrait without windows: trajectories, sweeps and their computation.
#include "analysis/phase_portrait.h"

#include <cstdlib>
#include <new>

#include "analysis/limits.h"
#include "analysis/transient_run.h"
#include "blocks/sampling.h"
#include "model/block.h"
#include "model/notifier.h"
#include "model/points.h"
#include "model/random.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "model/variables.h"

namespace L = analysis_limits;

// Computes phase trajectories by running the root scheme and recording pairs of x and y over time,
// where y is a second point or the derivative of x. AddTrajectories builds one plot, or one for
// each value of a swept variable, puts them at the head of an owned linked list and has
// CalculateAll recompute the list. The host is pumped during the computation, and clearing
// `computing` meanwhile ends it. The root stays marked busy throughout, so a nested request is
// refused.
bool g_ppSweepMode = false;
char16_t* g_ppSweepVariable = nullptr;
double g_ppSweepFrom = 0.1;
double g_ppSweepTo = 1.0;
double g_ppSweepStep = 0.1;

namespace {

constexpr int kColourLevels = 5;       // a channel is one of 0, 51, .. 255
constexpr int kColourLevelStep = 51;
constexpr int kMostColourSum = 384;    // darker colours only, visible on white
// A sweep step at or below the smallest is replaced by the default when the sweep is built, so the
// setup dialog refuses it with this message.
constexpr double kSmallestSweepStep = 1e-9;
constexpr const char16_t* kSweepStepTooSmall = u"Шаг изменения переменной должен быть больше 1e-9!";
constexpr double kDefaultSweepStep = 0.1;

// Half of kRandMax gives 2.5, cut to 2, hence a channel of 102.
int ColourChannel() { return static_cast<int>(Rand() * kColourLevels / static_cast<double>(kRandMax)) * kColourLevelStep; }

// Null and empty names count as equal.
bool NamesEqual(const char16_t* a, const char16_t* b) { return StringsEqual(a ? a : u"", b ? b : u""); }

PPPlot* NewPlot(const char16_t* xName, const char16_t* yName, const char16_t* variableName, double value, double step) {
  PPPlot* plot = new (std::nothrow) PPPlot;
  if (!plot) return nullptr;
  plot->xName = CopyString(xName);
  plot->yName = CopyString(yName);
  plot->variableName = CopyString(variableName);
  plot->variableValue = value;
  plot->step = step;
  // A null copy means lost memory only where there was a source. Null names must stay null, since
  // a missing y name selects the derivative and a missing variable name means no sweep.
  if ((xName && !plot->xName) || (yName && !plot->yName) || (variableName && !plot->variableName)) {
    delete plot;
    return nullptr;
  }
  return plot;
}

}  // namespace

PPPlot::PPPlot() {
  int middle, high, low;
  // Draws again until the colour is dark enough: 255 + 102 + 0 = 357 is kept, 204 + 204 + 0 = 408
  // is not.
  do {
    middle = ColourChannel();
    high = ColourChannel();
    low = ColourChannel();
  } while (middle + high + low > kMostColourSum);
  colour = static_cast<uint32_t>(low) | static_cast<uint32_t>(middle) << 8 | static_cast<uint32_t>(high) << 16;
}

PPPlot::~PPPlot() {
  std::free(xName);
  std::free(yName);
  std::free(variableName);
}

const char16_t* PPPlot::GetLabel() const {
  // One buffer serves all plots, so the text holds only until the next call and must be copied to
  // be kept.
  static char16_t label[L::kPortraitLabelChars];
  const char16_t* x = xName ? xName : u"";
  const char16_t* y = yName ? yName : u"dX/dt";
  if (variableName)
    FormatText(label, L::kPortraitLabelChars, u"%s : %s. При %s=%g", x, y, variableName, variableValue);
  else
    FormatText(label, L::kPortraitLabelChars, u"%s : %s", x, y);
  return label;
}

PhasePortrait::PhasePortrait(Scheme* root, double period_, PhasePortraitHost* host)
    : endTime(period_), period(period_), root_(root), host_(host) {}

PhasePortrait::~PhasePortrait() {
  while (plots) {
    // Read before the delete, which takes the link with it.
    PPPlot* next = plots->next;
    delete plots;
    plots = next;
  }
}

int PhasePortrait::Count() const {
  int n = 0;
  for (PPPlot* p = plots; p; p = p->next) ++n;
  return n;
}

bool PhasePortrait::AddTrajectories(const char16_t* xName, const char16_t* yName, double step,
                                    const char16_t* variableName) {
  // Refused before the list changes: a run of the root is on the stack.
  if (IsSchemeBusy(root_)) return false;
  double s = g_ppSweepStep > kSmallestSweepStep ? g_ppSweepStep : kDefaultSweepStep;
  // Checks the same step the loop below uses, and does so before any name is marked, so a refusal
  // leaves the list as it was.
  if (variableName && !CheckSweepTrajectories(g_ppSweepFrom, g_ppSweepTo, s)) return false;
  // Earlier trajectories with the same three names get a "-" before their x name, which tells them
  // from the new ones in the labels. Without memory for the copy the old name stays.
  for (PPPlot* p = plots; p; p = p->next)
    if (NamesEqual(p->xName, xName) && NamesEqual(p->yName, yName) && NamesEqual(p->variableName, variableName)) {
      char16_t marked[L::kPortraitNameChars + 1];
      FormatText(marked, L::kPortraitNameChars + 1, u"-%s", p->xName ? p->xName : u"");
      char16_t* copy = CopyString(marked);
      if (copy) {
        std::free(p->xName);
        p->xName = copy;
      }
    }
  auto push = [this](PPPlot* plot) {
    if (!plot) return;
    plot->next = plots;
    plots = plot;
  };
  // The tenth of a step allows for rounding in the repeated addition: 0.1 to 1.0 by 0.1 gives ten
  // trajectories, the last at about 1.0. The newest ends up at the head and is computed first.
  if (!variableName)
    push(NewPlot(xName, yName, nullptr, 0, step));
  else
    for (double v = g_ppSweepFrom; v <= g_ppSweepTo + s / 10; v += s) push(NewPlot(xName, yName, variableName, v, step));
  CalculateAll();
  return true;
}

void PhasePortrait::SetProgress(int position) {
  if (position < 0) position = 0;
  if (position > L::kProgressMax) position = L::kProgressMax;
  if (host_) host_->SetProgress(position);
}

void PhasePortrait::CalculateAll() {
  if (IsSchemeBusy(root_)) return;
  SchemeBusyMark busy(root_);
  computing = true;
  int n = Count();
  int k = 0;
  for (PPPlot* p = plots; p; p = p->next, ++k) {
    // A scheme that fails for one item ends the whole pass; the items after it keep the points
    // they had.
    if (!CalculateItem(*p, k, n) || !computing) break;
    SetProgress((k * L::kProgressMax + L::kProgressMax) / n);
    if (host_) host_->Pump();
    if (!computing) break;
  }
  computing = false;
}

// Returns false only when the scheme refuses the check or reset. A skipped item and a stopped run
// both return true, and the caller recognises a stop by `computing`.
bool PhasePortrait::CalculateItem(PPPlot& plot, int k, int n) {
  blk::Point* xPoint = root_->FindPoint(plot.xName ? plot.xName : u"", nullptr);
  // Leaves before the points are cleared, so an item whose x point is not found keeps its curve.
  if (!xPoint || !(plot.step > 0)) return true;  // a step that never advances t is not run
  blk::Point* yPoint = plot.yName ? root_->FindPoint(plot.yName, nullptr) : nullptr;
  SchemeVariable* variable =
      plot.variableName && root_->variables ? root_->variables->Find(plot.variableName) : nullptr;
  double saved = 0;
  // The swept value has to be in place before the check and the reset, so that both work with it.
  // Each way out from here restores the saved value.
  if (variable) {
    saved = variable->value;
    variable->value = plot.variableValue;
  }
  blk::Block* failed = root_->Check();
  if (!failed) failed = root_->Reset(plot.step);
  if (failed) {
    if (variable) variable->value = saved;
    GetNotifier().ShowBlock(failed);
    return false;
  }
  // Cleared only after a successful reset, so a refused run does not lose the previous curve.
  plot.points.count = 0;
  double prev = 0, t = 0;
  uint64_t i = 0;
  int from = k * L::kProgressMax / n, to = (k * L::kProgressMax + L::kProgressMax) / n;
  // Each point is taken before its tick, so the first is the state after the reset at time 0. An
  // end time of 1 with a step of 0.25 gives five points.
  while (t <= endTime) {
    double x = xPoint->GetValue();
    double y;
    if (yPoint) {
      y = yPoint->GetValue();
    } else {
      // The derivative is the change of x since the previous point divided by the step.
      y = (x - prev) / plot.step;
      prev = x;
    }
    // The points double their room (Add alone grows by 256); a refused doubling leaves that to Add.
    if (static_cast<uint64_t>(plot.points.count) == plot.points.capacity) plot.points.Reserve(2 * plot.points.capacity);
    plot.points.Add({x, y, t});  // a point that finds no memory is dropped
    root_->Tick(plot.step);
    t += plot.step;
    if (++i == L::kStepsPerPump) {
      i = 0;
      // Each item fills its own share of the bar: the second of four covers 250 to 500, and half
      // its time shows 375.
      SetProgress(from + static_cast<int>((to - from) * t / endTime));
      if (host_) host_->Pump();
      // The points computed so far remain, and the variable is still restored below.
      if (!computing) break;
    }
  }
  if (variable) variable->value = saved;
  return true;
}

bool CheckSweepTrajectories(double from, double to, double step) {
  if (!(step > kSmallestSweepStep)) {
    ShowError(kSweepStepTooSmall, u"Ошибка");
    return false;
  }
  // Counted first: a step lost in the value's rounding would never end the sweep.
  int64_t count = 0;
  // Repeats the additions of AddTrajectories, so the count matches what will be built. At 1e17 a
  // step of 1 changes nothing and is refused at once. A range with `from` above `to` counts none
  // and passes.
  for (double v = from; v <= to + step / 10; v += step)
    if (++count > L::kMaxTrajectories || v + step == v) {
      ShowError(u"Слишком большое число траекторий!", u"Ошибка");
      return false;
    }
  return true;
}

bool CheckPhasePortraitSetup(int xIndex, int yIndex, bool sweep, double from, double to) {
  // The y index runs one ahead of the x index, so y 3 and x 2 are the same point. Index 0 of y
  // matches no selected x.
  if (yIndex == xIndex + 1) {
    ShowError(u"Точки должны быть разными!", u"Ошибка");
    return false;
  }
  if (sweep && from > to) {
    ShowError(u"Нижний диапазон значений должен быть меньше, чем верхний!", u"Ошибка");
    return false;
  }
  return true;
}

bool PreparePhasePortrait(Scheme* root) {
  // The check comes first, so the defaults are derived only from a scheme that passed it.
  if (blk::Block* failed = root->Check()) {
    GetNotifier().ShowBlock(failed);
    return false;
  }
  ApplyDefaultStep(root->GetMaxDT());
  ApplyDefaultPeriod();
  return true;
}

void AcceptPhasePortraitSetup(double step, double period) {
  g_calcStep = step;
  g_calcPeriod = period;
}
