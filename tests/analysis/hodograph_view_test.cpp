// The hodograph window's scales, hit test and table on hand-made curves.
#include "analysis/hodograph_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "model/stream.h"
#include "support/fixtures.h"

namespace {

constexpr double kHalfTurn = 3.141592653589793;

// A curve list owned by the test, each curve with its hodograph and -1/Wнч(A) points.
struct Curves {
  ~Curves() { DeleteCircuitPlots(first); }
  HodoCustomData* Add(const char16_t* name, std::initializer_list<HodographItem> points,
                      std::initializer_list<EKKUItem> ekku = {}) {
    auto* plot = new CircuitPlot;
    auto* data = new HodoCustomData;
    for (const HodographItem& p : points) data->hodograph.Append(p);
    for (const EKKUItem& e : ekku) data->ekku.Add(e);
    plot->SetData(data);
    plot->SetNameText(name);
    CircuitPlot** end = &first;
    while (*end) end = &(*end)->next;
    *end = plot;
    return data;
  }
  CircuitPlot* first = nullptr;
};

HodographView View(const Curves& curves, int32_t width, int32_t height, double scale) {
  HodographView view;
  view.plots = curves.first;
  view.plane.width = width;
  view.plane.height = height;
  view.plane.scale = scale;
  return view;
}

}  // namespace

TEST(HodographView, AutoScaleCountsShownPointsBelowTheReach) {
  Curves curves;
  // (2, 0) and (0, 0.5j) count; magnitudes of 1000 and -5000 (a negative gain) do not.
  curves.Add(u"a", {{2, 0, 1}, {0.5, kHalfTurn / 2, 2}, {1000, 0, 3}, {-5000, 0, 4}},
             {{-3, 4, 1}, {800, 800, 2}});
  struct Case {
    bool hodograph, ekku;
    int32_t width, height;
    double scale;
  } const cases[] = {
      {false, false, 420, 261, 100},          // mx = my = 1: min(420/2.1, 210/2.1)
      {true, false, 420, 261, 100},           // mx = 2: 100; my stays 1
      {true, false, 840, 1000, 200},          // 840/2.1/2
      {false, true, 630, 1000, 100},          // mx = 3: 630/2.1/3; my = 4: 949/2.1/4 = 113
      {true, true, 630, 471, 50},             // my = 4: 420/2.1/4
  };
  for (const Case& c : cases) {
    HodographView view = View(curves, 0, 0, 7.0);
    view.showHodograph = c.hodograph;
    view.showEkku = c.ekku;
    ASSERT_TRUE(view.AutoScale(c.width, c.height)) << c.width;
    EXPECT_NEAR(view.plane.scale, c.scale, 1e-12) << c.width << " " << c.height;
  }
  // A client 51 pixels high or lower, or without width, leaves the scale as it was.
  for (int32_t height : {51, 20, -1}) {
    HodographView view = View(curves, 0, 0, 7.0);
    EXPECT_FALSE(view.AutoScale(400, height)) << height;
    EXPECT_EQ(view.plane.scale, 7.0);
  }
  HodographView view = View(curves, 0, 0, 7.0);
  EXPECT_FALSE(view.AutoScale(0, 400));
  EXPECT_EQ(view.plane.scale, 7.0);
}

