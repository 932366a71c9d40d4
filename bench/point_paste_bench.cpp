// A paste of named view points into a scheme of named view points (the editor's Ctrl+V without its
// window): each pasted name checked against every name of the tree, exactly and by its look, and a
// taken one renamed, against the same paste with a plain exact lookup of each name alone. The
// look-up by look makes each name's compared form once, so the two stay within a small factor of
// each other at every size instead of growing apart with the square of the count.
// And the doors that bring points into a scheme at 4 000 (+ 4 000) and 16 000 (+ 16 000): the
// paste of a scheme's own points back into it, the program's open of a scheme file (its load moves
// blocks stored on top of others) and the library's load of it, the points in rows, in a row where
// each lies a shift further than the last (what repeated pastes at one place leave) and all on
// one place. Each prints the time per point at 16 000 over that at 4 000: about 1 when the cost
// is linear, about 4 when a step grows with the square of the points.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/growth.h"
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

// Where point i lies: in rows of a hundred, in a row where each lies a shift further than the
// last, or all on one place.
SchemePoint InRows(int i) { return {(i % 100) * 60, (i / 100) * 30}; }
SchemePoint InASteppedRow(int i) { return {i * 8, i * 8}; }
SchemePoint OnOnePlace(int) { return {100, 100}; }

