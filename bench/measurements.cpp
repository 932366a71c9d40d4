// The schemes and timings of bench/measurements.h.
#include "bench/measurements.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "analysis/optimisation.h"
#include "analysis/transient_run.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/nonlinear.h"
#include "blocks/script.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/trig.h"

namespace {

constexpr int kChains = 10;  // ten blocks each
constexpr int kCriterionSteps = 100000;
constexpr double kStep = 0.001;

void Connect(blk::Block* from, blk::Block* to) { to->inputs[0]->connected = from->outputs[0]; }

// head -> lag -> limit -> integral -> lag -> dead zone -> gain -> lag -> relay -> lag.
blk::Block* BuildChain(Scheme* scheme, blk::Block* head) {
  blk::Block* chain[] = {head,
                         new blk::Aperiodic(scheme),    new blk::LimitBlock(scheme),   new blk::Integral(scheme),
                         new blk::Aperiodic(scheme),    new blk::DeadZoneBlock(scheme), new blk::Proportional(scheme),
                         new blk::Aperiodic(scheme),    new blk::Relay2(scheme),       new blk::Aperiodic(scheme)};
  for (int i = 1; i < 10; ++i) Connect(chain[i - 1], chain[i]);
  return chain[9];
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Resets the scheme and times `steps` ticks.
double TimeTicks(Scheme& scheme, int steps) {
  scheme.Check();
  scheme.Reset(kStep);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) scheme.Tick(kStep);
  return Seconds(start);
}

blk::Block* ScriptLink(Scheme* scheme) {
  auto* block = new blk::IScript(scheme);
  block->SetInputCount(1);
  block->SetOutputCount(1);
  block->inputs[0]->SetName(u"in");
  block->outputs[0]->SetName(u"out");
  block->SetText("while (true) { out = in * 2; sync(); }");
  return block;
}

}  // namespace

TimedPair MeasureCriterionAgainstTransientRun() {
  Scheme scheme;
  auto* source = new blk::IdentityGenerator(&scheme);
  auto* in = new blk::Point(&scheme);
  in->SetName(u"in");
  Connect(source, in);
  auto* out = new blk::Point(&scheme);
  out->SetName(u"out");
  Connect(BuildChain(&scheme, source), out);
  for (int c = 1; c < kChains; ++c) BuildChain(&scheme, new blk::SinGenerator(&scheme));

  g_optInputLevels = 1;
  g_optUseLoad = false;
  OptSearch search(&scheme, nullptr);
  search.Prepare(kStep, kStep * kCriterionSteps);
  search.SetPoints(in, out, nullptr);
  TimedPair timing;
  auto start = std::chrono::steady_clock::now();
  volatile double criterion = search.EvaluateCriterion(false);
  (void)criterion;
  timing.subject = Seconds(start);

  ArrayOf<HtPlot*> plots;
  plots.Add(MakePlot(out));
  TransientRun run;
  run.root = &scheme;
  run.step = kStep;
  run.period = kStep * (kCriterionSteps - 1);  // about kCriterionSteps samples
  start = std::chrono::steady_clock::now();
  scheme.Check();
  scheme.Reset(kStep);
  RunPeriod(run, plots, nullptr);
  timing.reference = Seconds(start);
  FreePlots(plots);
  return timing;
}

TimedPair MeasureScriptBlocksAgainstProportional(int steps) {
  TimedPair timing;
  {
    Scheme scheme;
    blk::Block* last = new blk::IdentityGenerator(&scheme);
    for (int i = 0; i < kScriptChain; ++i) {
      blk::Block* next = ScriptLink(&scheme);
      Connect(last, next);
      last = next;
    }
    timing.subject = TimeTicks(scheme, steps);
  }
  Scheme scheme;
  blk::Block* last = new blk::IdentityGenerator(&scheme);
  for (int i = 0; i < kScriptChain; ++i) {
    blk::Block* next = new blk::Proportional(&scheme);
    Connect(last, next);
    last = next;
  }
  timing.reference = TimeTicks(scheme, steps);
  return timing;
}

