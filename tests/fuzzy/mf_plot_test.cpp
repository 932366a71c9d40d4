// The membership-function plot without a window: the pixel mapping, curve anchors, labels pushed
// apart, the grid, the hit test's order, and ranges and handles that would overflow.
#include "fuzzy/mf_plot.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "support/fuzzy_systems.h"

using namespace fuzzy;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MFPlot, PixelMapping) {
  MFPlot plot(-10, 10, 320, 240);  // 270 columns for 20 units
  struct Case {
    double v;
    int x;
  };
  const Case cases[] = {{-10, 30}, {10, 300}, {0, 165}, {-9.99, 30}, {-10.01, 30}, {1e300, 134217758}, {-1e300, -134217698}};
  for (const Case& c : cases) {
    int x = 0;
    ASSERT_TRUE(plot.Px(c.v, x)) << c.v;
    EXPECT_EQ(x, c.x) << c.v;
  }
  int x = 7;
  EXPECT_FALSE(plot.Px(kInf, x));
  EXPECT_FALSE(plot.Px(std::nan(""), x));
  EXPECT_EQ(x, 7);
  int y = 0;
  ASSERT_TRUE(plot.Py(1, y));
  EXPECT_EQ(y, 40);
  ASSERT_TRUE(plot.Py(0.5, y));
  EXPECT_EQ(y, 130);
  EXPECT_EQ(plot.PixelToValue(30), -10);
  EXPECT_EQ(plot.PixelToValue(300), 10);
  // A zero span counts as 1; a client too narrow for a plot still maps without dividing by 0.
  MFPlot flat(0, 0, 320, 240);
  ASSERT_TRUE(flat.Px(1, x));
  EXPECT_EQ(x, 300);
  MFPlot narrow(0, 10, 40, 240);
  EXPECT_FALSE(narrow.HasPlot());
  EXPECT_TRUE(std::isfinite(narrow.PixelToValue(35)));
  EXPECT_TRUE(MFPlot(0, 10, 60, 240).HasPlot());
}

TEST(MFPlot, CurveAnchorIsTheHighestPoint) {
  MFPlot plot(0, 10, 320, 240);
  std::unique_ptr<MembershipFunction> trap(CreateMembershipFunction("trapmf"));
  auto* t = static_cast<TrapMF*>(trap.get());
  struct Case {
    double a, b, c, d;
    int anchorX;
  };
  // A plateau across the middle: its last column left of the middle; one right of it: its first;
  // one left of it: its last.
  const Case cases[] = {{0, 2, 8, 10, 159}, {5, 7, 9, 10, 219}, {0, 1, 3, 5, 111}};
  for (const Case& c : cases) {
    t->a = c.a, t->b = c.b, t->c = c.c, t->d = c.d;
    PlotCurve curve = TraceCurve(plot, *trap);
    EXPECT_EQ(curve.anchorX, c.anchorX) << c.a;
    EXPECT_EQ(curve.anchorY, 40) << c.a;
    EXPECT_EQ(curve.rows.size(), 271u);
  }
}

TEST(MFPlot, LabelsArePushedApart) {
  struct Case {
    const char* name;
    std::vector<int> anchors, widths, centres;
  };
  const Case cases[] = {
      {"apart", {50, 150}, {40, 40}, {50, 150}},
      // Overlap 30 + 10 shared by equal weights: 20 each way.
      {"two", {100, 110}, {40, 40}, {80, 130}},
      {"equal anchors", {100, 100}, {30, 30}, {80, 120}},
      {"one", {7}, {10}, {7}},
  };
  for (const Case& c : cases) {
    LabelLayout layout = LayoutLabels(c.anchors, c.widths);
    EXPECT_EQ(layout.centre, c.centres) << c.name;
    EXPECT_EQ(layout.width, c.widths) << c.name;
  }
  // Many labels on one spot end apart from each other, within the coordinate limit.
  std::vector<int> anchors(400, 160), widths(400, 60);
  LabelLayout crowd = LayoutLabels(anchors, widths);
  ASSERT_EQ(crowd.centre.size(), 400u);
  for (int c : crowd.centre) EXPECT_LE(std::abs(c), 134217728);
  EXPECT_EQ(LayoutLabels(std::vector<int>(450, 0), std::vector<int>(450, 10)).centre.size(), 400u);
}

TEST(MFPlot, GridLines) {
  MFPlot plot(0, 10, 320, 240);
  std::vector<GridLine> lines = VerticalGrid(plot, 0, 10);
  ASSERT_EQ(lines.size(), 11u);  // step 1
  EXPECT_EQ(lines.front().x, 30);
  EXPECT_EQ(lines.back().x, 300);
  EXPECT_EQ(lines.back().value, 10);
  EXPECT_EQ(lines.back().index, 10) << "the labels are thinned by it";
  // A range far from 0 for its span: the index would leave int32.
  EXPECT_TRUE(VerticalGrid(MFPlot(1e12, 1e12 + 1, 320, 240), 1e12, 1e12 + 1).empty());
  EXPECT_TRUE(VerticalGrid(MFPlot(0, 0, 320, 240), 0, 0).empty());  // no step
  EXPECT_TRUE(VerticalGrid(MFPlot(0, kInf, 320, 240), 0, kInf).empty());
  EXPECT_EQ(VerticalGrid(MFPlot(-1e6, 1e6, 320, 240), -1e6, 1e6).size(), 5u);
}