TEST(HodographView, ScaleGuardZoomAndRubberBand) {
  HodographPlane plane;
  const double bad[] = {0.0, -1.0, NAN, INFINITY};
  for (double scale : bad) EXPECT_FALSE(plane.SetScale(scale)) << scale;
  EXPECT_EQ(plane.scale, 200.0);

  Curves none;
  HodographView view = View(none, 400, 300, 200);
  EXPECT_TRUE(view.Zoom(120));
  EXPECT_DOUBLE_EQ(view.plane.scale, 300);
  EXPECT_TRUE(view.Zoom(-1));
  EXPECT_DOUBLE_EQ(view.plane.scale, 200);
  EXPECT_FALSE(view.Zoom(0));
  view.plane.scale = std::numeric_limits<double>::max();
  EXPECT_FALSE(view.Zoom(1));
  EXPECT_EQ(view.plane.scale, std::numeric_limits<double>::max());

  struct Band {
    int32_t width, x, y;
    bool changes;
    double scale;
  } const bands[] = {
      {400, 100, 150, true, 400},  // dx 100, dy 0: 200·200/100
      {400, 150, 50, true, 800},   // dx 50 gives 800, dy 100 gives 300: the larger
      {400, 300, 450, true, 400},  // the other side of the centre counts the same
      {401, 100, 150, true, 400},  // integer halves: 401/2 = 200
      {400, 200, 150, false, 200}, // through the centre: a click
  };
  for (const Band& b : bands) {
    HodographView band = View(none, b.width, 300, 200);
    EXPECT_EQ(band.RubberBandScale(b.x, b.y), b.changes) << b.x << " " << b.y;
    EXPECT_DOUBLE_EQ(band.plane.scale, b.scale) << b.x << " " << b.y;
  }
  HodographView huge = View(none, 400, 300, 1e308);
  EXPECT_FALSE(huge.RubberBandScale(199, 150));
  EXPECT_EQ(huge.plane.scale, 1e308);
}

TEST(HodographView, HitTestFindsTheStrictlyNearestShownSegment) {
  Curves curves;
  // (1, 0) at ω 1 and j at ω 2: pixels (300, 200) and (200, 100) on a 400 x 400 picture at 100.
  // The -1/Wнч(A) points -1 (A 0.5) and -1 - j (A 1): pixels (100, 200) and (100, 300).
  curves.Add(u"a", {{1, 0, 1}, {1, kHalfTurn / 2, 2}}, {{-1, 0, 0.5}, {-1, -1, 1}});
  // The same hodograph again: never strictly nearer than the first.
  curves.Add(u"b", {{1, 0, 1}, {1, kHalfTurn / 2, 2}});
  HodographView view = View(curves, 400, 400, 100);
  view.showEkku = true;
  struct Probe {
    int32_t x, y;
    bool found;
    int kind;
    double re, im, parameter;
  } const probes[] = {
      {250, 150, true, HODOGRAPH_HIT_CURVE, 0.5, 0.5, 1.5},
      {254, 146, true, HODOGRAPH_HIT_CURVE, 0.5, 0.5, 1.5},   // 5.7 px off, projected on the middle
      {260, 130, false, 0, 0, 0, 0},                          // 21 px off
      {103, 250, true, HODOGRAPH_HIT_EKKU, -1, -0.5, 0.75},
      {100, 310, false, 0, 0, 0, 0},                          // 10 px beyond the end: not below 100
      {100, 309, true, HODOGRAPH_HIT_EKKU, -1, -1, 1},        // 9 px beyond the end: the end itself
  };
  for (const Probe& p : probes) {
    HodographHit hit;
    ASSERT_EQ(view.HitTest(p.x, p.y, hit), p.found) << p.x << " " << p.y;
    if (!p.found) continue;
    EXPECT_EQ(hit.plot, curves.first) << p.x << " " << p.y;
    EXPECT_EQ(hit.kind, p.kind) << p.x;
    EXPECT_NEAR(hit.re, p.re, 1e-12) << p.x;
    EXPECT_NEAR(hit.im, p.im, 1e-12) << p.x;
    EXPECT_NEAR(hit.parameter, p.parameter, 1e-12) << p.x;
    EXPECT_NEAR(hit.magnitude, std::hypot(p.re, p.im), 1e-12) << p.x;
    EXPECT_NEAR(hit.angle, std::atan2(p.im, p.re), 1e-12) << p.x;
  }
  // The toggles choose what is searched.
  HodographHit hit;
  view.showEkku = false;
  EXPECT_FALSE(view.HitTest(103, 250, hit));
  view.showHodograph = false;
  view.showEkku = true;
  EXPECT_FALSE(view.HitTest(250, 150, hit));

  // A later curve nearer to the mouse wins: (256, 144) lies 8.5 px from the first curve and
  // 7.1 px from this one, its segment (300, 198)-(200, 98).
  curves.Add(u"c", {{std::hypot(1.005, 0.025), std::atan2(0.025, 1.005), 10},
                    {std::hypot(0.005, 1.025), std::atan2(1.025, 0.005), 20}});
  view.showHodograph = true;
  ASSERT_TRUE(view.HitTest(256, 144, hit));
  EXPECT_EQ(hit.plot, curves.first->next->next);
  EXPECT_EQ(hit.kind, HODOGRAPH_HIT_CURVE);
  EXPECT_GT(hit.parameter, 10);
  EXPECT_LT(hit.parameter, 20);
  ASSERT_TRUE(view.HitTest(250, 152, hit));  // 1.4 px from the first curve, 2.8 px from this one
  EXPECT_EQ(hit.plot, curves.first);
}

