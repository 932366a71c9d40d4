// The editor's undo snapshots of schemes of 1 000 and 10 000 blocks: taking a snapshot and
// restoring it cost about the same per block at both sizes when both are linear; the ratio of
// the two per-block times is printed (near 1). A change the editor records only where it differs
// (a block dialog's, a drag's, values set from another window) at 100 000 blocks: the record kept
// as it begins and compared with the scheme at its end, against the one snapshot the editor took
// for it before it compared (the ratio printed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/undo_history.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"

namespace {

// A chain of junctions, each reading the one before, placed apart.
void BuildChain(Scheme& scheme, int blocks) {
  blk::Block* previous = nullptr;
  for (int i = 0; i < blocks; ++i) {
    auto* b = new blk::LinkPoint(&scheme);
    b->SetRect((i % 1000) * 40, (i / 1000) * 40, b->width, b->height);
    b->id = i + 1;
    if (previous) b->inputs[0]->connected = previous->outputs[0];
    previous = b;
  }
}

// Seconds of one snapshot and one undo (restore) of a scheme of `blocks`.
double SnapshotAndUndoSeconds(Scheme& scheme) {
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<CMemoryStream> snapshot(TakeSchemeSnapshot(&scheme));
  if (!snapshot || !RestoreSchemeSnapshot(&scheme, snapshot.get())) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SnapshotAndUndo(benchmark::State& state) {
  BuildBlockPalette();
  const int blocks = static_cast<int>(state.range(0));
  Scheme scheme;
  BuildChain(scheme, blocks);
  for (auto _ : state)
    if (SnapshotAndUndoSeconds(scheme) < 0) state.SkipWithError("snapshot failed");
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(blocks) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnapshotAndUndo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Per-block time at 10 000 blocks over the per-block time at 1 000 (best of several runs).
void BM_SnapshotGrowthRatio(benchmark::State& state) {
  BuildBlockPalette();
  double best[2] = {1e9, 1e9};
  const int sizes[2] = {1000, 10000};
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      Scheme scheme;
      BuildChain(scheme, sizes[k]);
      for (int run = 0; run < 5; ++run) {
        double seconds = SnapshotAndUndoSeconds(scheme) / sizes[k];
        if (seconds >= 0 && seconds < best[k]) best[k] = seconds;
      }
    }
  }
  const double ratio = best[1] / best[0];
  state.counters["ratio_10000_to_1000"] = ratio;
  std::printf("undo snapshot per-block time, 10000 vs 1000 blocks: ratio %.2f\n", ratio);
}
BENCHMARK(BM_SnapshotGrowthRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kLargeScheme = 100000;
constexpr int kBestOfRuns = 5;

// A scheme compared with its own snapshot (every byte written and compared, none differing).
void BM_SchemeMatchesSnapshot(benchmark::State& state) {
  BuildBlockPalette();
  const int blocks = static_cast<int>(state.range(0));
  Scheme scheme;
  BuildChain(scheme, blocks);
  std::unique_ptr<CMemoryStream> snapshot(TakeSchemeSnapshot(&scheme));
  for (auto _ : state)
    if (!SchemeMatchesSnapshot(&scheme, snapshot.get())) state.SkipWithError("the scheme differs from itself");
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(blocks) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchemeMatchesSnapshot)->Arg(10000)->Arg(kLargeScheme)->Unit(benchmark::kMillisecond);

// What one change costs the editor at 100 000 blocks, best of several runs: now the record kept as
// it begins and the comparison at its end (UndoHistory's own), before the snapshot alone.
void BM_DialogChangeRecordRatio(benchmark::State& state) {
  BuildBlockPalette();
  Scheme scheme;
  BuildChain(scheme, kLargeScheme);
  const auto seconds = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double snapshotAlone = 1e9, recorded = 1e9;
  for (auto _ : state) {
    for (int run = 0; run < kBestOfRuns; ++run) {
      snapshotAlone = std::min(snapshotAlone, seconds([&] { delete TakeSchemeSnapshot(&scheme); }));
      recorded = std::min(recorded, seconds([&] {
                            UndoHistory history;
                            if (!history.BeginChange(&scheme)) std::abort();
                            scheme.firstBlock->x += 1;  // the change
                            if (!history.EndChange(&scheme)) std::abort();
                          }));
    }
  }
  const double ratio = recorded / snapshotAlone;
  state.counters["ratio"] = ratio;
  std::printf("a change at %d blocks: %.1f ms recorded, %.1f ms the snapshot alone, ratio %.2f\n",
              kLargeScheme, recorded * 1e3, snapshotAlone * 1e3, ratio);
}
BENCHMARK(BM_DialogChangeRecordRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
