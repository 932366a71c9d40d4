// One criterion evaluation of the optimisation against the transient run of the same length: a
// 100-block scheme (ten chains of linear and nonlinear links), one input level, 10^5 steps; the
// counter "ratio" is the evaluation's time over Check + Reset + RunPeriod (goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/optimisation.h"
#include "analysis/transient_run.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/nonlinear.h"
#include "model/points.h"
#include "model/scheme.h"

namespace {

constexpr int kChains = 10;  // ten blocks each
constexpr uint64_t kSteps = 100000;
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

void BM_CriterionAgainstTransientRun(benchmark::State& state) {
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
  search.Prepare(kStep, kStep * kSteps);
  search.SetPoints(in, out, nullptr);
  double ratio = 0, evaluations = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(search.EvaluateCriterion(false));
    double evaluation = Seconds(start);

    ArrayOf<HtPlot*> plots;
    plots.Add(MakePlot(out));
    TransientRun run;
    run.root = &scheme;
    run.step = kStep;
    run.period = kStep * (kSteps - 1);  // about kSteps samples
    start = std::chrono::steady_clock::now();
    scheme.Check();
    scheme.Reset(kStep);
    RunPeriod(run, plots, nullptr);
    double transient = Seconds(start);
    FreePlots(plots);
    ratio = evaluation / transient;
    evaluations = 1 / evaluation;
  }
  state.counters["ratio"] = ratio;
  state.counters["evaluations_per_s"] = evaluations;
}
BENCHMARK(BM_CriterionAgainstTransientRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
