// Table blocks: look-up (interpolation, extrapolation, symmetry), the characteristic and step code
// following the block, evaluation and sorting of the cells, the record, and the generator's clock
// (step, linear, ramp, periodic repetition, one-shot), its step limit and its checks.
#include "blocks/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/nonlinear.h"
#include "model/nonlinearity.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/recording_language.h"

namespace {

using Cells = std::vector<std::pair<const char16_t*, const char16_t*>>;

// `Nonlinearity` objects are released through their own static `Delete`, so a plain `unique_ptr`
// with `delete` would be wrong for them. Holding the result of `GetNonlinearity` this way also
// frees it when a failed ASSERT leaves the test early.
struct TableNonlinearityDeleter {
  void operator()(Nonlinearity* p) const { Nonlinearity::Delete(p); }
};
using TableNonlinearityPtr = std::unique_ptr<Nonlinearity, TableNonlinearityDeleter>;

// Fills the texts only. The count has to be set first, because `SetTexts` addresses cells by
// index, and the numeric points stay as they were until the block evaluates or checks its
// parameters. A cell text may be null, which the record test uses for an absent text.
template <typename T>
T* AddTable(BlockHarness& h, const Cells& cells) {
  T* b = h.Add<T>();
  EXPECT_TRUE(b->SetPointCount(static_cast<int32_t>(cells.size())));
  for (size_t i = 0; i < cells.size(); ++i) b->table.SetTexts(static_cast<int32_t>(i), cells[i].first, cells[i].second);
  return b;
}

// Ends with `CheckParams`, which turns the texts into sorted numeric points; `Lookup`,
// `GetNonlinearity` and the code generation in the tests below work on those points, not on the
// texts. It therefore suits only tables that pass the check. A table with a bad cell has to be
// built with `AddTable` directly.
blk::TabletNonlinear* Characteristic(BlockHarness& h, const Cells& cells, bool symmetric, bool linear) {
  auto* b = AddTable<blk::TabletNonlinear>(h, cells);
  b->symmetric = symmetric;
  b->linear = linear;
  EXPECT_TRUE(b->CheckParams());
  return b;
}

const Cells kDefaultCells = {{u"0", u"0"}, {u"0.1", u"0.5"}, {u"0.5", u"1"}};

// Linear: outside the table the end segments go on, so (0.1, 0.5)–(0.5, 1) with slope 1.25 gives 1
// + 0.5 · 1.25 = 1.625 at x = 1. Two points at one x have no slope, and the outer value is held
// instead. Symmetric: the table is read at |x| and the sign put back, so -1.5 gives -2.5 between
// (1, 2) and (2, 3). Step: a threshold belongs to its own point, so 0.1 gives 0.5, not 0.
TEST(TabletNonlinear, LookupCases) {
  struct Case {
    const char* name;
    Cells cells;
    bool symmetric;
    bool linear;
    std::vector<std::pair<double, double>> xy;
  } cases[] = {
      {"default: symmetric step", kDefaultCells, true, false,
       {{0.05, 0}, {0.2, 0.5}, {0.7, 1}, {-0.2, -0.5}, {-0.05, 0}, {0, 0}, {0.1, 0.5}, {-0.1, -0.5}, {-0.5, -1}}},
      {"linear, not symmetric: segments extended at both ends", kDefaultCells, false, true,
       {{0.05, 0.25}, {0.3, 0.75}, {1.0, 1.625}, {-0.1, -0.5}}},
      {"step, not symmetric", kDefaultCells, false, false, {{-5, 0}, {0.05, 0}, {0.1, 0.5}, {0.49, 0.5}, {9, 1}}},
      {"symmetric linear: line through the origin below the first point", {{u"1", u"2"}, {u"2", u"3"}}, true, true,
       {{0.5, 1}, {-1.5, -2.5}, {3, 4}, {-3, -4}, {0, 0}}},
      {"symmetric step with the first point right of 0", {{u"0.2", u"1"}, {u"0.6", u"2"}}, true, false,
       {{0.1, 0}, {-0.1, 0}, {0.3, 1}, {-0.3, -1}, {0.6, 2}, {-0.6, -2}, {-7, -2}}},
      {"linear, last two points at one x: the one that sorts last", {{u"0", u"0"}, {u"1", u"1"}, {u"1", u"5"}}, false,
       true, {{1, 5}, {3, 5}, {0.5, 0.5}}},
      {"linear, first two points at one x: the first value below", {{u"1", u"7"}, {u"1", u"2"}, {u"2", u"3"}}, false,
       true, {{0, 7}, {1.5, 2.5}}},
      {"symmetric linear, one point at 0: its value on either side", {{u"0", u"2"}}, true, true,
       {{0.5, 2}, {-0.5, -2}, {0, 0}}},
      {"single point, not symmetric", {{u"3", u"4"}}, false, true, {{-1, 4}, {10, 4}}},
      {"empty", {}, true, false, {{1, 0}, {-1, 0}}},
      {"typed out of order", {{u"0.5", u"1"}, {u"0", u"0"}, {u"0.1", u"0.5"}}, false, true, {{0.05, 0.25}}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* b = Characteristic(h, c.cells, c.symmetric, c.linear);
    // Each pair is compared to within a few units in the last place, since interpolating decimal
    // fractions such as 0.1 rounds. All the pairs of a case use one block, so `Lookup` must not
    // depend on earlier calls.
    for (auto [x, y] : c.xy) EXPECT_DOUBLE_EQ(b->Lookup(x), y) << c.name << " at x = " << x;
  }
}

// numpy.interp over the table of tools/gen_table_reference.py, typed out of order here.
TEST(TabletNonlinear, LinearInteriorMatchesNumpy) {
  // The cells are out of order, so the comparison holds only if the check has sorted x and y
  // together before `Lookup` searches for a segment.
  BlockHarness h;
  auto* b = Characteristic(h, {{u"1.2", u"-0.3"}, {u"0", u"0"}, {u"2", u"4"}, {u"0.5", u"1"}, {u"0.1", u"0.5"}}, false,
                           true);
  std::ifstream file(Utf8(FixturePath("blocks/tables.txt")));
  ASSERT_TRUE(file.is_open());
  std::string line;
  int compared = 0;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string kind;
    double x = 0, y = 0;
    // A line is skipped when its first word is not `interp` or when two numbers do not follow it.
    // Skipping is silent, which is why the number of compared lines is checked at the end.
    if (!(fields >> kind) || kind != "interp" || !(fields >> x >> y)) continue;
    EXPECT_NEAR(b->Lookup(x), y, 1e-12) << "x = " << x;
    ++compared;
  }
  // Without this count a fixture that is empty, or whose lines no longer parse, would pass with
  // nothing compared. It has to change together with the number of `interp` lines in the file.
  EXPECT_EQ(compared, 41);
}

// The characteristic and the generated steps agree with the block's own step off the thresholds.
TEST(TabletNonlinear, CharacteristicAndCodeFollowTheBlock) {
  struct Case {
    const char* name;
    Cells cells;
    bool symmetric;
    bool linear;
  } cases[] = {
      {"default", kDefaultCells, true, false},
      {"default linear", kDefaultCells, true, true},
      {"default not symmetric", kDefaultCells, false, false},
      {"default not symmetric linear", kDefaultCells, false, true},
      {"symmetric step, first point right of 0", {{u"0.2", u"1"}, {u"0.6", u"2"}, {u"1.2", u"-1"}}, true, false},
      {"symmetric step, points left of 0", {{u"-0.4", u"3"}, {u"-0.2", u"0.5"}, {u"0.7", u"2"}}, true, false},
      {"symmetric step, all left of 0", {{u"-0.4", u"3"}, {u"-0.2", u"0.5"}}, true, false},
      {"symmetric step, ties", {{u"0.3", u"1"}, {u"0.3", u"2"}, {u"0.9", u"3"}}, true, false},
      {"symmetric step, one point at 0", {{u"0", u"2"}}, true, false},
      {"symmetric linear, one point at 0", {{u"0", u"2"}}, true, true},
      {"symmetric linear, first point right of 0", {{u"0.2", u"1"}, {u"0.6", u"2"}}, true, true},
      {"linear, duplicate ends", {{u"-1", u"4"}, {u"-1", u"2"}, {u"0", u"0"}, {u"1", u"1"}, {u"1", u"5"}}, false, true},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* b = Characteristic(h, c.cells, c.symmetric, c.linear);
    // The characteristic is a separate object that the caller owns; the block stays with the
    // harness and can still be asked for `Lookup` beside it.
    TableNonlinearityPtr f(b->GetNonlinearity(0, 0));
    ASSERT_NE(f, nullptr) << c.name;
    ASSERT_EQ(f->kind, Nonlinearity::kTable) << c.name;
    EXPECT_EQ(f->Table().IsStep(), !c.linear) << c.name;
    RecordingLanguage language;
    // Room for every point and its mirror image plus one step of zero in the middle: two points
    // right of 0 give 2 · 2 + 1 = 5 steps. `SymmetricSteps` gets no buffer size, so the caller has
    // to provide for this bound.
    std::vector<POINT2D> steps(2 * c.cells.size() + 1);
    const int32_t m = c.symmetric ? b->SymmetricSteps(steps.data()) : 0;
    for (int k = 0; k <= 60; ++k) {
      // Runs from -3.013 to 2.987 and never meets a threshold, as the cells have one decimal. On a
      // threshold left of 0 the two rules differ: at x = -0.5 the default table's `Lookup` gives
      // -1, while the steps (-0.5, -1), (-0.5, -0.5), (-0.1, 0) give -0.5 because x < -0.5 is
      // false.
      const double x = -3.013 + 0.1 * k;
      const double y = b->Lookup(x);
      EXPECT_NEAR(f->Evaluate(x), y, 1e-12) << c.name << " characteristic at x = " << x;
      if (c.linear || !c.symmetric) continue;
      // The code generator's rule: y of point k − 1 for the first k ≥ 1 with x < x_k, else the last.
      double coded = steps[m - 1].y;
      // Starts at 1 because the x of the first step is never compared; its y serves everything
      // below `steps[1].x`. For the default table at x = 0.187 the first larger threshold is 0.5
      // at index 5, so the answer is the y of index 4, which is 0.5.
      for (int32_t i = 1; i < m; ++i)
        if (x < steps[i].x) {
          coded = steps[i - 1].y;
          break;
        }
      EXPECT_DOUBLE_EQ(coded, y) << c.name << " code at x = " << x;
    }
  }
}

// An empty table cannot be a table record, so it comes back as a gain with 0 as its number. For
// the mirrored table n = 2: the point (1, 2) goes to indexes 1 and 2, the point (2, 3) to indexes
// 0 and 3, which keeps x ascending across zero.
TEST(TabletNonlinear, CharacteristicRecords) {
  BlockHarness h;
  TableNonlinearityPtr empty(Characteristic(h, {}, true, false)->GetNonlinearity(0, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->kind, Nonlinearity::kGain);
  EXPECT_EQ(empty->Num(1), 0);
  // Symmetric linear: (−x_i, −y_i) at n − 1 − i and (x_i, y_i) at n + i.
  TableNonlinearityPtr mirrored(Characteristic(h, {{u"1", u"2"}, {u"2", u"3"}}, true, true)->GetNonlinearity(0, 0));
  ASSERT_EQ(mirrored->Count(), 4);
  // The pointer leads into `mirrored`, so it is good only while that object lives. The values are
  // compared exactly, as changing a sign does not round.
  const POINT2D* p = mirrored->Table().Points();
  const POINT2D expected[] = {{-2, -3}, {-1, -2}, {1, 2}, {2, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].x, expected[i].x) << i;
    EXPECT_EQ(p[i].y, expected[i].y) << i;
  }
}

// The generated steps apply y from their x rightwards, so a mirrored step takes its value from the
// next point inwards. The default table begins (-0.5, -1), (-0.5, -0.5): below -0.5 the output is
// -1, from there to -0.1 it is -0.5. With the first point at 0.2 the middle step is (-0.2, 0),
// which holds zero up to 0.2.
TEST(TabletNonlinear, ControllerCode) {
  struct Case {
    const char* name;
    Cells cells;
    bool symmetric;
    bool linear;
    std::vector<std::u16string> calls;
    // Null when generation has to succeed. Otherwise it is the only message expected, and `calls`
    // is empty.
    const char16_t* message;
  } cases[] = {
      {"default symmetric step: thresholds of the block's own step", kDefaultCells, true, false,
       {u"Comment Табличная нелинейность",
        u"StepCharacteristic 6 (-0.5,-1) (-0.5,-0.5) (-0.1,0) (0,0) (0.1,0.5) (0.5,1)"},
       nullptr},
      {"symmetric step, first point right of 0", {{u"0.2", u"1"}, {u"0.6", u"2"}}, true, false,
       {u"Comment Табличная нелинейность", u"StepCharacteristic 5 (-0.6,-2) (-0.6,-1) (-0.2,0) (0.2,1) (0.6,2)"},
       nullptr},
      {"not symmetric: the points", kDefaultCells, false, false,
       {u"Comment Табличная нелинейность", u"StepCharacteristic 3 (0,0) (0.1,0.5) (0.5,1)"}, nullptr},
      {"linear", kDefaultCells, false, true, {},
       u"Блок \"Табличная нелинейность\" может генерировать код только для ступенчатой интерполяции!"},
      {"empty", {}, true, false, {}, u"Блок \"Табличная нелинейность\" должен содержать более двух точек!"},
      {"one point, not symmetric", {{u"1", u"1"}}, false, false, {},
       u"Блок \"Табличная нелинейность\" должен содержать более двух точек!"},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* b = Characteristic(h, c.cells, c.symmetric, c.linear);
    RecordingLanguage language;
    EXPECT_EQ(b->GenerateCode(&language), c.message == nullptr) << c.name;
    // Checked for refusals too: a refused block must not have written even its comment line, or
    // the generated program would hold a fragment.
    EXPECT_EQ(language.calls, c.calls) << c.name;
    if (c.message) {
      EXPECT_EQ(h.notifier.Messages(), std::vector<std::u16string>{c.message}) << c.name;
      EXPECT_EQ(h.notifier.calls[0].caption, u"Ошибка") << c.name;
    }
  }
}

TEST(TabletNonlinear, CellsEvaluateSortAndWriteBack) {
  BlockHarness h;
  // The variable has to be in the scheme before the cells are evaluated. With k = 2 the typed rows
  // become (2, 1), (0, 6), (2, 7) and (NaN, 5), and after sorting (0, 6), (2, 1), (2, 7), (NaN,
  // 5).
  h.scheme.variables->Append(u"k", 2.0);
  auto* b = AddTable<blk::TabletNonlinear>(h, {{u"k", u"1"}, {u"0", u"k*3"}, {u"2", u"7"}, {u"1/s", u"5"}});
  b->linear = true;
  b->symmetric = false;
  // Load-time evaluation is silent, sorts stably (ties keep the typed order) and puts NaN last.
  b->EvaluateParams();
  EXPECT_TRUE(h.notifier.calls.empty());
  ASSERT_EQ(b->table.count, 4);
  EXPECT_EQ(b->table.points[0].x, 0);
  EXPECT_EQ(b->table.points[0].y, 6);
  EXPECT_EQ(b->table.points[1].y, 1);  // k = 2, typed before "2"
  EXPECT_EQ(b->table.points[2].y, 7);
  EXPECT_TRUE(std::isnan(b->table.points[3].x));
  EXPECT_EQ(b->Lookup(1), 3.5);  // between (0, 6) and (2, 1)
  EXPECT_TRUE(b->UsesName(u"k"));
  EXPECT_FALSE(b->UsesName(u"m"));
  // Sorting moves the numbers and leaves the texts, so index 0 of `points` and index 0 of `xTexts`
  // belong to different rows here: the point comes from the text "0" in the second row.
  EXPECT_EQ(std::u16string(b->table.xTexts[0]), u"k");  // the texts keep the typed order

  // The check stops at the bad cell with the evaluator's message.
  EXPECT_FALSE(b->CheckParams());
  ASSERT_EQ(h.notifier.calls.size(), 1u);
  EXPECT_EQ(h.notifier.calls[0].caption, u"Ошибка");
  EXPECT_FALSE(h.notifier.calls[0].text.empty());

  // Values back into the texts in sorted order; the failed cell keeps its expression.
  b->ParamsToText();
  EXPECT_EQ(std::u16string(b->table.xTexts[0]), u"0");
  EXPECT_EQ(std::u16string(b->table.yTexts[0]), u"6");
  EXPECT_EQ(std::u16string(b->table.xTexts[3]), u"1/s");
}

TEST(TabletNonlinear, RecordRoundTripAndDamage) {
  BlockHarness h;
  auto* b = AddTable<blk::TabletNonlinear>(h, {{u"0", u"1"}, {nullptr, u"x"}});
  b->symmetric = false;
  b->linear = true;
  const std::string bytes = BlockHarness::SaveRecord(b);
  // The common record (no parameters), then symmetric 0, linear 1, n = 2 and the four texts.
  const std::string tail = HexBytes(bytes.substr(bytes.size() - 28));
  EXPECT_EQ(tail, "00 01 02 00 00 00 01 00 00 00 30 00 01 00 00 00 31 00 00 00 00 00 01 00 00 00 78 00")
      << HexBytes(bytes);
  auto* copy = h.Add<blk::TabletNonlinear>();
  // Starts the copy with more points than the record holds, so loading has to replace the table
  // and not merely fill its beginning.
  copy->SetPointCount(5);
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, bytes));
  EXPECT_FALSE(copy->symmetric);
  EXPECT_TRUE(copy->linear);
  ASSERT_EQ(copy->table.count, 2);
  EXPECT_EQ(copy->table.xTexts[1], nullptr);
  EXPECT_EQ(std::u16string(copy->table.yTexts[1]), u"x");
  // The first four bytes are left out of the comparison; everything after them must be saved again
  // exactly as it was read.
  EXPECT_EQ(BlockHarness::SaveRecord(copy).substr(4), bytes.substr(4));

  // The tail is 28 bytes and starts with the two flags, so the count begins 26 bytes before the
  // end. This offset holds only for the texts above; another cell text moves it.
  const size_t countAt = bytes.size() - 26;
  struct Damage {
    const char* name;
    // The counts are little-endian: FF FF FF 0F is 268435455 points and FE FF FF FF is -2. Both
    // have to be refused before they are used as a size.
    std::string bytes;
  } damages[] = {
      {"count beyond the bytes left", bytes.substr(0, countAt) + std::string("\xFF\xFF\xFF\x0F", 4) + bytes.substr(countAt + 4)},
      {"negative count", bytes.substr(0, countAt) + std::string("\xFE\xFF\xFF\xFF", 4) + bytes.substr(countAt + 4)},
      {"short read", bytes.substr(0, bytes.size() - 1)},
      {"no flags", bytes.substr(0, countAt - 2)},
      {"no count", bytes.substr(0, countAt)},
  };
  for (const Damage& d : damages) {
    auto* target = h.Add<blk::TabletNonlinear>();
    EXPECT_FALSE(BlockHarness::LoadRecord(target, d.bytes)) << d.name;
  }
}