// The scheme stream of `count` view points named prefix + 1, 2, …, laid out by `place` (in rows, as
// a copy holds them, unless said).
std::string NamedPoints(int count, const char16_t* prefix, SchemePoint (*place)(int) = InRows) {
  Scheme scheme;
  for (int i = 0; i < count; ++i) {
    auto* point = new blk::Point(&scheme);
    point->SetName(FormatString(u"%s%d", prefix, i + 1).c_str());
    const SchemePoint at = place(i);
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

// Seconds of one paste of `clipboard` into a scheme loaded from `target`: the load of the pasted
// blocks, then `check` of them, as the editor runs them.
template <typename Check>
double TimePaste(const std::string& target, const std::string& clipboard, Check check) {
  SettleHeap();
  Scheme scheme;
  if (!LoadInto(scheme, target, false)) return -1;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
  const double start = ThreadSeconds();
  if (!LoadInto(scheme, clipboard, true)) return -1;
  std::vector<blk::Block*> pasted;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (b->flags & blk::BLOCK_SELECTED) pasted.push_back(b);
  check(scheme, pasted);
  return ThreadSeconds() - start;
}

// The paste as the editor checks it: taken and look-alike names renamed.
void CheckByLook(Scheme&, const std::vector<blk::Block*>& pasted) { blk::RenameTakenPoints(pasted); }

// The plain lookup: the same renaming with each name looked up exactly among the tree's names in a
// hash set, nothing compared by its look (what a paste cost before names were told by their look,
// with a hashed lookup).
void CheckPlainly(Scheme& scheme, const std::vector<blk::Block*>& pasted) {
  std::unordered_multiset<std::u16string> names;
  for (blk::Point* p = scheme.firstPoint; p; p = p->nextPoint) names.insert(p->name ? p->name : u"");
  std::unordered_map<std::u16string, int> nextNumber;
  for (blk::Block* b : pasted) {
    auto* point = dynamic_cast<blk::Point*>(b);
    const std::u16string own = point && point->name ? point->name : u"";
    if (!point || names.count(own) < 2) continue;
    std::u16string given;
    for (char16_t letter = u'A'; letter <= u'Z' && given.empty(); ++letter)
      if (!names.count(std::u16string(1, letter))) given = std::u16string(1, letter);
    int& number = nextNumber.emplace(own, 2).first->second;
    while (given.empty() || names.count(given)) given = FormatString(u"%s_%d", own.c_str(), number++);
    names.erase(names.find(own));
    names.insert(given);
    point->SetName(given.c_str());
    point->FitWidthToName();
  }
}

// Arguments: the count of points in the scheme and in the paste; 1 when the pasted names are the
// scheme's own (a copy pasted back: every one renamed), 0 when they are new.
template <void (*Check)(Scheme&, const std::vector<blk::Block*>&)>
void BM_Paste(benchmark::State& state) {
  BuildBlockPalette();
  const int count = static_cast<int>(state.range(0));
  const std::string target = NamedPoints(count, u"P");
  const std::string clipboard = NamedPoints(count, state.range(1) ? u"P" : u"Q");
  for (auto _ : state) {
    const double seconds = TimePaste(target, clipboard, Check);
    if (seconds < 0) state.SkipWithError("load failed");
    state.SetIterationTime(seconds);
  }
}

void BM_PasteCheckedByLook(benchmark::State& state) { BM_Paste<CheckByLook>(state); }
void BM_PasteCheckedPlainly(benchmark::State& state) { BM_Paste<CheckPlainly>(state); }

// The ratio at 4 000 + 4 000, the two pastes taking turns, for new names and for a copy pasted back.
void BM_PasteByLookAgainstPlainLookup(benchmark::State& state) {
  BuildBlockPalette();
  constexpr int kCount = 4000;
  const std::string target = NamedPoints(kCount, u"P");
  const std::string clipboards[2] = {NamedPoints(kCount, u"Q"), target};
  double byLook[2] = {0, 0}, plain[2] = {0, 0};
  for (auto _ : state)
    for (int copy = 0; copy < 2; ++copy) {
      plain[copy] += TimePaste(target, clipboards[copy], CheckPlainly);
      byLook[copy] += TimePaste(target, clipboards[copy], CheckByLook);
    }
  const double runs = static_cast<double>(state.iterations());
  for (int copy = 0; copy < 2; ++copy) {
    const std::string kind = copy ? "copy" : "new";
    state.counters[kind + "_by_look_s"] = byLook[copy] / runs;
    state.counters[kind + "_plain_s"] = plain[copy] / runs;
    state.counters[kind + "_ratio"] = byLook[copy] / plain[copy];
    std::printf("paste of %d %s names into %d: by look %.4f s, plain lookup %.4f s (x%.2f)\n", kCount,
                kind.c_str(), kCount, byLook[copy] / runs, plain[copy] / runs, byLook[copy] / plain[copy]);
  }
}

// The program's notifier as far as a load asks it: blocks on top of others are moved aside.
class ProgramLoadNotifier : public NullNotifier {
 public:
  bool MovesOverlappingBlocksOnLoad() override { return true; }
};

enum PointsDoor { kPasteDoor, kOpenDoor, kLibraryLoadDoor };

// Seconds of one pass of `bytes` through the door; negative when it failed.
double TimeDoor(PointsDoor door, const std::string& bytes) {
  if (door == kPasteDoor) return TimePaste(bytes, bytes, CheckByLook);
  SettleHeap();
  if (door == kLibraryLoadDoor) {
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
  const double start = ThreadSeconds();
  const bool loaded = LoadInto(scheme, bytes, false);
  const double seconds = ThreadSeconds() - start;
  SetNotifier(previous);
  return loaded ? seconds : -1;
}

// Arguments: the door and the layout (0 rows, 1 a stepped row, 2 one place).
void BM_PointsGrowth(benchmark::State& state) {
  BuildBlockPalette();
  constexpr int kSmall = 4000, kLarge = 16000;
  const auto door = static_cast<PointsDoor>(state.range(0));
  SchemePoint (*const layouts[])(int) = {InRows, InASteppedRow, OnOnePlace};
  const std::string small = NamedPoints(kSmall, u"P", layouts[state.range(1)]);
  const std::string large = NamedPoints(kLarge, u"P", layouts[state.range(1)]);
  const GrowthTimes growth = MeasureGrowth(state, kSmall, kLarge, "point",
                                           [&](int count) { return TimeDoor(door, count == kSmall ? small : large); });
  static const char* const kDoors[] = {"paste into as many", "open", "library load"};
  static const char* const kLayouts[] = {"in rows", "in a stepped row", "on one place"};
  std::printf("%s, points %s: %d %.4f s, %d %.4f s, per point x%.2f\n", kDoors[door], kLayouts[state.range(1)], kSmall,
              growth.small, kLarge, growth.large, growth.ratio);
}

BENCHMARK(BM_PasteCheckedByLook)
    ->ArgsProduct({{1000, 4000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteCheckedPlainly)
    ->ArgsProduct({{1000, 4000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteByLookAgainstPlainLookup)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsGrowth)
    ->ArgsProduct({{kPasteDoor, kOpenDoor, kLibraryLoadDoor}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
