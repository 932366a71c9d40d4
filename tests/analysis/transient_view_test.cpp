// The transient-process window's view without windows: scales, mappings, hit test, zooming.
#include "analysis/transient_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Curves with given samples; min/max as a run from time 0 would leave them (starting at 0).
struct Curves {
  ~Curves() { FreePlots(list); }
  HtPlot* Add(const std::vector<double>& values, int scaleMode = 0, bool shown = true) {
    auto* plot = new HtPlot;
    for (double v : values) {
      EXPECT_TRUE(plot->Reserve());
      plot->Append(v);
      plot->minimum = std::min(plot->minimum, v);
      plot->maximum = std::max(plot->maximum, v);
    }
    plot->scaleMode = scaleMode;
    plot->shown = shown;
    list.Add(plot);
    return plot;
  }
  ArrayOf<HtPlot*> list;
};

TEST(TransientViewScales, AbsoluteAndPercentCurves) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> curves;
    std::vector<int> modes;
    double rangeMin, rangeMax;
  };
  const Case cases[] = {
      {"one absolute 0..2", {{0, 1, 2}}, {0}, 0, 2},
      {"absolute 0..2 with percent -1..4", {{0, 1, 2}, {-1, 4}}, {0, 1}, -0.5, 2},
      {"percent only, all zero", {{0, 0}}, {1}, 0, 100},
      {"percent only, -1..4", {{-1, 4}}, {1}, -25, 100},
  };
  for (const Case& c : cases) {
    Curves curves;
    for (size_t i = 0; i < c.curves.size(); ++i) curves.Add(c.curves[i], c.modes[i]);
    HtView view;
    ComputeScales(view, curves.list);
    EXPECT_DOUBLE_EQ(view.rangeMin, c.rangeMin) << c.name;
    EXPECT_DOUBLE_EQ(view.rangeMax, c.rangeMax) << c.name;
    EXPECT_EQ(view.viewMin, view.rangeMin) << c.name;
    EXPECT_EQ(view.viewMax, view.rangeMax) << c.name;
  }
}

TEST(TransientViewScales, PercentCurveReachesTheCommonMagnitude) {
  Curves curves;
  curves.Add({0, 2});
  HtPlot* percent = curves.Add({-1, 4}, 1);
  HtView view;
  view.width = 460;
  view.height = 250;
  ComputeScales(view, curves.list);
  EXPECT_EQ(ValueToY(view, *percent, 4), PlainValueToY(view, 2));
  EXPECT_EQ(ValueToY(view, *percent, -1), PlainValueToY(view, -0.5));
}

TEST(TransientViewMapping, TimeColumnsAndBack) {
  HtView view;
  view.width = 1060;  // 1000 columns for 0..10
  view.height = 250;
  view.viewStart = 0;
  view.viewEnd = 10;
  EXPECT_EQ(TimeToX(view, 0), 50);
  EXPECT_EQ(TimeToX(view, 10), 1050);
  EXPECT_EQ(TimeToX(view, 2.5), 300);
  EXPECT_NEAR(XToTime(view, 300), 2.505, 1e-12);
}

TEST(TransientViewMapping, DegenerateSpansAndValuesStayDrawable) {
  HtView view;
  view.width = 40;  // narrower than the margins
  view.height = 10;
  view.viewStart = view.viewEnd = 3;
  view.viewMin = view.viewMax = 0;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double v : {0.0, 1e300, -1e300, inf, -inf, nan}) {
    int x = TimeToX(view, v), y = PlainValueToY(view, v);
    EXPECT_LE(std::abs(x), 134217728 + 50) << v;
    EXPECT_LE(std::abs(y), 134217728 + 50) << v;
  }
  HtPlot flat;  // a constant curve in separate mode: its own range is 0..0
  int y = BandValueToY(0, 100, flat, 0);
  EXPECT_GE(y, 0);
  EXPECT_LT(y, 100);
  double lo = 5, hi = 5;
  SafeSpan(lo, hi);
  EXPECT_EQ(lo, 4);
  EXPECT_EQ(hi, 6);
}

std::u16string GridLabelsOf(const std::vector<AxisGridLine>& lines) {
  std::u16string all;
  for (const AxisGridLine& line : lines) all += (all.empty() ? u"" : u" ") + line.label;
  return all;
}

