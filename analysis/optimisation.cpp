// Parametric optimisation without windows: runs with forced levels, figures, criterion, searches.
#include "analysis/optimisation.h"

#include <cmath>
#include <cstdlib>
#include <memory>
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
#include "model/variables.h"

namespace L = analysis_limits;

// Searches for the scheme variable values that give the lowest criterion. Prepare checks the step
// and allocates the sample buffer, SetPoints picks the points, and Run then hands control to one
// or two search methods. These write trial values straight into the scheme's variables and call
// Evaluate, which by default simulates every pair of input and load level, turns the samples into
// four figures and weighs the maxima into one number. The settings below are shared by the whole
// process and read while a search runs. A stop is noticed through stopRequested after an
// evaluation, and Run then puts the start values back.
char16_t* g_optInputPoint = nullptr;
char16_t* g_optOutputPoint = nullptr;
char16_t* g_optLoadPoint = nullptr;
bool g_optUseLoad = false;
int g_optOutputKind = 0;
double g_optInputMin = 0.1, g_optInputMax = 1.0;
int g_optInputLevels = 5;
double g_optLoadMin = 0.0, g_optLoadMax = 0.5;
int g_optLoadLevels = 5;
int g_optMethod = 0;
int g_optGridPoints = 10;
int g_optIterations = 100;
int g_optQualityMode = 0;
int g_optWeightError = 20, g_optWeightTime = 70, g_optWeightOvershoot = 70, g_optWeightVibration = 70;
double g_optMaxError = 0.01;
double g_optTimeFrom = 0.1, g_optTimeTo = 3.0;
double g_optMaxOvershoot = 1.0;
double g_optMaxVibration = 0.2;
int g_optSortColumn = -1, g_optSortDirection = 1;

const char16_t* const kOptMethodNames[5] = {
    u"Комбинированный (случайный + градиентный", u"Покоординатный спуск", u"Градиентный спуск",
    u"Случайный поиск", u"Полный перебор",
};

namespace {

// The least magnitude a nonzero reference may have before ComputeRunFigures divides by it.
constexpr double kTinyReference = 1e-12;

// The level i of `levels` equally spaced ones from `low` to `high` (the only level is `low`).
double Level(double low, double high, int i, int levels) {
  // The divisor is at least 1, so a single level gives `low` instead of a division by zero. From
  // 0.1 to 1.0 with 5 levels the result is 0.1, 0.325, 0.55, 0.775 and 1.0.
  int d = levels - 1 > 1 ? levels - 1 : 1;
  return low + (high - low) * i / d;
}

// Points the output feeding `point` at its own forced level until the next reset; the output, or
// null when the point is not fed.
blk::Output* Force(blk::Point* point, double level) {
  // The level goes to the output that feeds the point, so everything reading that output through
  // valuePointer sees it. The output's own address is stored, which ReleaseForcing later uses to
  // recognise the forcing.
  blk::Output* feed = point->inputs[0]->connected;
  if (!feed) return nullptr;
  feed->forcedValue = level;
  feed->valuePointer = &feed->forcedValue;
  return feed;
}

bool AllFinite(const OptRunResult& r) {
  return std::isfinite(r.error) && std::isfinite(r.settlingTime) && std::isfinite(r.overshoot) &&
         std::isfinite(r.vibration);
}

// A NaN compares false and would be skipped silently, which is why EvaluateCriterion tests
// AllFinite before it raises its maxima.
void Raise(double& maximum, double v) {
  if (v > maximum) maximum = v;
}

}  // namespace

