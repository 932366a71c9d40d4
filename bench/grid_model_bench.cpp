// The grid's per-event work on 1 000 and 100 000 rows: hit test, scrolling a cell into view, a
// selection change's repaint set and one screen's paint range. Each is a binary search or bounded
// by the screen, so the larger grid should cost about the same: GridScaling prints the ratios
// (time on 100 000 rows / time on 1 000; goal below 2).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <string>

#include "platform/grid_model.h"

namespace {

constexpr int kColumns = 8;
constexpr int kClientWidth = 640, kClientHeight = 480;

grid::GridModel MakeGrid(int rows) {
  grid::GridModel g;
  g.Resize(kColumns, rows);
  g.scrollY = g.MaxScrollY(kClientHeight) / 2;
  return g;
}

// One of each operation around row r; returns something to keep the optimiser honest.
int64_t Operations(grid::GridModel& g, int r, int which) {
  grid::Cell cell = {0, 0};
  int32_t x = 0, y = 0;
  int64_t sum = 0;
  switch (which) {
    case 0:
      g.HitTest(r % kClientWidth, r % kClientHeight, &cell);
      sum = cell.row;
      break;
    case 1:
      g.EnsureVisibleScroll(r % kColumns, r, kClientWidth, kClientHeight, &x, &y);
      sum = y;
      break;
    case 2: {
      const grid::CellRange before = {0, r, 1, r + 1}, after = grid::GridModel::SpanSelection({0, r}, {2, r + 3});
      sum = static_cast<int64_t>(g.InvalidationSet(before, after, {2, r + 3}, {0, r}, kClientWidth, kClientHeight).size());
      break;
    }
    default: {
      const grid::VisibleRange v = g.VisibleCells(kClientWidth, kClientHeight);
      for (int row = v.firstRow; row <= v.lastRow; ++row) {
        for (int c = v.firstColumn; c <= v.lastColumn; ++c) sum += g.MeetsClient(c, row, kClientWidth, kClientHeight);
      }
      break;
    }
  }
  return sum;
}

const char* const kNames[] = {"hit_test", "ensure_visible", "select_cell", "paint_range"};

void BM_GridOperation(benchmark::State& state) {
  grid::GridModel g = MakeGrid(static_cast<int>(state.range(1)));
  const int rows = g.rowCount;
  int r = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Operations(g, r, static_cast<int>(state.range(0))));
    r = r * 7 % (rows - 4) + 1;
  }
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_GridOperation)->ArgsProduct({{0, 1, 2, 3}, {1000, 100000}});

// CPU time of the process: the machine may be busy with other work while this runs.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double SecondsFor(int rows, int which, int repeats) {
  grid::GridModel g = MakeGrid(rows);
  int64_t sink = 0;
  int r = 1;
  const double start = CpuSeconds();
  for (int i = 0; i < repeats; ++i) {
    sink += Operations(g, r, which);
    r = r * 7 % (rows - 4) + 1;
  }
  benchmark::DoNotOptimize(sink);
  return CpuSeconds() - start;
}

// The best of a few alternating rounds for each size, so that one disturbed round does not count.
void BM_GridScaling(benchmark::State& state) {
  constexpr int kRepeats = 20000;
  constexpr int kRounds = 5;
  for (auto _ : state) {
    for (int which = 0; which < 4; ++which) {
      double small = 1e9, large = 1e9;
      for (int round = 0; round < kRounds; ++round) {
        small = std::min(small, SecondsFor(1000, which, kRepeats));
        large = std::min(large, SecondsFor(100000, which, kRepeats));
      }
      state.counters[std::string("ratio_") + kNames[which]] = large / small;
    }
  }
}
BENCHMARK(BM_GridScaling)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
