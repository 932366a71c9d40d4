// The phase portrait's read-out on a trajectory of 10^6 points: one hit test against one pass that
// only maps the points to pixels (the least any hit test must do); the ratio is printed (goal <= 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "analysis/phase_portrait_view.h"

namespace {

constexpr int kPoints = 1000000;

// A spiral filling the view, so that many segments lie near the mouse.
void FillSpiral(PPPlot& plot) {
  for (int i = 0; i < kPoints; ++i) {
    double t = i * 1e-4, r = std::exp(-0.02 * t);
    plot.points.Add({r * std::cos(t), -r * std::sin(t), t});
  }
}

template <typename Fn>
double BestSeconds(Fn fn) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_PhasePortraitHitTestRatio(benchmark::State& state) {
  PPPlot plot;
  FillSpiral(plot);
  PhasePortraitView view;
  view.width = view.height = 800;
  view.AutoScale(&plot);
  double ratio = 0;
  for (auto _ : state) {
    double map = BestSeconds([&] {
      long sum = 0;
      for (int64_t i = 0; i < plot.points.count; ++i) {
        int c, r;
        if (view.PointPixel(plot.points.items[i], &c, &r)) sum += c + r;
      }
      benchmark::DoNotOptimize(sum);
    });
    double hit = BestSeconds([&] {
      PPHit out;
      benchmark::DoNotOptimize(view.HitTest(&plot, 400, 400, &out));
      benchmark::DoNotOptimize(out.t);
    });
    ratio = hit / map;
  }
  state.counters["ratio_hit_to_map"] = ratio;
  std::printf("phase portrait hit test over %d points against one mapping pass: ratio %.2f\n", kPoints, ratio);
}
BENCHMARK(BM_PhasePortraitHitTestRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