TEST(TransientViewGrid, LabelsInOneFormAndAMarginForTheWidest) {
  HtView view;
  view.width = 800;
  view.height = 400;
  view.viewStart = 0;
  view.viewEnd = 100000;
  std::vector<AxisGridLine> time = TimeGridLines(view);
  EXPECT_EQ(GridLabelsOf(time), u"0 10000 20000 30000 40000 50000 60000 70000 80000 90000 100000");
  EXPECT_EQ(time.front().pixel, 50);
  EXPECT_EQ(time.back().pixel, 790);
  EXPECT_EQ(time[3].index, 3);
  view.viewEnd = 0.6;  // the sums of 0.05 drift in the last bits
  EXPECT_EQ(GridLabelsOf(TimeGridLines(view)), u"0 0.05 0.10 0.15 0.20 0.25 0.30 0.35 0.40 0.45 0.50 0.55 0.60");
  // Values near 1e-9: mantissa and exponent; the grid stops at row 20.
  view.viewMin = 0;
  view.viewMax = 1.4e-9;
  std::vector<AxisGridLine> values = ValueGridLines(view, nullptr, 0, view.height);
  EXPECT_EQ(GridLabelsOf(values), u"0 2e-10 4e-10 6e-10 8e-10 1e-9 1.2e-9 1.4e-9");
  EXPECT_EQ(values.front().pixel, 370);
  EXPECT_EQ(values.back().pixel, 20);
  // A separate band uses its curve's own range.
  Curves curves;
  HtPlot* band = curves.Add({0, 2});
  EXPECT_EQ(GridLabelsOf(ValueGridLines(view, band, 200, 200)), u"0 0.5 1.0 1.5 2.0");
  // The plot starts right of the widest label, never left of column 50; the mappings follow.
  EXPECT_EQ(LeftMarginFor(30), 50);
  EXPECT_EQ(LeftMarginFor(70), 76);
  view.left = LeftMarginFor(70);
  view.viewStart = 0;
  view.viewEnd = 10;
  EXPECT_EQ(TimeToX(view, 0), 76);
  EXPECT_EQ(TimeToX(view, 10), 790);
  EXPECT_NEAR(XToTime(view, TimeToX(view, 4)), 4, 10.0 / 714);
}

// A triangle of ±7e307 or ±9.9e307 (whose span no double holds) draws as one of ±7 or ±9.9 does:
// the same rows for its samples, the same grid lines in its own units, the same bands; a percent
// curve beside it reaches the common magnitude; zooming and scrolling act as on the small one, a
// window wider than a double holds included.
TEST(TransientViewScales, ValuesNearTheLargestDoubleDrawAsSmallOnes) {
  constexpr double kScale = 1e307;
  for (double end : {7.0, 9.9}) {
    Curves small, huge;
    const std::vector<double> samples = {-end, -end / 2, 0, end / 2, end};
    std::vector<double> scaled;
    for (double v : samples) scaled.push_back(v * kScale);
    HtPlot* smallCurve = small.Add(samples);
    HtPlot* hugeCurve = huge.Add(scaled);
    HtView smallView, hugeView;
    for (HtView* view : {&smallView, &hugeView}) {
      view->width = 460;
      view->height = 450;
    }
    ComputeScales(smallView, small.list);
    ComputeScales(hugeView, huge.list);
    ASSERT_EQ(hugeView.viewMax, end * kScale);
    for (size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(PlainValueToY(hugeView, scaled[i]), PlainValueToY(smallView, samples[i])) << end << " sample " << i;
      EXPECT_EQ(BandValueToY(100, 200, *hugeCurve, scaled[i]), BandValueToY(100, 200, *smallCurve, samples[i]))
          << end << " sample " << i;
    }
    const std::vector<AxisGridLine> smallGrid = ValueGridLines(smallView, nullptr, 0, 450);
    const std::vector<AxisGridLine> hugeGrid = ValueGridLines(hugeView, nullptr, 0, 450);
    ASSERT_EQ(hugeGrid.size(), smallGrid.size()) << end;
    for (size_t i = 0; i < hugeGrid.size(); ++i)
      EXPECT_EQ(hugeGrid[i].pixel, smallGrid[i].pixel) << end << " line " << i;
    EXPECT_EQ(hugeGrid.front().label, end == 7 ? u"-6e307" : u"-8e307");
    EXPECT_EQ(ValueGridLines(hugeView, hugeCurve, 0, 450).size(),
              ValueGridLines(smallView, smallCurve, 0, 450).size());

    HtPlot* percent = huge.Add({-1, 2}, 1);  // -50 % .. 100 % of the common magnitude
    ComputeScales(hugeView, huge.list);
    EXPECT_EQ(ValueToY(hugeView, *percent, 2), PlainValueToY(hugeView, end * kScale)) << end;
    EXPECT_EQ(ValueToY(hugeView, *percent, -1), PlainValueToY(hugeView, -end / 2 * kScale)) << end;

    // Rubber bands over the middle rows, over all rows but ten at either end, and above the
    // range (the last hundredth of it); the wheel then moves the window.
    const int bands[][2] = {{120, 320}, {30, 410}, {2, 15}};
    for (const auto& band : bands) {
      for (HtView* view : {&smallView, &hugeView}) {
        ResetZoom(*view);
        view->time = view->viewEnd = 10;
        EXPECT_TRUE(ZoomToRect(*view, 100, band[0], 300, band[1]));
      }
      EXPECT_DOUBLE_EQ(hugeView.viewMax / kScale, smallView.viewMax) << end << " rows " << band[0];
      EXPECT_DOUBLE_EQ(hugeView.viewMin / kScale, smallView.viewMin) << end << " rows " << band[0];
      EXPECT_TRUE(IsValueZoomed(hugeView)) << end << " rows " << band[0];
      EXPECT_EQ(ScrollByWheel(hugeView, -120), ScrollByWheel(smallView, -120));
      EXPECT_DOUBLE_EQ(hugeView.viewMin / kScale, smallView.viewMin) << end << " rows " << band[0];
    }
  }
}

