// Blocks whose levels, limits, points or inputs lie further apart than a double holds (-1e308 and
// 1e308), or whose sums and products leave a double on the way, give the finite answers their
// formulas mean: one case for each block, its parameters near the double's ends; the triangle's
// ordinary levels keep the old formula's bits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "blocks/arithmetic.h"
#include "blocks/generators.h"
#include "blocks/math_functions.h"
#include "blocks/sampling.h"
#include "blocks/tables.h"
#include "support/block_harness.h"

namespace {

// Drives blocks by class name through the harness and compares output 0 tick by tick. A case row
// configures a freshly created block before Prepare, then feeds its inputs and ticks once for each
// expected value. The runner's list goes back to the first test, which checks its size before
// comparing elements. The second test bypasses the rows: it sets a triangle generator's fields
// directly and runs a local copy of the step formula beside it.
struct BlockSpanCase {
  const char* name;
  const char* className;
  std::function<void(blk::Block*)> setup;  // texts, cells, inputs
  std::vector<std::vector<double>> inputs;  // tick i feeds inputs[i % size]
  double dt;
  std::vector<double> expected;  // output 0 after each tick
};

// The row count is set before the texts, which are written by index. A failed ASSERT leaves only
// this helper, so the case still runs on and reports its own mismatches.
void SetSpanCells(blk::PointTable& table, const std::vector<std::pair<const char16_t*, const char16_t*>>& cells) {
  ASSERT_TRUE(table.SetCount(static_cast<int32_t>(cells.size())));
  for (size_t i = 0; i < cells.size(); ++i) table.SetTexts(static_cast<int32_t>(i), cells[i].first, cells[i].second);
}

// Returns an empty vector when the class name creates no block; the caller's size check then stops
// the test. The checks are EXPECT because gtest's fatal assertions need a void function.
std::vector<double> RunBlockSpanCase(const BlockSpanCase& c) {
  BlockHarness h;
  blk::Block* block = h.Create(c.className);
  EXPECT_NE(block, nullptr) << c.name;
  if (!block) return {};
  c.setup(block);
  // Inputs that a case does not feed stay at 0 from here on.
  for (int i = 0; i < block->InputCount(); ++i) h.Feed(block, i, 0.0);
  EXPECT_TRUE(h.Prepare(c.dt)) << c.name;
  std::vector<double> out;
  for (size_t tick = 0; tick < c.expected.size(); ++tick) {
    if (!c.inputs.empty()) {
      const std::vector<double>& in = c.inputs[tick % c.inputs.size()];
      for (size_t i = 0; i < in.size(); ++i) h.Feed(block, static_cast<int>(i), in[i]);
    }
    h.Tick(c.dt);
    out.push_back(h.Out(block));
  }
  return out;
}

// Finite itself, but the distance from -1e308 to 1e308 is 2e308, above DBL_MAX (about 1.8e308), so
// a plain subtraction gives infinity.
constexpr double kNearEnd = 1e308;

}  // namespace