// ---- Generator ---------------------------------------------------------------------------------

const Cells kGeneratorCells = {{u"0", u"0"}, {u"1", u"3"}, {u"3", u"2"}, {u"4", u"2"}};

// Does not call the check, unlike `Characteristic`. A generator gets its numeric points only
// there, so a test has to go through `Prepare` or call `CheckParams` itself before it expects
// values.
blk::TabletGenerator* Generator(BlockHarness& h, const Cells& cells, bool linear, bool repeat) {
  auto* g = AddTable<blk::TabletGenerator>(h, cells);
  g->linear = linear;
  g->repeat = repeat;
  return g;
}

// The first sample is taken after the first `Tick`, so entry i belongs to the time (i + 1) · dt
// and the output at time 0 is not in the list.
std::vector<double> Outputs(BlockHarness& h, blk::Block* g, double dt, int steps) {
  std::vector<double> out;
  EXPECT_TRUE(h.Prepare(dt));
  for (int i = 0; i < steps; ++i) {
    h.Tick(dt);
    out.push_back(h.Out(g));
  }
  return out;
}

// The period is the x of the last point. With dt = 0.5 the eighth step reaches 4, which is already
// time 0 of the next round, so 0 comes out and not the last value 2. With dt = 9 the remainder is
// kept: 9 − 8 = 1, then 10 − 8 = 2. When all points lie at 0 there is no period to divide by, and
// the first value stays.
TEST(TabletGenerator, Sequences) {
  struct Case {
    const char* name;
    Cells cells;
    bool linear;
    bool repeat;
    double dt;
    std::vector<double> outputs;
  } cases[] = {
      {"default: step, repeating (t reaches 4 at the eighth step and wraps to 0)", kGeneratorCells, false, true, 0.5,
       {0, 3, 3, 3, 3, 2, 2, 0, 0, 3}},
      {"without repeat: holds the last value", kGeneratorCells, false, false, 0.5, {0, 3, 3, 3, 3, 2, 2, 2, 2, 2}},
      {"linear, repeating", kGeneratorCells, true, true, 0.5, {1.5, 3, 2.75, 2.5, 2.25, 2, 2, 0, 1.5, 3}},
      {"a step longer than the period wraps by the remainder (t = 9 → 1, 18 → 2, 27 → 3, 36 → 0)",
       kGeneratorCells, false, true, 9, {3, 3, 2, 0, 3}},
      {"linear ramp from 0 to the first point", {{u"2", u"4"}, {u"3", u"0"}}, true, false, 0.5, {1, 2, 3, 4, 2, 0, 0}},
      {"step before the first point", {{u"2", u"4"}, {u"3", u"0"}}, false, false, 0.5, {4, 4, 4, 4, 4, 0, 0}},
      {"empty table", {}, false, true, 0.5, {0, 0}},
      {"all points at 0", {{u"0", u"5"}, {u"0", u"6"}}, true, true, 0.5, {5, 5}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* g = Generator(h, c.cells, c.linear, c.repeat);
    std::vector<double> got = Outputs(h, g, c.dt, static_cast<int>(c.outputs.size()));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.outputs[i], 1e-12) << c.name << " step " << i;
  }
}