// A range up to the largest doubles has its labels in the exponent form, as the range scaled down.
TEST(TransientViewGrid, LabelsOfARangeToTheLargestDoubles) {
  HtView view;
  view.width = 800;
  view.height = 450;
  view.viewMin = -std::numeric_limits<double>::max();
  view.viewMax = std::numeric_limits<double>::max();
  EXPECT_EQ(GridLabelsOf(ValueGridLines(view, nullptr, 0, view.height)),
            u"-1.5e308 -1e308 -5e307 0 5e307 1e308 1.5e308");
}

TEST(TransientViewHitTest, NearestShownCurveWithinFortyPixels) {
  Curves curves;
  curves.Add({0, 0, 0, 0});
  HtPlot* high = curves.Add({1, 1, 1, 1});
  curves.Add({0.9, 0.9, 0.9, 0.9}, 0, false);
  HtView view;
  view.width = 460;
  view.height = 250;
  view.step = 1;
  view.time = 4;
  ComputeScales(view, curves.list);
  double value = 0;
  int top = 0, h = 0;
  int yHigh = PlainValueToY(view, 1);
  EXPECT_EQ(HitTestPlots(view, curves.list, 1.5, yHigh + 3, &value, &top, &h), high);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(HitTestPlots(view, curves.list, 1.5, yHigh - 60, &value, &top, &h), nullptr);
  EXPECT_EQ(HitTestPlots(view, curves.list, -0.5, yHigh, &value, &top, &h), nullptr);
  EXPECT_EQ(HitTestPlots(view, curves.list, 7, yHigh, &value, &top, &h), nullptr);  // past every count
}

TEST(TransientViewZoom, RubberBandLimitsAndClamps) {
  HtView view;
  view.width = 1060;
  view.height = 250;
  view.time = 10;
  view.viewEnd = 10;
  view.rangeMax = view.viewMax = 1;
  HtView before = view;
  EXPECT_FALSE(ZoomToRect(view, 100, 50, 108, 70));  // 8 x 20: no zoom
  EXPECT_EQ(view.viewEnd, before.viewEnd);
  EXPECT_TRUE(ZoomToRect(view, 100, 50, 109, 59));  // 9 x 9 zooms
  view = before;
  EXPECT_TRUE(ZoomToRect(view, 900, 50, 1300, 150));  // dragged past the end
  EXPECT_EQ(view.viewEnd, 10);
  view = before;
  EXPECT_TRUE(ZoomToRect(view, 1100, 50, 1300, 150));  // wholly past the end
  EXPECT_DOUBLE_EQ(view.viewStart, 9.9);
  EXPECT_EQ(view.viewEnd, 10);
}

TEST(TransientViewZoom, InOutAndWheel) {
  HtView view;
  view.width = 1060;
  view.height = 250;
  view.time = 10;
  view.viewEnd = 10;
  EXPECT_FALSE(ScrollByWheel(view, 120));  // not zoomed: the plain wheel does nothing
  ZoomInAt(view, TimeToX(view, 5));
  EXPECT_NEAR(view.viewEnd - view.viewStart, 10 / 1.5, 1e-9);
  EXPECT_TRUE(IsZoomed(view));
  ZoomInAt(view, TimeToX(view, 0));  // shifted to start at 0
  EXPECT_EQ(view.viewStart, 0);
  EXPECT_TRUE(ScrollByWheel(view, -120));
  EXPECT_GT(view.viewStart, 0);
  ZoomOut(view);
  ZoomOut(view);
  ZoomOut(view);
  EXPECT_EQ(view.viewStart, 0);
  EXPECT_GE(view.viewEnd, 10);
  ResetZoom(view);
  EXPECT_FALSE(IsZoomed(view));
}

}  // namespace
