// The transient run loop against the bare tick loop it wraps: a 1000-block scheme (chains of
// linear and nonlinear links) with 10 view points, 10^5 steps each, timed in the same run; the
// counter "ratio" is the run loop's time over the bare loop's (goal: at most 1.10).
#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/transient_run.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/nonlinear.h"
#include "model/points.h"
#include "model/scheme.h"

namespace {

constexpr int kChains = 100;  // ten blocks each
constexpr int kPoints = 10;
constexpr int kSteps = 100000;
constexpr double kStep = 0.001;

void Connect(blk::Block* from, blk::Block* to) { to->inputs[0]->connected = from->outputs[0]; }

// Sine -> lag -> limit -> integral -> lag -> dead zone -> gain -> lag -> relay -> lag.
blk::Block* BuildChain(Scheme* scheme) {
  blk::Block* chain[] = {new blk::SinGenerator(scheme), new blk::Aperiodic(scheme), new blk::LimitBlock(scheme),
                         new blk::Integral(scheme),     new blk::Aperiodic(scheme), new blk::DeadZoneBlock(scheme),
                         new blk::Proportional(scheme), new blk::Aperiodic(scheme), new blk::Relay2(scheme),
                         new blk::Aperiodic(scheme)};
  for (int i = 1; i < 10; ++i) Connect(chain[i - 1], chain[i]);
  return chain[9];
}

void BM_RunPeriodAgainstBareTicks(benchmark::State& state) {
  Scheme scheme;
  for (int c = 0; c < kChains; ++c) {
    blk::Block* end = BuildChain(&scheme);
    if (c % (kChains / kPoints) == 0) {
      auto* point = new blk::Point(&scheme);
      char16_t name[] = u"p0";
      name[1] = static_cast<char16_t>(u'0' + c / (kChains / kPoints));
      point->SetName(name);
      Connect(end, point);
    }
  }
  double ratio = 0;
  for (auto _ : state) {
    scheme.Reset(kStep);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) scheme.Tick(kStep);
    double bare = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ArrayOf<blk::Point*> points;
    scheme.CollectPoints(points);
    ArrayOf<HtPlot*> plots;
    for (int64_t i = 0; i < points.count; ++i) plots.Add(MakePlot(points.items[i]));
    scheme.Reset(kStep);
    TransientRun run;
    run.root = &scheme;
    run.step = kStep;
    run.period = kStep * (kSteps - 1);  // about kSteps samples
    start = std::chrono::steady_clock::now();
    RunPeriod(run, plots, nullptr);
    double loop = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ratio = loop / bare;
    FreePlots(plots);
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_RunPeriodAgainstBareTicks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