TEST(TabletGenerator, ClockResetAndStop) {
  BlockHarness h;
  auto* g = Generator(h, kGeneratorCells, false, false);
  // Nine steps of 0.5 would come to 4.5, one step beyond the table, which shows that a stopped
  // clock no longer adds dt.
  Outputs(h, g, 0.5, 9);
  EXPECT_FALSE(g->running);
  EXPECT_EQ(g->time, 4);  // the clock stopped where the table ended
  ASSERT_TRUE(g->Reset(0.5));
  EXPECT_TRUE(g->running);
  EXPECT_EQ(g->time, 0);
  EXPECT_EQ(h.Out(g), 2);  // the output keeps its value until the first Tick
  h.Tick(0.5);
  EXPECT_EQ(h.Out(g), 0);
}

// The limit is the smallest distance above zero between neighbouring sorted points: 0, 1, 1, 3
// gives 1, as the zero distance does not count. A single point has no neighbour, so its distance
// from time 0 is no limit and the result is 1e10.
TEST(TabletGenerator, StepLimitAndChecks) {
  struct Case {
    Cells cells;
    double maxDt;
  } cases[] = {
      {{{u"0", u"0"}, {u"1", u"0"}, {u"1", u"0"}, {u"3", u"0"}}, 1},
      {{{u"3", u"0"}, {u"0.25", u"0"}, {u"0", u"0"}}, 0.25},
      {{{u"2", u"0"}}, 1e10},
      {{}, 1e10},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* g = Generator(h, c.cells, false, true);
    ASSERT_TRUE(g->CheckParams());
    EXPECT_EQ(g->GetMaxDT(), c.maxDt) << c.cells.size();
  }
  BlockHarness h;
  h.scheme.variables->Append(u"T", 2.0);
  // With T = 2 the second time is 1 − 2 = -1, which only the check can discover, since it depends
  // on a variable and not on the text alone.
  auto* g = Generator(h, {{u"T", u"1"}, {u"1-T", u"2"}}, false, true);
  g->EvaluateParams();  // the generator computes its points only in the check
  EXPECT_EQ(g->table.points[0].x, 0);
  EXPECT_TRUE(g->UsesName(u"T"));
  EXPECT_FALSE(g->CheckParams());
  EXPECT_EQ(h.notifier.Messages(), std::vector<std::u16string>{u"Время не может быть отрицательным!"});
}