TEST(WideSpans, BlocksGiveTheFiniteAnswersOfLevelsNearTheDoublesEnds) {
  const BlockSpanCase cases[] = {
      {"triangle from -1e308 to 1e308 and back", "TriangleGenerator",
       [](blk::Block* b) { BlockHarness::SetTexts(b, {u"-1e308", u"1", u"1e308", u"1"}); }, {}, 0.25,
       {-kNearEnd, -5e307, 0, 5e307, kNearEnd, 5e307, 0, -5e307, -kNearEnd}},
      {"saw tooth whose ramp's product leaves a double", "TriangleGenerator",
       [](blk::Block* b) { BlockHarness::SetTexts(b, {u"0", u"1e12", u"1e308", u"0"}); }, {}, 2.5e11,
       {0, 2.5e307, 5e307, 7.5e307, 0}},
      {"table generator's ramp and segment", "TabletGenerator",
       [](blk::Block* b) {
         // The first tick already stands at time 2: 2/10 of 1e308 is 2e307. At 12 the segment has
         // fallen by 2/10 of 2e308, from 1e308 to 6e307.
         auto* g = static_cast<blk::TabletGenerator*>(b);
         g->linear = true;
         SetSpanCells(g->table, {{u"10", u"1e308"}, {u"20", u"-1e308"}});
       },
       {}, 2.0, {2e307, 4e307, 6e307, 8e307, kNearEnd, 6e307, 2e307, -2e307, -6e307}},
      {"linear table from -1e308 to 1e308, and beyond its last point", "TabletNonlinear",
       [](blk::Block* b) {
         // Both points lie on y = x, so the input 1.5e308 past the last point must come back
         // unchanged along the extended segment.
         auto* t = static_cast<blk::TabletNonlinear*>(b);
         t->linear = true;
         t->symmetric = false;
         SetSpanCells(t->table, {{u"-1e308", u"-1e308"}, {u"1e308", u"1e308"}});
       },
       {{-5e307}, {0}, {1.5e308}}, 0.01, {-5e307, 0, 1.5e308}},
      {"symmetric linear table's line through the origin", "TabletNonlinear",
       [](blk::Block* b) {
         auto* t = static_cast<blk::TabletNonlinear*>(b);
         t->linear = true;
         SetSpanCells(t->table, {{u"10", u"1e308"}});
       },
       {{5}, {-5}}, 0.01, {5e307, -5e307}},
      {"\"В диапазоне\" ramps between -1e308 and 1e308", "Inrange",
       [](blk::Block* b) { BlockHarness::SetTexts(b, {u"0", u"1", u"1", u"-1e308", u"1e308"}); },
       {{-0.5}, {1.5}, {-0.25}, {1.75}, {0.5}}, 0.01, {0, 0, 5e307, -5e307, kNearEnd}},
      {"quantizer at the largest doubles", "Quant", [](blk::Block* b) { BlockHarness::SetTexts(b, {u"3"}); },
       {{DBL_MAX}, {-DBL_MAX}}, 0.01, {DBL_MAX, -DBL_MAX}},
  };
  for (const BlockSpanCase& c : cases) {
    const std::vector<double> out = RunBlockSpanCase(c);
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      // Needed before EXPECT_DOUBLE_EQ, which compares by units in the last place and would accept
      // infinity for DBL_MAX, its neighbour.
      if (!std::isfinite(out[i])) {
        ADD_FAILURE() << c.name << ", tick " << i << ": " << out[i];
        break;
      }
      EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << c.name << ", tick " << i;
    }
  }
}

// Ordinary levels and half-periods: every output is the old formula's, bit for bit, so no
// ordinary scheme's triangle moves.
TEST(WideSpans, TriangleKeepsTheOldFormulasBitsOnOrdinaryLevels) {
  std::mt19937_64 engine(117);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); };
  int compared = 0;
  for (int run = 0; run < 300; ++run) {
    const double y1 = uniform(-1e6, 1e6) * std::pow(10.0, uniform(-6, 0));
    const double y2 = uniform(-1e6, 1e6) * std::pow(10.0, uniform(-6, 0));
    // Either half-period may be 0 (a saw tooth), not both.
    const double t1 = run % 10 == 0 ? 0.0 : uniform(1e-3, 10);
    // Run 70 would zero both half-periods; the t1 > 0 condition gives t2 a positive length there,
    // so the period stays above 0.
    const double t2 = run % 7 == 0 && t1 > 0 ? 0.0 : uniform(1e-3, 10);
    const double dt = uniform(1e-3, 0.5);
    const bool repeat = run % 3 != 0;
    BlockHarness h;
    auto* g = static_cast<blk::TriangleGenerator*>(h.Create("TriangleGenerator"));
    g->y1 = y1;
    g->t1 = t1;
    g->y2 = y2;
    g->t2 = t2;
    g->repeat = repeat;
    ASSERT_TRUE(g->Reset(dt));
    // The generator's step as it was, the levels' differences taken plainly.
    double t = 0, y = y1;
    bool running = true;
    for (int tick = 0; tick < 400; ++tick) {
      h.Tick(dt);
      const double period = t1 + t2;
      if (running) {
        // The wrap is the library's own function, so this model checks the interpolation, not the
        // wrapping.
        if (repeat) t = blk::WrapIntoClosedOpenPeriod(t, period);
        bool advance = true;
        if (t <= t1) {
          // Multiplying before dividing is part of the expected bits: another order can round
          // differently.
          y = t1 > 0.0 ? (y2 - y1) * t / t1 + y1 : y1;
        } else if (!repeat && t2 <= 0.0) {
          y = y2;
          running = advance = false;
        } else if (t <= period) {
          y = (y1 - y2) * (t - t1) / t2 + y2;
        } else {
          y = y1;
          running = advance = false;
        }
        // Time advances after the level is computed, so the first tick shows t = 0, that is y1.
        if (advance) t += dt;
      }
      double out = h.Out(g);
      // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
      ASSERT_EQ(std::memcmp(&out, &y, sizeof y), 0)
          << "run " << run << ", tick " << tick << ": " << out << " vs " << y;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 300 * 400);
}