// Splits the samples at index n: the tail gives the steady value m and the vibration, the part
// before it the overshoot, and the whole run the settling time. No samples give four zeros.
OptRunResult ComputeRunFigures(const double* s, uint64_t steps, int outputKind, double input, double step) {
  OptRunResult out;
  if (steps == 0) return out;
  uint64_t n = steps * L::kOptSteadyFromPercent / 100;
  double sum = 0;
  for (uint64_t i = n; i < steps; ++i) sum += s[i];
  double m = sum / static_cast<double>(steps - n);

  // r is the reference for the percentages: the steady value for kind 0, otherwise the first
  // nonzero sample, which stands for the initial error.
  double r = m;
  if (outputKind == 0) {
    out.error = std::fabs(m - input);
  } else {
    out.error = std::fabs(m);
    for (uint64_t i = 0; i < steps; ++i)
      if (s[i] != 0) {
        r = s[i];
        break;
      }
  }
  // The sign is kept because the overshoot depends on it. An exact zero stays zero, so the
  // vibration becomes infinite or NaN and EvaluateCriterion rejects the set.
  if (std::fabs(r) < kTinyReference && r != 0) r = r < 0 ? -kTinyReference : kTinyReference;

  double v = 0;
  for (uint64_t i = n; i < steps; ++i) Raise(v, std::fabs(s[i] - m));
  out.vibration = 100 * v / std::fabs(r);

  // The band keeps its width for a negative steady value; no sample outside it settles at 0.
  double band = std::fabs(m) / 100 > v ? std::fabs(m) / 100 : v;
  uint64_t k = 0;
  // Walks back from the end to the last sample outside the band; testing before the decrement
  // keeps the unsigned index from wrapping. With a step of 0.01 and the last outlier at index 250
  // the settling time is 2.5 s.
  for (uint64_t i = steps; i-- > 0;)
    if (std::fabs(s[i] - m) > band) {
      k = i;
      break;
    }
  out.settlingTime = static_cast<double>(k) * step;

  // An error signal overshoots by crossing to the other side of its start, so the sign is turned.
  // For kind 0, m = 2 and a peak of 2.5 give 25 %; for kind 1, a start of 1, m = 0 and a swing to
  // -0.2 give 20 %.
  double r2 = outputKind == 1 ? -r : r;
  double worst = 0;
  for (uint64_t i = 0; i < n; ++i) Raise(worst, (s[i] - m) / r2);
  out.overshoot = 100 * worst;
  return out;
}

OptSearch::OptSearch(Scheme* root, OptSearchHost* host) : root_(root), host_(host) {}

OptSearch::~OptSearch() {
  ClearCandidates();
  std::free(samples_);
}

// The globals are written before the checks, so they hold the new values even after a refusal. The
// old buffer, `steps` and `step` survive a refused step or period, since they are replaced only
// once all checks have passed.
OptPrepareResult OptSearch::Prepare(double newStep, double period) {
  g_calcStep = newStep;
  g_calcPeriod = period;
  // Written as a negated comparison so that NaN is refused too.
  if (!(newStep > 0) || !std::isfinite(newStep)) {
    ShowError(kOptStepNotPositive, u"Ошибка");
    return OptPrepareResult::kBadStep;
  }
  if (newStep > period / L::kOptLeastStepsPerPeriod) {
    ShowError(u"Такт расчета должен быть на два порядка меньше, чем период расчета!", u"Ошибка");
    return OptPrepareResult::kBadStep;
  }
  double count = period / newStep;  // compared before the conversion, which could overflow
  // An infinite or NaN period slips through the ratio check above and is caught here, because the
  // negated comparison is true for both.
  if (!(count <= L::kOptMaxSteps)) {
    ShowError(u"Слишком большой период расчета для такого мелкого шага расчета. Переходный процесс займет "
              u"много времени на построение и займет много памяти компьютера!",
              u"Ошибка");
    return OptPrepareResult::kTooManySteps;
  }
  std::free(samples_);
  // The fraction is dropped: a period of 10 with a step of 0.03 gives 333 steps.
  steps = static_cast<uint64_t>(count);
  step = newStep;
  samples_ = static_cast<double*>(std::malloc(static_cast<size_t>(steps ? steps : 1) * sizeof(double)));
  if (!samples_) {
    steps = 0;
    ShowError(u"Не удалось разместить память под хранение переходного процесса!", u"Ошибка");
    return OptPrepareResult::kOutOfMemory;
  }
  return OptPrepareResult::kReady;
}