TEST(TabletGenerator, UncheckedPointsNeverOverwriteTheTexts) {
  BlockHarness h;
  auto* g = Generator(h, kGeneratorCells, false, true);
  auto* loaded = h.Add<blk::TabletGenerator>();
  // Loading restores the texts but leaves the points at zero. Writing those back would turn the
  // last time "4" into "0", so `ParamsToText` must know whether the points come from a successful
  // check.
  ASSERT_TRUE(BlockHarness::LoadRecord(loaded, BlockHarness::SaveRecord(g)));
  loaded->EvaluateParams();
  loaded->ParamsToText();  // points still zeros: the texts stay
  EXPECT_EQ(std::u16string(loaded->table.xTexts[3]), u"4");
  ASSERT_TRUE(loaded->CheckParams());
  loaded->table.points[3].y = 2.5;
  loaded->ParamsToText();
  EXPECT_EQ(std::u16string(loaded->table.yTexts[3]), u"2.5");
}

// The two blocks differ in when defaults become numbers: the characteristic can be looked up at
// once, while the generator holds only texts, so its text "3" stands beside a point value of 0.
TEST(TableBlocks, DefaultTablesAndRegistry) {
  BlockHarness h;
  auto* c = h.Add<blk::TabletNonlinear>();
  c->InsertDefaultPoints();
  EXPECT_DOUBLE_EQ(c->Lookup(0.2), 0.5);  // values set with the texts, before any check
  EXPECT_EQ(std::u16string(c->table.xTexts[1]), u"0.1");
  ASSERT_TRUE(c->Reset(0.01));
  EXPECT_EQ(h.Out(c), 0);
  auto* g = h.Add<blk::TabletGenerator>();
  g->InsertDefaultPoints();
  ASSERT_EQ(g->table.count, 4);
  EXPECT_EQ(std::u16string(g->table.yTexts[1]), u"3");
  EXPECT_EQ(g->table.points[1].y, 0);  // its values follow at the first check
  EXPECT_EQ(g->width, 50);
  EXPECT_EQ(g->InputCount(), 0);
  EXPECT_EQ(c->width, 100);

  const char* names[] = {"LimitBlock", "DeadZoneBlock", "Relay2", "Relay3", "HistRelay2", "HistRelay3",
                         "Luft", "Quant", "Friction", "TabletNonlinear", "TabletGenerator"};
  for (const char* name : names) {
    blk::Block* b = CreateBlock(&h.scheme, name);
    ASSERT_NE(b, nullptr) << name;
    // The name a block reports has to be the one it was created by, otherwise a block stored by
    // its class name could not be created again from it.
    EXPECT_STREQ(b->GetClassName(), name);
    EXPECT_NE(b->displayName, nullptr) << name;
  }
  EXPECT_EQ(std::u16string(FindBlockClass("HistRelay3")->shortCaption), u"Трехпозиц.\nреле  с гист.");
}

}  // namespace