namespace {

// Seconds of processor time of this thread: a run of seconds on a shared machine would count the
// waits on the wall clock.
double ThreadSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto seconds = [](FILETIME t) {
    return static_cast<double>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
#else
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

// Seconds per step of `runs` runs of `steps` steps of the scheme, curves made afresh for each.
double SecondsPerRunStep(Scheme& scheme, int steps, int runs) {
  double seconds = 0, samples = 0;
  for (int i = 0; i < runs; ++i) {
    ArrayOf<blk::Point*> points;
    scheme.CollectPoints(points);
    ArrayOf<HtPlot*> plots;
    for (int64_t j = 0; j < points.count; ++j) plots.Add(MakePlot(points.items[j]));
    TransientRun run;
    run.root = &scheme;
    run.step = kStep;
    run.period = kStep * (steps - 1);  // about `steps` samples
    scheme.Check();
    scheme.Reset(kStep);
    const double start = ThreadSeconds();
    RunPeriod(run, plots, nullptr);
    seconds += ThreadSeconds() - start;
    samples += plots.count > 0 ? static_cast<double>(plots.items[0]->count) : 0;
    FreePlots(plots);
  }
  return samples > 0 ? seconds / samples : 0;
}

// Arguments from a fixed sequence (a 64-bit linear congruential generator), so that every build
// times the same ones.
std::vector<double> TrigArguments(bool huge) {
  constexpr int kArguments = 4096;
  std::vector<double> xs(kArguments);
  uint64_t state = 0x2545F4914F6CDD1Dull;
  for (double& x : xs) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) * 0x1p-53;
    x = huge ? std::pow(10.0, 6.0 + 294.0 * u) : 1e4 * u;
  }
  return xs;
}

// Seconds of one pass of f over the arguments.
template <typename Function>
double PassSeconds(const std::vector<double>& xs, Function f, double& sum) {
  const auto start = std::chrono::steady_clock::now();
  for (double x : xs) sum += f(x);
  return Seconds(start);
}

}  // namespace

TimedPair MeasureLongRunAgainstShortRun(int longSteps, int shortSteps) {
  Scheme scheme;
  auto* source = new blk::SinGenerator(&scheme);
  auto* lag = new blk::Aperiodic(&scheme);
  Connect(source, lag);
  const char16_t* names[] = {u"y", u"u"};
  blk::Block* sampled[] = {lag, source};
  for (int i = 0; i < 2; ++i) {
    auto* point = new blk::Point(&scheme);
    point->SetName(names[i]);
    Connect(sampled[i], point);
  }
  TimedPair timing;
  // As many short runs as make one long one: the same time on the clock (whose ticks are 15.6 ms
  // apart on Windows).
  timing.reference = SecondsPerRunStep(scheme, shortSteps, longSteps / shortSteps);
  timing.subject = SecondsPerRunStep(scheme, longSteps, 1);
  return timing;
}

TimedPair MeasureTrigAgainstLibrary(bool huge) {
  const std::vector<double> xs = TrigArguments(huge);
  // Many short passes, the four functions in turn, each function's best pass counted: passes that
  // a loaded machine interrupts do not count, and both sides meet the same conditions. The sine
  // and the cosine have loops of their own: a loop of both would let the compiler fuse the
  // library's two into one sincos.
  constexpr int kPasses = 400;
  double best[4] = {1e300, 1e300, 1e300, 1e300}, sum = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    best[0] = std::min(best[0], PassSeconds(xs, [](double x) { return trig::Sin(x); }, sum));
    best[1] = std::min(best[1], PassSeconds(xs, [](double x) { return std::sin(x); }, sum));
    best[2] = std::min(best[2], PassSeconds(xs, [](double x) { return trig::Cos(x); }, sum));
    best[3] = std::min(best[3], PassSeconds(xs, [](double x) { return std::cos(x); }, sum));
  }
  volatile double sink = sum;
  (void)sink;
  const double calls = 2.0 * static_cast<double>(xs.size());
  return {(best[0] + best[2]) / calls, (best[1] + best[3]) / calls};
}
