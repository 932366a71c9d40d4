// The doors that bring blocks into a scheme, each at 4 000 + 4 000 and 16 000 + 16 000 view points:
// the editor's paste (the load of the clipboard's scheme stream, then the check of the pasted
// names) of a scheme's own points pasted back into it, the program's open of a scheme file (its
// load moves blocks stored on top of others), and the library's load of the same file. Each prints
// the time per point at 16 000 over that at 4 000: about 1 when the cost is linear, about 4 when a
// step grows with the square of the points. The points lie as a user may have them: in rows, in
// a row where each is a shift further than the last (what repeated pastes at one place leave), and
// all on one place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/thread_clock.h"
#include "lib/loader.h"
#include "model/block.h"
#include "model/format.h"
#include "model/notifier.h"
#include "model/point_names.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"

namespace {

enum Layout { kRows, kSteppedRow, kOnePlace };
enum Door { kPaste, kOpen, kLibraryLoad };

constexpr int kSmall = 4000, kLarge = 16000;

// Where point i of a layout lies.
SchemePoint PlaceOf(Layout layout, int i) {
  switch (layout) {
    case kRows: return {(i % 100) * 60, (i / 100) * 30};
    case kSteppedRow: return {i * 8, i * 8};
    case kOnePlace: return {100, 100};
  }
  return {0, 0};
}

// The scheme stream of `count` view points P1, P2, … laid out so.
std::string LaidOutPoints(int count, Layout layout) {
  BuildBlockPalette();
  Scheme scheme;
  for (int i = 0; i < count; ++i) {
    auto* point = new blk::Point(&scheme);
    point->SetName(FormatString(u"P%d", i + 1).c_str());
    const SchemePoint at = PlaceOf(layout, i);
    point->SetRect(at.x, at.y, point->width, point->height);
  }
  CMemoryStream stream;
  scheme.Save(&stream, false);
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

bool LoadInto(Scheme& scheme, const std::string& bytes, bool paste) {
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  return scheme.Load(&stream, paste);
}

// The program's notifier as far as a load asks it: blocks on top of others are moved aside.
class ProgramLoadNotifier : public NullNotifier {
 public:
  bool MovesOverlappingBlocksOnLoad() override { return true; }
};

// Seconds of one pass through the door with `count` points; negative when it failed.
double TimeDoor(Door door, const std::string& bytes) {
  SettleHeap();
  if (door == kLibraryLoad) {
    const std::string file = "dalv2023" + bytes;
    const double start = ThreadSeconds();
    CMemoryStream stream;
    stream.AttachReadOnly(file.data(), static_cast<int64_t>(file.size()));
    std::unique_ptr<dalvlib::LoadedScheme> scheme(dalvlib::LoadSchemeFromStream(&stream));
    return scheme ? ThreadSeconds() - start : -1;
  }
  ProgramLoadNotifier notifier;
  Notifier* previous = SetNotifier(&notifier);
  Scheme scheme;
  double seconds = -1;
  if (door == kOpen) {
    const double start = ThreadSeconds();
    if (LoadInto(scheme, bytes, false)) seconds = ThreadSeconds() - start;
  } else if (LoadInto(scheme, bytes, false)) {
    for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
    const double start = ThreadSeconds();
    if (LoadInto(scheme, bytes, true)) {
      std::vector<blk::Block*> pasted;
      for (blk::Block* b = scheme.firstBlock; b; b = b->next)
        if (b->flags & blk::BLOCK_SELECTED) pasted.push_back(b);
      blk::RenameTakenPoints(pasted);
      seconds = ThreadSeconds() - start;
    }
  }
  SetNotifier(previous);
  return seconds;
}

void BM_PointsGrowth(benchmark::State& state) {
  const auto door = static_cast<Door>(state.range(0));
  const auto layout = static_cast<Layout>(state.range(1));
  const std::string small = LaidOutPoints(kSmall, layout), large = LaidOutPoints(kLarge, layout);
  double smallSeconds = 0, largeSeconds = 0;
  for (auto _ : state) {
    const double s = TimeDoor(door, small), l = TimeDoor(door, large);
    if (s < 0 || l < 0) state.SkipWithError("the load failed");
    smallSeconds += s;
    largeSeconds += l;
  }
  const double runs = static_cast<double>(state.iterations());
  const double ratio = (largeSeconds / kLarge) / (smallSeconds / kSmall);
  state.counters["small_s"] = smallSeconds / runs;
  state.counters["large_s"] = largeSeconds / runs;
  state.counters["per_point_ratio"] = ratio;
  static const char* const kDoors[] = {"paste into as many", "open", "library load"};
  static const char* const kLayouts[] = {"in rows", "in a stepped row", "on one place"};
  std::printf("%s, points %s: %d %.4f s, %d %.4f s, per point x%.2f\n", kDoors[door], kLayouts[layout], kSmall,
              smallSeconds / runs, kLarge, largeSeconds / runs, ratio);
}

BENCHMARK(BM_PointsGrowth)
    ->ArgsProduct({{kPaste, kOpen, kLibraryLoad}, {kRows, kSteppedRow, kOnePlace}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