TEST(HodographView, HitTestOfPointsFarOutsideAndNotFinite) {
  Curves curves;
  // Far out on both sides of the real axis (a negative amplitude on the left), then a point that
  // is not a number.
  curves.Add(u"far", {{1e300, 0, 1}, {-1e300, 0, 3}, {NAN, 0, 4}, {1, 0, 5}});
  HodographView view = View(curves, 400, 400, 100);
  HodographHit hit;
  ASSERT_TRUE(view.HitTest(150, 203, hit));  // the real axis, 3 px away, clipped to the picture
  EXPECT_EQ(hit.kind, HODOGRAPH_HIT_CURVE);
  EXPECT_TRUE(std::isfinite(hit.re));
  EXPECT_GT(hit.parameter, 1);
  EXPECT_LT(hit.parameter, 3);
  EXPECT_FALSE(view.HitTest(300, 100, hit));
}

TEST(HodographView, TableOfThreeAndFivePoints) {
  Curves curves;
  curves.Add(u"a", {{1, 0, 0.1}, {0.5, -kHalfTurn / 2, 1}, {0.25, -kHalfTurn, 10}});
  curves.Add(nullptr, {{2, 0, 0.01}, {2, 0, 0.02}, {2, 0, 0.03}, {2, 0, 0.04}, {1.5, kHalfTurn / 4, 100}},
             {{-1, 0, 0.5}, {-2, -0.25, 2}});
  HodographView view = View(curves, 400, 400, 100);
  CMemoryStream stream;
  ASSERT_TRUE(view.WriteTable(&stream));
  const std::u16string expected =
      u"a. Ампл.\ta. Фаза [°]\ta. Частота [рад/сек]\t. Ампл.\t. Фаза [°]\t. Частота [рад/сек]"
      u"\t. -1/Wнч(A).Re\t. 1/Wнч(A).Im\t. 1/Wнч(A).A\r\n"
      u"1\t0\t0.1\t2\t0\t0.01\t-1\t0\t0.5\r\n"
      u"0.5\t-90\t1\t2\t0\t0.02\t-2\t-0.25\t2\r\n"
      u"0.25\t-180\t10\t2\t0\t0.03\t\t\t\r\n"
      u"\t\t\t2\t0\t0.04\t\t\t\r\n"
      u"\t\t\t1.5\t45\t100\t\t\t\r\n";
  EXPECT_EQ(StreamText(stream), expected);

  Curves empty;
  empty.Add(u"", {});
  CMemoryStream header;
  ASSERT_TRUE(View(empty, 0, 0, 1).WriteTable(&header));
  EXPECT_EQ(StreamText(header), u". Ампл.\t. Фаза [°]\t. Частота [рад/сек]\r\n");
}