void OptSearch::ReleaseSamples() {
  std::free(samples_);
  samples_ = nullptr;
  steps = 0;
}

// g_optUseLoad is read here, not during the runs, so changing it later has no effect until the
// points are set again.
void OptSearch::SetPoints(blk::Point* input, blk::Point* output, blk::Point* load) {
  inputPoint_ = input;
  outputPoint_ = output;
  loadPoint_ = g_optUseLoad ? load : nullptr;
}

bool OptSearch::Simulate(double input, double load, OptRunResult& out) {
  if (!samples_ || !inputPoint_ || !outputPoint_) return false;
  try {
    // The reset must come before the forcing, because it ends forced levels; each run therefore
    // forces its outputs anew.
    if (root_->Reset(step)) return false;
    forcedInput_ = Force(inputPoint_, input);
    if (loadPoint_) forcedLoad_ = Force(loadPoint_, load);
    const blk::Input* sampled = outputPoint_->inputs[0];
    for (uint64_t i = 0; i < steps; ++i) {
      root_->Tick(step);
      // Sampled after the tick, so samples_[0] is the value after the first step and not the reset
      // state.
      samples_[i] = sampled->GetValue();
    }
  } catch (...) {
    return false;
  }
  out = ComputeRunFigures(samples_, steps, g_optOutputKind, input, step);
  return true;
}

// Takes the worst of each figure over all levels, so a set of values is judged by its least
// favourable run. With 5 input and 5 load levels one evaluation costs 25 runs; without a load
// point there is one pass over the input levels.
double OptSearch::EvaluateCriterion(bool display) {
  if (root_->Check()) return kOptFailedCriterion;
  int loadLevels = loadPoint_ ? g_optLoadLevels : 1;
  OptRunResult maxima, last;
  bool failed = false;
  for (int j = 0; j < loadLevels && !failed; ++j) {
    double load = loadPoint_ ? Level(g_optLoadMin, g_optLoadMax, j, g_optLoadLevels) : 0.0;
    for (int i = 0; i < g_optInputLevels; ++i) {
      OptRunResult r;
      // A run that fails, or whose figures are no numbers, makes the whole set unusable.
      if (!Simulate(Level(g_optInputMin, g_optInputMax, i, g_optInputLevels), load, r) || !AllFinite(r)) {
        failed = true;
        break;
      }
      Raise(maxima.error, r.error);
      Raise(maxima.settlingTime, r.settlingTime);
      Raise(maxima.overshoot, r.overshoot);
      Raise(maxima.vibration, r.vibration);
      last = r;
    }
  }
  double criterion = kOptFailedCriterion;
  if (!failed) {
    // The error is made relative to the largest input magnitude, or left absolute when both limits
    // are 0.
    double d = std::fabs(g_optInputMin) > std::fabs(g_optInputMax) ? std::fabs(g_optInputMin) : std::fabs(g_optInputMax);
    if (d == 0) d = 1;
    // With weight 20, an error of 0.05 and d = 1 the first term is 20 * 100 * 0.05 = 100. A
    // settling time of 0.5 s at weight 70 adds 35.
    criterion = static_cast<double>(g_optWeightError) * 100 * maxima.error / d +
                static_cast<double>(g_optWeightTime) * maxima.settlingTime +
                static_cast<double>(g_optWeightOvershoot) * maxima.overshoot +
                static_cast<double>(g_optWeightVibration) * maxima.vibration;
    if (!std::isfinite(criterion)) criterion = kOptFailedCriterion;
  }
  if (display && !failed) {
    if (host_) host_->ShowFigures({maxima.error, maxima.settlingTime, last.overshoot, last.vibration, criterion});
    // Candidates are judged by the maxima of all runs, while the labels show the last run's
    // overshoot and vibration. The limits themselves are allowed values.
    if (g_optQualityMode == 1 && maxima.error <= g_optMaxError && g_optTimeFrom <= maxima.settlingTime &&
        maxima.settlingTime <= g_optTimeTo && maxima.overshoot <= g_optMaxOvershoot &&
        maxima.vibration <= g_optMaxVibration)
      RecordCandidate(maxima);
  }
  if (host_) host_->Pump();
  return criterion;
}