// A file's range that no double spans maps as its scaled-down self: columns, values, curves and
// grid (which came out empty, and every column's value NaN or infinite). Far beyond the plot a
// column stands for the largest double, never an infinity a drag would store.
TEST(MFPlot, RangeNoDoubleSpansMapsAsItsScaledDownSelf) {
  const double factor = std::ldexp(1.0, 1023);
  const MFPlot small(-1.5, 1.25, 320, 240), wide(-1.5 * factor, 1.25 * factor, 320, 240);
  for (double v : {-1.5, -0.4, 0.0, 0.7, 1.25, 1.5}) {
    int x = 0, y = 0;
    ASSERT_TRUE(wide.Px(v * factor, x)) << v;
    ASSERT_TRUE(small.Px(v, y)) << v;
    EXPECT_EQ(x, y) << v;
  }
  for (int x = 0; x <= 320; x += 16) EXPECT_EQ(wide.PixelToValue(x), small.PixelToValue(x) * factor) << x;
  for (int x : {-32768, 32767}) EXPECT_EQ(std::fabs(wide.PixelToValue(x)), DBL_MAX) << x;
  std::unique_ptr<MembershipFunction> tri(CreateMembershipFunction("trimf")), wideTri(CreateMembershipFunction("trimf"));
  ScaleFunction(*wideTri, factor);
  EXPECT_EQ(TraceCurve(wide, *wideTri).rows, TraceCurve(small, *tri).rows);
  const std::vector<GridLine> lines = VerticalGrid(wide, -1.5 * factor, 1.25 * factor);
  ASSERT_EQ(lines.size(), 5u);  // every 5e307 from -1e308 to 1e308
  for (const GridLine& line : lines) {
    int x = 0;
    ASSERT_TRUE(wide.Px(line.value, x));
    EXPECT_EQ(line.x, x);
    EXPECT_DOUBLE_EQ(line.value, line.index * 5e307);
  }
}

TEST(MFPlot, HitTestOrder) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=1\n[Input1]\nName='in'\nRange=[0 10]\nNumMFs=2\n"
                         "MF1='a':'trimf',[0 5 10]\nMF2='b':'trimf',[0 5 10]\n"));
  FuzzyVariable& v = *s.inputs[0];
  MFPlot plot(0, 10, 320, 240);  // the peaks at (165, 40)
  LabelLayout labels = LayoutLabels({165, 165}, {30, 30});  // 145 and 185
  struct Case {
    const char* name;
    bool select;
    int x, y;
    PlotHitKind kind;
    int function, handle;
  };
  const Case cases[] = {
      {"name", false, 165, 10, kHitName, -1, -1},
      {"title beside the name", false, 140, 10, kHitNothing, -1, -1},
      {"curve, first of equals", false, 165, 45, kHitFunction, 0, -1},
      {"curve too far", false, 165, 60, kHitNothing, -1, -1},
      {"label of the second", false, 190, 30, kHitFunction, 1, -1},
      {"between the labels", false, 165, 30, kHitNothing, -1, -1},
      {"handle before curve", true, 166, 42, kHitHandle, 1, 1},
      {"handle beyond 65 px²", true, 173, 45, kHitFunction, 0, -1},
  };
  for (const Case& c : cases) {
    PlotHit hit = HitTestPlot(plot, v, c.select ? v.functions[1] : nullptr, labels, 40, c.x, c.y);
    EXPECT_EQ(hit.kind, c.kind) << c.name;
    EXPECT_EQ(hit.function, c.function) << c.name;
    EXPECT_EQ(hit.handle, c.handle) << c.name;
  }
}

TEST(MFPlot, InfiniteHandlesAreSkipped) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=1\n[Input1]\nRange=[0 10]\nNumMFs=2\n"
                         "MF1='bell':'gbellmf',[2 1 5]\nMF2='sig':'sigmf',[1 5]\n"));
  FuzzyVariable& v = *s.inputs[0];
  MFPlot plot(0, 10, 320, 240);
  for (MembershipFunction* f : v.functions) {
    double xy[2 * kMaxHandles];
    const int n = f->GetPoints(xy);
    bool infinite = false;
    for (int k = 0; k < n; ++k) infinite |= !std::isfinite(xy[2 * k]);
    EXPECT_TRUE(infinite);
    for (int x = 0; x < 320; x += 7)
      for (int y = 20; y < 240; y += 11) HitTestPlot(plot, v, f, {}, 0, x, y);  // nothing overflows
    TraceCurve(plot, *f);
  }
}

}  // namespace
