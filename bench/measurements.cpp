// The schemes and timings of bench/measurements.h.
#include "bench/measurements.h"

#include <chrono>

#include "analysis/optimisation.h"
#include "analysis/transient_run.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/nonlinear.h"
#include "blocks/script.h"
#include "model/points.h"
#include "model/scheme.h"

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