// With 2 parameters the array holds their values at 0 and 1 and the figures at 2 to 5. The list
// owns the item once Add succeeds; when memory runs out the candidate is dropped without a
// message.
void OptSearch::RecordCandidate(const OptRunResult& maxima) {
  int count = static_cast<int>(parameters.count);
  MulticriteryItem* item = new (std::nothrow) MulticriteryItem;
  if (!item) return;
  item->values = new (std::nothrow) double[count + 4];
  item->count = count;
  if (!item->values) {
    delete item;
    return;
  }
  for (int i = 0; i < count; ++i) item->values[i] = Value(i);
  item->values[count] = maxima.error;
  item->values[count + 1] = maxima.settlingTime;
  item->values[count + 2] = maxima.overshoot;
  item->values[count + 3] = maxima.vibration;
  if (candidates.Add(item) < 0) {
    delete[] item->values;
    delete item;
  }
}

// The items do not free their values themselves, so the array goes first and the item after it.
void OptSearch::ClearCandidates() {
  for (int64_t i = 0; i < candidates.count; ++i) {
    delete[] candidates.items[i]->values;
    delete candidates.items[i];
  }
  candidates.count = 0;
}

void OptSearch::ReleaseForcing() {
  // Only a pointer still aimed at the output's own forced level is cleared; one that has been
  // redirected since is left alone. This also copes with both members naming the same output.
  for (blk::Output* out : {forcedInput_, forcedLoad_})
    if (out && out->valuePointer == &out->forcedValue) out->valuePointer = nullptr;
  forcedInput_ = forcedLoad_ = nullptr;
}

double OptSearch::Evaluate(bool display) { return objective ? objective(display) : EvaluateCriterion(display); }
double OptSearch::Value(int64_t i) const { return parameters.items[i]->variable->value; }
// There is no separate trial copy: this changes the scheme's variable, so a search must write its
// best values back before it ends.
void OptSearch::SetValue(int64_t i, double v) { parameters.items[i]->variable->value = v; }

void OptSearch::SetProgress(int position) {
  if (position < 0) position = 0;
  if (position > L::kProgressMax) position = L::kProgressMax;
  if (position == progress) return;
  progress = position;
  if (host_) host_->SetProgress(position);
}

// The busy mark is held until return, so a nested call made while messages are pumped does
// nothing. If the start values cannot be saved, no search runs.
void OptSearch::Run(int method) {
  if (IsSchemeBusy(root_)) return;
  SchemeBusyMark busy(root_);
  ClearCandidates();
  stopRequested = false;
  // A position that cannot occur, so that the following SetProgress(0) reaches the host.
  progress = -1;
  SetProgress(0);
  if (host_) host_->Pump();
  int64_t count = parameters.count;
  std::unique_ptr<double[]> saved(new (std::nothrow) double[count > 0 ? count : 1]);
  if (!stopRequested && saved) {
    for (int64_t i = 0; i < count; ++i) saved[i] = Value(i);
    switch (method) {
      case kOptCombined:
        // The random half leaves its best set in the variables, and the descent starts from there
        // with the bar at the middle.
        RandomSearch(L::kProgressMax / 2);
        if (!stopRequested) GradientDescent(L::kProgressMax / 2);
        break;
      case kOptCoordinate: CoordinateDescent(); break;
      case kOptGradient: GradientDescent(0); break;
      case kOptRandom: RandomSearch(L::kProgressMax); break;
      case kOptFull: FullSearch(); break;
      default: break;
    }
    if (stopRequested)
      for (int64_t i = 0; i < count; ++i) SetValue(i, saved[i]);
  }
  ReleaseForcing();
}

