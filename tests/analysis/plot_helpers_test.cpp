// Grid steps and segment geometry of the plotting windows.
#include "analysis/plot_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>


namespace {

TEST(PlotHelpers, AxisStep) {
  const double cases[][2] = {{1, 0.1}, {1.2, 0.2}, {6.99, 0.5}, {7, 1}, {10, 1}, {15, 2},
                             {50, 5}, {70, 10}, {0.3, 0.05}, {1000, 100}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(GetAxisStep(c[0]), c[1]) << c[0];
  const double nans[] = {0, -1, std::nan(""), std::numeric_limits<double>::infinity()};
  for (double span : nans) EXPECT_TRUE(std::isnan(GetAxisStep(span))) << span;
}

// An axis between two ends: the step of its span, also where no double holds that span. (The C
// libraries' pow differ in the last bits near 1e308: a relative tolerance.)
TEST(PlotHelpers, AxisStepBetweenEndsBeyondADouble) {
  const double max = std::numeric_limits<double>::max(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double lo, hi, step;
  } cases[] = {{0, 1, 0.1}, {-8, 8, 2}, {-8e307, 8e307, 2e307}, {-1e308, 1e308, 5e307}, {-9e307, 9e307, 2e307},
               {-max, max, 5e307}};
  for (const auto& c : cases)
    EXPECT_NEAR(AxisStepBetween(c.lo, c.hi) / c.step, 1, 1e-14) << c.lo << " .. " << c.hi;
  const double nans[][2] = {{1, 0}, {0, 0}, {-inf, inf}, {0, std::nan("")}};
  for (const auto& c : nans) EXPECT_TRUE(std::isnan(AxisStepBetween(c[0], c[1]))) << c[0] << " .. " << c[1];
}

TEST(PlotHelpers, SegmentDistanceAndProjection) {
  struct Case {
    int x, y, x1, y1, x2, y2;
    double distance, projection;
  } cases[] = {
      {5, 3, 0, 0, 10, 0, 9, 0.5},      // above the middle
      {-4, 3, 0, 0, 10, 0, 25, 0},      // before the first end
      {13, 4, 0, 0, 10, 0, 25, 1},      // past the second end
      {3, 4, 2, 2, 2, 2, 5, 0},         // a segment of one pixel
      {0, 10, 0, 0, 0, 20, 0, 0.5},     // on a vertical segment
  };
  for (auto& c : cases) {
    EXPECT_NEAR(SegmentDistanceSq(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.distance, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(SegmentProjection(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.projection, 1e-12) << c.x << "," << c.y;
  }
}

std::string AxisLabelNarrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += static_cast<char>(c);
  return narrow;
}

// The labels of every multiple of the step from lo to hi, in the form chosen for them.
std::vector<std::string> GridLabelsFromTo(double lo, double hi) {
  const double step = GetAxisStep(hi - lo);
  const AxisLabelFormat format = ChooseAxisLabelFormat(lo, hi, step);
  std::vector<std::string> labels;
  for (double k = std::ceil(lo / step); k * step <= hi + step / 4; k += 1)
    labels.push_back(AxisLabelNarrow(FormatAxisLabel(k * step, format)));
  return labels;
}

std::string JoinedAxisLabels(const std::vector<std::string>& labels) {
  std::string all;
  for (const std::string& label : labels) all += (all.empty() ? "" : " ") + label;
  return all;
}

TEST(PlotHelpers, AxisLabelsTakeOneFormAndTheDigitsOfTheStep) {
  struct Case {
    const char* name;
    double lo, hi;
    const char* labels;
  } cases[] = {
      {"a period of 10 s", 0, 10, "0 1 2 3 4 5 6 7 8 9 10"},
      {"a period of 100 000 s", 0, 100000, "0 10000 20000 30000 40000 50000 60000 70000 80000 90000 100000"},
      {"halves", 0, 3, "0 0.5 1.0 1.5 2.0 2.5 3.0"},
      {"tenths that sum with drift", 0.1, 0.7, "0.10 0.15 0.20 0.25 0.30 0.35 0.40 0.45 0.50 0.55 0.60 0.65 0.70"},
      {"around zero", -1, 1, "-1.0 -0.5 0 0.5 1.0"},
      {"values near 1e-9", 0, 1.4e-9, "0 2e-10 4e-10 6e-10 8e-10 1e-9 1.2e-9 1.4e-9"},
      {"negative values near 1e-9", -1.05e-9, 0, "-1e-9 -9e-10 -8e-10 -7e-10 -6e-10 -5e-10 -4e-10 -3e-10 -2e-10 -1e-10 0"},
      {"ten million", 0, 1e7, "0 1e6 2e6 3e6 4e6 5e6 6e6 7e6 8e6 9e6 1e7"},
      {"a small step on a large value stays fixed", 1000000, 1000000.5,
       "1000000.00 1000000.05 1000000.10 1000000.15 1000000.20 1000000.25 1000000.30 1000000.35 1000000.40 "
       "1000000.45 1000000.50"},
      {"seven characters stay fixed", 0, 0.0001,
       "0 0.00001 0.00002 0.00003 0.00004 0.00005 0.00006 0.00007 0.00008 0.00009 0.00010"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinedAxisLabels(GridLabelsFromTo(c.lo, c.hi)), c.labels) << c.name;
  AxisLabelFormat format = ChooseAxisLabelFormat(0, 1.2e-9, 2e-10);
  EXPECT_EQ(AxisLabelNarrow(FormatAxisLabel(9.99999999e-10, format)), "1e-9") << "rounded up to the next decade";
  EXPECT_EQ(AxisLabelNarrow(FormatAxisLabel(1e-11, format)), "0") << "within a quarter step of zero";
  EXPECT_EQ(AxisGridIndex(0.30000000000000004, 0.1), 3);
  EXPECT_EQ(AxisGridIndex(-4e-10, 2e-10), -2);
}

// Labels of the given sizes on lines every `spacing` pixels from `first`, indices from `index`.
std::vector<AxisLabel> AxisLabelsEvery(int count, int first, int spacing, int size, int64_t index = 0) {
  std::vector<AxisLabel> labels(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    labels[static_cast<size_t>(i)].index = index + i;
    labels[static_cast<size_t>(i)].line = first + i * spacing;
    labels[static_cast<size_t>(i)].size = size;
  }
  return labels;
}

std::string ShownLabelIndices(const std::vector<AxisLabel>& labels) {
  std::string shown;
  for (const AxisLabel& label : labels)
    if (label.shown) shown += (shown.empty() ? "" : " ") + std::to_string(label.index);
  return shown;
}

TEST(PlotHelpers, AxisLabelsAreThinnedOutWhereTheyWouldMeet) {
  struct Case {
    const char* name;
    std::vector<AxisLabel> labels;
    int low, high, gap;
    const char* shown;
  } cases[] = {
      {"room for all", AxisLabelsEvery(6, 50, 100, 30), 0, 600, 8, "0 1 2 3 4 5"},
      {"every second", AxisLabelsEvery(6, 50, 30, 30), 0, 600, 8, "0 2 4"},
      {"every fifth", AxisLabelsEvery(11, 50, 15, 40), 0, 600, 8, "0 5 10"},
      {"strides count from zero", AxisLabelsEvery(6, 50, 30, 30, -3), 0, 600, 8, "-2 0 2"},
      {"a line outside the room", AxisLabelsEvery(3, -10, 100, 30), 0, 600, 8, "1 2"},
      {"longer than the room", AxisLabelsEvery(2, 50, 100, 700), 0, 600, 8, ""},
      {"one label", AxisLabelsEvery(1, 50, 100, 30), 0, 600, 8, "0"},
      {"no stride leaves two: the first alone", AxisLabelsEvery(3, 100, 10, 300, 7), 0, 600, 8, "7"},
  };
  for (Case& c : cases) {
    PlaceAxisLabels(c.labels, c.low, c.high, c.gap);
    EXPECT_EQ(ShownLabelIndices(c.labels), c.shown) << c.name;
    const AxisLabel* previous = nullptr;
    for (const AxisLabel& label : c.labels) {
      if (!label.shown) continue;
      EXPECT_GE(label.start, c.low) << c.name << " label " << label.index;
      EXPECT_LE(label.start + label.size, c.high) << c.name << " label " << label.index;
      EXPECT_LE(label.start, label.line) << c.name << " label " << label.index << " reaches its line";
      EXPECT_GE(label.start + label.size, label.line) << c.name << " label " << label.index << " reaches its line";
      if (previous) {
        EXPECT_LE(previous->start + previous->size + c.gap, label.start) << c.name << " " << label.index;
      }
      previous = &label;
    }
  }
  // Labels at the ends move inside the room and still reach their lines, the room's end included.
  std::vector<AxisLabel> ends = AxisLabelsEvery(3, 2, 299, 30);
  PlaceAxisLabels(ends, 0, 600, 8);
  EXPECT_EQ(ends[0].start, 0);
  EXPECT_EQ(ends[2].start, 570);
  EXPECT_EQ(ShownLabelIndices(ends), "0 1 2");
}

TEST(PlotHelpers, AFreePlaceKeepsOffLabelsCurvesAndTheEdges) {
  const PlotRect picture = {0, 0, 200, 100};
  // A curve along row 12 from column 0 to 120, then down to row 90.
  const std::vector<PlotPolyline> curve = {{{0, 12}, {120, 12}, {200, 90}}};
  const std::vector<PlotRect> places = PlacesAlongRows(20, 5, 60, 50, 14, 0, 200, 10, 14);
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places[0].left, 20) << "the preferred place first";
  EXPECT_EQ(places[1].left, 30) << "then to the right";
  struct Case {
    const char* name;
    std::vector<PlotRect> places;
    std::vector<PlotRect> taken;
    std::vector<PlotPolyline> lines;
    int chosen;
  } cases[] = {
      {"the first when free", places, {}, {}, 0},
      {"off the curve: along the row past its fall", {{20, 5, 70, 19}, {140, 5, 190, 19}}, {}, curve, 1},
      {"off the curve: the nearest free place of the rows", places, {}, curve, 12},
      {"off the curve: a row down", {{20, 5, 70, 19}, {20, 19, 70, 33}}, {}, curve, 1},
      {"inside the picture", {{-10, 5, 40, 19}, {170, 5, 220, 19}, {20, 40, 70, 54}}, {}, {}, 2},
      {"off a label", {{20, 40, 70, 54}, {20, 60, 70, 74}}, {{60, 50, 80, 60}}, {}, 1},
      {"on a curve rather than on a label", {{20, 5, 70, 19}}, {}, curve, 0},
      {"the first when nothing fits", {{-10, 5, 40, 19}}, {}, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseFreePlace(c.places, picture, c.taken, c.lines, 2), c.chosen) << c.name;
  EXPECT_EQ(ChooseFreePlace({}, picture, {}, {}, 2), -1);
  // A steep segment between two columns still meets the rectangle it passes.
  EXPECT_TRUE(LinesMeetRect({{{10, 0}, {11, 99}}}, {0, 40, 20, 50}, 0));
  EXPECT_FALSE(LinesMeetRect({{{10, 0}, {11, 30}}}, {0, 40, 20, 50}, 2));
  EXPECT_TRUE(LinesMeetRect({{{10, 0}, {11, 38}}}, {0, 40, 20, 50}, 2)) << "within the reach";
}

// A row label that an axis or a curve would strike through moves beside its row, under it first,
// where nothing meets it; where every place beside it meets a curve, to the first the axis leaves
// free; it stays when there is no such place, or when only curves strike it wherever it goes.
TEST(PlotHelpers, ARowLabelMovesOffTheLinesThroughIt) {
  const PlotRect centred = {10, 43, 30, 57};  // a 14-pixel label on row 50
  const PlotPolyline axis = {{0, 50}, {200, 50}};
  const PlotPolyline across = {{20, 0}, {20, 200}};  // a curve through every place beside the row
  struct Case {
    const char* name;
    std::vector<PlotPolyline> lines;
    std::vector<PlotPolyline> axes;  // those of the lines that are axes
    std::vector<PlotRect> taken;
    int low, high;
    int top;  // of the place chosen
  } cases[] = {
      {"no line through it", {{{0, 80}, {200, 80}}}, {}, {}, 0, 200, 43},
      {"under the axis", {axis}, {axis}, {}, 0, 200, 53},
      {"over the axis when a curve runs just under it", {axis, {{0, 55}, {200, 55}}}, {axis}, {}, 0, 200, 34},
      {"under the axis when a curve runs just over it", {axis, {{0, 45}, {200, 45}}}, {axis}, {}, 0, 200, 53},
      {"further under with curves close on both sides", {axis, {{0, 45}, {200, 45}}, {{0, 55}, {200, 55}}}, {axis},
       {}, 0, 200, 58},
      {"over the axis when under it is taken", {axis}, {axis}, {{10, 55, 30, 69}}, 0, 200, 34},
      {"over the axis at the bottom of the rows", {axis}, {axis}, {}, 0, 60, 34},
      {"centred when nothing beside is free", {axis}, {axis}, {}, 45, 60, 43},
      {"just under the axis when a curve meets every place", {axis, across}, {axis}, {}, 0, 200, 53},
      {"over the axis then, the rows under it taken", {axis, across}, {axis}, {{10, 53, 30, 80}}, 0, 200, 34},
      {"centred when only a curve strikes it", {across}, {}, {}, 0, 200, 43},
      {"centred when the axis leaves no room beside", {axis, across}, {axis}, {}, 45, 60, 43},
  };
  for (const Case& c : cases) {
    const PlotRect place = PlaceRowLabelOffLines(centred, 50, c.low, c.high, c.taken, c.lines, 2, c.axes);
    EXPECT_EQ(place.top, c.top) << c.name;
    EXPECT_EQ(place.bottom - place.top, 14) << c.name;
    EXPECT_EQ(place.left, 10) << c.name;
  }
}

}  // namespace
