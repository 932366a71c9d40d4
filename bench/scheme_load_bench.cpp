// Loading schemes of 1 000, 10 000 and 100 000 blocks: the time per block (ns_per_block) stays
// about the same at each tenfold step when the load is linear (no quadratic lookups); and the
// library's load of a file against its load of the same bytes from memory.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/thread_clock.h"
#include "lib/loader.h"
#include "model/block.h"
#include "model/format.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/variables.h"

namespace {

// A chain of junctions, each reading the one before it, with a view point at every tenth and
// a variable every hundredth block; blocks placed apart so no overlap moves them.
std::string ChainScheme(int blocks) {
  Scheme scheme;
  blk::Block* previous = nullptr;
  for (int i = 0; i < blocks; ++i) {
    if (i % 100 == 0) scheme.variables->Append(FormatString(u"v%d", i).c_str(), i);
    blk::Block* b = (i % 10 == 9) ? static_cast<blk::Block*>(new blk::Point(&scheme))
                                  : static_cast<blk::Block*>(new blk::LinkPoint(&scheme));
    b->SetRect((i % 1000) * 40, (i / 1000) * 40, b->width, b->height);
    b->id = i + 1;
    if (previous && previous->OutputCount() > 0) b->inputs[0]->connected = previous->outputs[0];
    previous = b;
  }
  CMemoryStream stream;
  scheme.Save(&stream, false);
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

void BM_LoadScheme(benchmark::State& state) {
  BuildBlockPalette();
  const int blocks = static_cast<int>(state.range(0));
  const std::string bytes = ChainScheme(blocks);
  for (auto _ : state) {
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
    Scheme scheme;
    if (!scheme.Load(&stream, true)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(scheme.lastBlock);
  }
  state.SetComplexityN(blocks);
  state.counters["ns_per_block"] =
      benchmark::Counter(static_cast<double>(blocks) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

// Seconds of one load of `bytes`.
double TimeOneLoad(const std::string& bytes) {
  auto start = std::chrono::steady_clock::now();
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  Scheme scheme;
  scheme.Load(&stream, true);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The growth of the load time per tenfold step (about 10 when linear, about 100 when quadratic).
void BM_LoadGrowth(benchmark::State& state) {
  BuildBlockPalette();
  const std::string sizes[3] = {ChainScheme(1000), ChainScheme(10000), ChainScheme(100000)};
  double seconds[3] = {0, 0, 0};
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) seconds[i] = TimeOneLoad(sizes[i]);
  state.counters["ratio_10k_to_1k"] = seconds[1] / seconds[0];
  state.counters["ratio_100k_to_10k"] = seconds[2] / seconds[1];
  std::printf("scheme load: 1k %.4f s, 10k %.4f s (x%.1f), 100k %.4f s (x%.1f)\n", seconds[0], seconds[1],
              seconds[1] / seconds[0], seconds[2], seconds[2] / seconds[1]);
}

// The library's load of a ".dalv" file of 100 000 blocks against its load of the same bytes from
// memory, in the same run: the file is read into memory in one go, so the ratio stays near 1. An
// untimed load comes first: the process's first load grows the heap by the whole scheme, page by
// page, which costs more than the load itself on some systems. Then the two take turns at going
// first, and the heap is settled before each (about a seventh of a load).
// Seconds of one library load of the file at `path`; false when it fails.
bool TimeFileLoad(const std::u16string& path, double& seconds) {
  SettleHeap();
  auto start = ThreadSeconds();
  FILE* file = dalvlib::OpenSchemeFile(path.c_str());
  std::unique_ptr<dalvlib::LoadedScheme> scheme(file ? dalvlib::LoadSchemeFromFile(file) : nullptr);
  seconds += ThreadSeconds() - start;
  return scheme != nullptr;
}

// The same for a load of `bytes` from memory.
bool TimeMemoryLoad(const std::string& bytes, double& seconds) {
  SettleHeap();
  auto start = ThreadSeconds();
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::unique_ptr<dalvlib::LoadedScheme> scheme(dalvlib::LoadSchemeFromStream(&stream));
  stream.Clear();
  seconds += ThreadSeconds() - start;
  return scheme != nullptr;
}

void BM_LibraryFileLoadAgainstMemory(benchmark::State& state) {
  const std::string bytes = "dalv2023" + ChainScheme(100000);
  const std::string path = "/tmp/dalv_bench_load_" + std::to_string(static_cast<long long>(bytes.size())) + ".dalv";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) state.SkipWithError("cannot write");
  if (out) std::fclose(out);
  std::u16string widePath(path.begin(), path.end());
  double fileSeconds = 0, memorySeconds = 0;
  if (!TimeMemoryLoad(bytes, memorySeconds)) state.SkipWithError("load failed");
  memorySeconds = 0;
  bool fileFirst = true;
  for (auto _ : state) {
    bool ok = fileFirst ? TimeFileLoad(widePath, fileSeconds) && TimeMemoryLoad(bytes, memorySeconds)
                        : TimeMemoryLoad(bytes, memorySeconds) && TimeFileLoad(widePath, fileSeconds);
    if (!ok) state.SkipWithError("load failed");
    fileFirst = !fileFirst;
  }
  std::remove(path.c_str());
  state.counters["file_s"] = fileSeconds / static_cast<double>(state.iterations());
  state.counters["memory_s"] = memorySeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = fileSeconds / memorySeconds;
}

BENCHMARK(BM_LibraryFileLoadAgainstMemory)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScheme)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