// Tries n points along one parameter at a time and keeps the best before going on to the next.
// While scale is 1 the whole range is scanned, afterwards only a window around the current value.
void OptSearch::CoordinateDescent() {
  int n = g_optGridPoints, iterations = g_optIterations;
  double d = n - 1 > 1 ? n - 1 : 1;
  double best = kOptFailedCriterion, scale = 1.0;
  for (int k = 0; k < iterations; ++k) {
    SetProgress(static_cast<int>(static_cast<int64_t>(k) * L::kProgressMax / iterations));
    bool changed = false;
    for (int64_t i = 0; i < parameters.count; ++i) {
      const OptVarRange& p = *parameters.items[i];
      double c = Value(i), lo = p.minimum, hi = p.maximum;
      if (scale != 1.0) {
        // Half the window's width. For a range of 0 to 10, scale 0.1 and a value of 4 the points
        // span 3.5 to 4.5; the window is cut off at the range's limits.
        double w = (p.maximum - p.minimum) * scale * 0.5;
        lo = c - w > p.minimum ? c - w : p.minimum;
        hi = c + w < p.maximum ? c + w : p.maximum;
      }
      double bestValue = c;
      for (int j = 0; j < n; ++j) {
        SetValue(i, lo + j * (hi - lo) / d);
        double f = Evaluate(true);
        if (stopRequested) return;
        // Strictly less: equal results do not count as progress, and a failed set at 1e20 can
        // never replace the starting best.
        if (f < best) {
          best = f;
          bestValue = Value(i);
        }
      }
      SetValue(i, bestValue);
      if (bestValue != c) changed = true;
    }
    // A pass that moved nothing has exhausted this grid, so the window shrinks by the number of
    // points.
    if (!changed) {
      scale /= n;
      if (scale < 1e-4) break;
    }
  }
  SetProgress(L::kProgressMax);
}

// Estimates the slope of each parameter by a difference over 1 % of its range, then moves all of
// them together against it.
void OptSearch::GradientDescent(int progressStart) {
  int64_t count = parameters.count;
  int iterations = g_optIterations;
  std::unique_ptr<double[]> g(new (std::nothrow) double[count > 0 ? count : 1]);
  if (!g) return;
  double rate = 0.1;
  double f0 = Evaluate(true);
  if (stopRequested) return;
  for (int k = 0; k < iterations; ++k) {
    SetProgress(progressStart + static_cast<int>(static_cast<int64_t>(k) * (L::kProgressMax - progressStart) / iterations));
    for (int64_t i = 0; i < count; ++i) {
      const OptVarRange& p = *parameters.items[i];
      double c = Value(i), h = 0.01;
      double probe = c + (p.maximum - p.minimum) * 0.01;
      // At the upper limit the probe goes down instead, and the negative h keeps the slope's sign.
      // For 0 to 10 and a value of 9.95 the probe is 9.85.
      if (probe > p.maximum) {
        probe = c - (p.maximum - p.minimum) * 0.01;
        h = -0.01;
      }
      SetValue(i, probe);
      double f = Evaluate(false);
      if (stopRequested) return;
      g[i] = (f - f0) / h;
      SetValue(i, c);
    }
    double norm = 0;
    for (int64_t i = 0; i < count; ++i) norm += g[i] * g[i];
    norm = std::sqrt(norm);
    // A flat criterion gives no direction, and the move below divides by the norm.
    if (norm < 1e-20) return;
    for (int64_t i = 0; i < count; ++i) {
      const OptVarRange& p = *parameters.items[i];
      // Dividing by the norm makes the move's length depend on the rate alone. Slopes 3 and 4 at
      // rate 0.1 move the parameters by 6 % and 8 % of their ranges.
      double v = Value(i) - (p.maximum - p.minimum) * (rate * g[i]) / norm;
      if (v < p.minimum) v = p.minimum;
      if (v > p.maximum) v = p.maximum;
      SetValue(i, v);
    }
    double f1 = Evaluate(true);
    if (stopRequested) break;
    // The move was too long, so the rate halves; starting at 0.1, the tenth halving falls below
    // 1e-4 and ends the search.
    if (f1 > f0) {
      rate *= 0.5;
      if (rate < 1e-4) break;
    }
    // The next differences start from the point now held, so f0 has to be its criterion, better or
    // worse.
    f0 = f1;
  }
  SetProgress(L::kProgressMax);
}

void OptSearch::RandomSearch(int progressSpan) {
  int64_t count = parameters.count;
  int iterations = g_optIterations;
  std::unique_ptr<double[]> best(new (std::nothrow) double[count > 0 ? count : 1]);
  if (!best) return;
  for (int64_t i = 0; i < count; ++i) best[i] = Value(i);
  // The start set competes too, so the search cannot end on a set that scored worse.
  double fbest = Evaluate(false);
  if (stopRequested) return;
  for (int k = 0; k < iterations; ++k) {
    SetProgress(static_cast<int>(static_cast<int64_t>(k) * progressSpan / iterations));
    for (int64_t i = 0; i < count; ++i) {
      const OptVarRange& p = *parameters.items[i];
      SetValue(i, p.minimum + (p.maximum - p.minimum) * Rand() / static_cast<double>(kRandMax));
    }
    double f = Evaluate(true);
    if (stopRequested) break;
    if (f < fbest) {
      fbest = f;
      for (int64_t i = 0; i < count; ++i) best[i] = Value(i);
    }
  }
  // The last set drawn is rarely the best one. After a stop Run overwrites these values again.
  for (int64_t i = 0; i < count; ++i) SetValue(i, best[i]);
  SetProgress(progressSpan);
}

void OptSearch::FullSearch() {
  int64_t count = parameters.count;
  int n = g_optGridPoints;
  uint64_t total = 1;
  for (int64_t i = 0; i < count; ++i) {
    if (n < 1) {
      total = 0;
      break;
    }
    // Dividing before multiplying keeps the product from overflowing. The limit applies to the
    // points to the power of the parameters: 10 points and 3 parameters make 1000 sets.
    if (total > L::kOptMaxGridPoints / static_cast<uint64_t>(n)) {
      ShowError(u"Слишком большое число точек перебора!", u"Ошибка");
      return;
    }
    total *= static_cast<uint64_t>(n);
  }
  std::unique_ptr<int[]> idx(new (std::nothrow) int[count > 0 ? count : 1]());
  std::unique_ptr<double[]> best(new (std::nothrow) double[count > 0 ? count : 1]);
  if (!idx || !best) return;
  for (int64_t i = 0; i < count; ++i) best[i] = Value(i);
  double fbest = Evaluate(true);
  if (stopRequested) return;
  double d = n - 1 > 0 ? n - 1 : 1;
  for (uint64_t j = 0; j < total; ++j) {
    SetProgress(static_cast<int>(j * L::kProgressMax / total));
    for (int64_t i = 0; i < count; ++i) {
      const OptVarRange& p = *parameters.items[i];
      SetValue(i, p.minimum + idx[i] * (p.maximum - p.minimum) / d);
    }
    double f = Evaluate(true);
    if (stopRequested) break;
    if (f < fbest) {
      fbest = f;
      for (int64_t i = 0; i < count; ++i) best[i] = Value(i);
    }
    // Counts like an odometer with the first parameter fastest: a digit reaching n returns to 0
    // and carries on. With n = 3 and two parameters the order is 0,0 then 1,0 then 2,0 then 0,1.
    for (int64_t i = 0; i < count && ++idx[i] == n; ++i) idx[i] = 0;
  }
  for (int64_t i = 0; i < count; ++i) SetValue(i, best[i]);
  SetProgress(L::kProgressMax);
}
