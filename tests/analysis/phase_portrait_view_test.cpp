// The phase-portrait window's view without windows: scaling, zooming, hit test, grid, export.
#include "analysis/phase_portrait_view.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/transient_view.h"
#include "model/stream.h"
#include "model/text.h"

namespace {

// These values go in as coordinates and as axis limits. Both reach the view's arithmetic as
// ordinary doubles, so the tests check that such points leave no trace in scales, pixels, hits or
// pen steps.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A list of trajectories in the order given (the first is the head of the list).
struct Trajectories {
  // The list owns its plots and the view is only handed the head. The next pointer is read before
  // the delete because the node holding it is gone afterwards.
  ~Trajectories() {
    while (head) {
      PPPlot* next = head->next;
      delete head;
      head = next;
    }
  }
  // Appends at the end, so the order of the calls is the order in which the view meets the
  // trajectories; the hit test's tie rule depends on it. The returned pointer stays owned by the
  // list.
  PPPlot* Add(const char16_t* xName, const std::vector<PPPlot::Item>& points) {
    auto* plot = new PPPlot;
    plot->xName = CopyString(xName);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A negative
    // result counts as a failed append.
    for (const PPPlot::Item& p : points) EXPECT_GE(plot->points.Add(p), 0);
    // Walks the links themselves rather than the nodes, so an empty list needs no branch: the link
    // to fill is then head.
    PPPlot** tail = &head;
    while (*tail) tail = &(*tail)->next;
    *tail = plot;
    return plot;
  }
  PPPlot* head = nullptr;
};

// W = H = 100 over 0..100 on both axes: column = x, row = 100 - y.
PhasePortraitView SquareView() {
  PhasePortraitView view;
  view.width = view.height = 100;
  // Set gives the whole range and the visible part the same limits, so a fresh square view has min
  // = lo = 0 and hi = max = 100.
  view.x.Set(0, 100);
  view.y.Set(0, 100);
  return view;
}

// The arguments run from the outside in: min and max bound the whole range of the scroll bar, lo
// and hi the part in view. The comparison allows a few units in the last place, since the limits
// come out of divisions and margins.
void ExpectAxis(const PPAxis& axis, double min, double lo, double hi, double max, const std::string& name) {
  EXPECT_DOUBLE_EQ(axis.min, min) << name;
  EXPECT_DOUBLE_EQ(axis.lo, lo) << name;
  EXPECT_DOUBLE_EQ(axis.hi, hi) << name;
  EXPECT_DOUBLE_EQ(axis.max, max) << name;
}

// The margin is a twentieth of the span on each side: 0..20 gives -1..21 and 0..40 gives -2..42. A
// zero span takes a margin of 1 instead, so 3..3 becomes 2..4. With nothing to measure the result
// is that of -1..1, a span of 2 with margin 0.1.
TEST(PhasePortraitView, AutoScale) {
  struct Case {
    const char* name;
    std::vector<PPPlot::Item> points;
    double xLo, xHi, yLo, yHi;
  };
  // A point with one bad coordinate is dropped whole: if the 5 beside the NaN counted, the y axis
  // would reach past 2.
  const Case cases[] = {
      {"no points", {}, -1.1, 1.1, -1.1, 1.1},
      {"a constant point: margin 1, centred", {{3, -2, 0}, {3, -2, 1}}, 2, 4, -3, -1},
      {"span 20: margin 1", {{0, 0, 0}, {20, 40, 1}}, -1, 21, -2, 42},
      {"non-finite points skipped", {{kNaN, 5, 0}, {1, 1, 1}, {kInf, 0, 2}, {1, -kInf, 3}}, 0, 2, 0, 2},
      {"only non-finite points", {{kNaN, kNaN, 0}}, -1.1, 1.1, -1.1, 1.1},
      {"1e300", {{-1e300, 0, 0}, {1e300, 0, 1}}, -1.1e300, 1.1e300, -1, 1},
  };
  for (const Case& c : cases) {
    Trajectories list;
    // With no points the list stays empty, so this case also covers a null head.
    if (!c.points.empty()) list.Add(u"x", c.points);
    PhasePortraitView view;
    view.AutoScale(list.head);
    ExpectAxis(view.x, c.xLo, c.xLo, c.xHi, c.xHi, std::string(c.name) + " x");
    ExpectAxis(view.y, c.yLo, c.yLo, c.yHi, c.yHi, std::string(c.name) + " y");
  }
}

// Covers the mapping in both directions and the inputs that could break the conversion to int:
// huge values, non-finite values and spans of zero.
TEST(PhasePortraitView, MappingGuards) {
  PhasePortraitView view = SquareView();
  EXPECT_EQ(view.Column(25), 25);
  EXPECT_EQ(view.Row(25), 75);
  EXPECT_DOUBLE_EQ(view.ColumnValue(25), 25);
  EXPECT_DOUBLE_EQ(view.RowValue(75), 25);
  int column = -1, row = -1;
  // The distance from the axis origin is clamped before the row is turned upside down. The clamped
  // offset for y is -kMaxPlotPixel, so the row is 100 + kMaxPlotPixel and lies beyond the limit by
  // the height.
  EXPECT_TRUE(view.PointPixel({1e300, -1e300, 0}, &column, &row));
  EXPECT_EQ(column, static_cast<int>(kMaxPlotPixel));
  EXPECT_EQ(row, 100 + static_cast<int>(kMaxPlotPixel));
  EXPECT_FALSE(view.PointPixel({kNaN, 1, 0}, &column, &row));
  EXPECT_FALSE(view.PointPixel({1, kInf, 0}, &column, &row));

  // A zero span counts as +-1 around the value: the value is in the middle.
  view.x.Set(5, 5);
  // Taken as -4..-2, which puts -3 at half the height.
  view.y.Set(-3, -3);
  EXPECT_EQ(view.Column(5), 50);
  EXPECT_EQ(view.Row(-3), 50);
  // A far view whose span vanishes in doubles still maps to clamped pixels.
  view.x.Set(1e20, 1e20 + 1);
  EXPECT_LE(std::abs(view.Column(2e20)), static_cast<int>(kMaxPlotPixel));
}

// Zooming out multiplies the half span by 1.5 and zooming in halves it, both about the middle, so
// the two do not undo each other. For 0..4 the half span goes 2, 3, 1.5, 0.75 round the middle 2.
// On y it goes 50, 75, 37.5, 18.75 round 50.
TEST(PhasePortraitView, ZoomButtons) {
  PhasePortraitView view = SquareView();
  view.x.Set(0, 4);
  view.ZoomOut();
  ExpectAxis(view.x, -1, -1, 5, 5, "out widens the whole range");
  view.ZoomIn();
  ExpectAxis(view.x, -1, 0.5, 3.5, 5, "in keeps the whole range");
  view.ZoomIn();
  ExpectAxis(view.x, -1, 1.25, 2.75, 5, "in again");
  ExpectAxis(view.y, -25, 31.25, 68.75, 125, "y with it");
}

// The value under the mouse becomes the middle of the new view. One notch forward divides the half
// span by 1.5, giving about -13.3..53.3; one notch back multiplies it to 75, giving -55..95. The
// whole range grows just enough to hold the view, so its upper end stays at 100 in both cases.
TEST(PhasePortraitView, WheelZoomsRoundTheMouse) {
  struct Case {
    int delta;
    double lo, hi, min, max;
  };
  // Mouse at column 20, row 80: the value 20 on both axes, half span 50.
  const Case cases[] = {
      {120, 20 - 50 / 1.5, 20 + 50 / 1.5, -50 / 1.5 + 20, 100},
      {-120, -55, 95, -55, 100},
  };
  for (const Case& c : cases) {
    PhasePortraitView view = SquareView();
    EXPECT_TRUE(view.ZoomByWheel(20, 80, c.delta)) << c.delta;
    ExpectAxis(view.x, std::min(c.min, 0.0), c.lo, c.hi, c.max, "x " + std::to_string(c.delta));
    ExpectAxis(view.y, std::min(c.min, 0.0), c.lo, c.hi, c.max, "y " + std::to_string(c.delta));
  }
  PhasePortraitView view = SquareView();
  // A zero delta must report that nothing changed, and leave both ranges alone.
  EXPECT_FALSE(view.ZoomByWheel(20, 80, 0));
  ExpectAxis(view.x, 0, 0, 100, 100, "delta 0");
}

TEST(PhasePortraitView, RubberBand) {
  struct Case {
    const char* name;
    int x2, y2;
    bool zoomed;
  };
  // The press is at (10, 10), so 18 is a drag of 8 pixels and 19 one of 9. Width alone is not
  // enough: a band with no height leaves the view as it was.
  const Case cases[] = {
      {"8 px ignored", 18, 18, false},
      {"9 px zooms", 19, 19, true},
      {"9 px across, no height", 19, 10, false},
      {"dragged up and left", 1, 1, true},
  };
  Trajectories list;
  list.Add(u"x", {{0, 0, 0}, {20, 40, 1}});
  for (const Case& c : cases) {
    PhasePortraitView view = SquareView();
    PPRubberBand band;
    band.Press(10, 10);
    band.Move(c.x2, c.y2);
    EXPECT_EQ(band.Release(view), c.zoomed) << c.name;
    // Release ends the drag whether or not it zoomed, so the band is ready for the next press.
    EXPECT_FALSE(band.down || band.dragging) << c.name;
    if (!c.zoomed) {
      ExpectAxis(view.x, 0, 0, 100, 100, c.name);
      continue;
    }
    // Corners are sorted because a drag up or left puts the release before the press.
    double left = std::min(10, c.x2), right = std::max(10, c.x2);
    double top = std::min(10, c.y2), bottom = std::max(10, c.y2);
    ExpectAxis(view.x, left, left, right, right, c.name);
    // Rows grow downwards, so the band's bottom gives the lower limit: rows 10..19 become the
    // values 81..90. The whole range shrinks to the band too, which is why the bars need restoring
    // afterwards.
    ExpectAxis(view.y, 100 - bottom, 100 - bottom, 100 - top, 100 - top, c.name);
    view.AutoScale(list.head);  // "Автомасштаб" restores both bars
    ExpectAxis(view.x, -1, -1, 21, 21, c.name);
    ExpectAxis(view.y, -2, -2, 42, 42, c.name);
  }
  PPRubberBand band;
  // Moving the mouse over the window without a button down must not start a band.
  EXPECT_FALSE(band.Move(50, 50)) << "no press, no drag";
}

// The mouse is projected on the segment and the foot kept within its ends; x, y and t are
// interpolated there. At column 105 the foot is the end (100, 50), 5 pixels away, so t is 1. The
// distance must be below 10 pixels, so exactly 10 misses.
TEST(PhasePortraitView, HitTest) {
  struct Case {
    const char* name;
    int mx, my;
    bool hit;
    double x, t;
  };
  // One segment from (0, 50) at t 0 to (100, 50) at t 1: row 50.
  const Case cases[] = {
      {"on the segment", 25, 50, true, 25, 0.25},
      {"5 px off", 25, 45, true, 25, 0.25},
      {"9 px off", 75, 59, true, 75, 0.75},
      {"exactly 10 px off", 25, 40, false, 0, 0},
      {"past its end", 105, 50, true, 100, 1},
      {"10 px past its end", 110, 50, false, 0, 0},
  };
  Trajectories list;
  PPPlot* first = list.Add(u"a", {{0, 50, 0}, {100, 50, 1}});
  list.Add(u"b", {{0, 50, 0}, {100, 50, 1}});  // equally near: the first wins
  PhasePortraitView view = SquareView();
  for (const Case& c : cases) {
    PPHit hit;
    // ASSERT, because the fields of the hit are compared next and mean nothing after a wrong
    // result.
    ASSERT_EQ(view.HitTest(list.head, c.mx, c.my, &hit), c.hit) << c.name;
    if (!c.hit) continue;
    EXPECT_DOUBLE_EQ(hit.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(hit.y, 50) << c.name;
    EXPECT_DOUBLE_EQ(hit.t, c.t) << c.name;
    EXPECT_EQ(hit.plot, first) << c.name;
  }

  // The nearer trajectory wins over an earlier one; a non-finite point takes its segments along.
  Trajectories two;
  // Value 45 is row 55, 5 pixels from the mouse, and value 52 is row 48, 2 pixels away. The third
  // trajectory runs through row 50 itself and would win if the segments next to its NaN counted.
  two.Add(u"far", {{0, 45, 0}, {100, 45, 1}});
  PPPlot* near = two.Add(u"near", {{0, 52, 0}, {100, 52, 1}});
  two.Add(u"gap", {{0, 50, 0}, {kNaN, 50, 1}, {100, 50, 2}});
  PPHit hit;
  ASSERT_TRUE(view.HitTest(two.head, 50, 50, &hit));
  EXPECT_EQ(hit.plot, near);
  Trajectories gap;
  gap.Add(u"gap", {{0, 50, 0}, {kNaN, 50, 1}, {100, 50, 2}});
  EXPECT_FALSE(view.HitTest(gap.head, 50, 50, &hit));
  EXPECT_FALSE(view.HitTest(nullptr, 50, 50, &hit));
}

TEST(PhasePortraitView, TrajectoryPath) {
  struct Case {
    const char* name;
    std::vector<PPPlot::Item> points;
    std::vector<PPPenStep> steps;
  };
  // Square view: column = x, row = 100 - y; inside is 0..99 on both.
  const Case cases[] = {
      {"inside, a repeated pixel drawn once",
       {{10, 90, 0}, {20, 80, 1}, {20, 80, 2}, {30, 70, 3}},
       {{false, 10, 10}, {true, 20, 20}, {true, 30, 30}}},
      {"entering and leaving; outside segments not drawn",
       {{-50, 50, 0}, {50, 50, 1}, {150, 50, 2}, {200, 50, 3}, {50, 50, 4}},
       {{false, -50, 50}, {true, 50, 50}, {true, 150, 50}, {false, 200, 50}, {true, 50, 50}}},
      {"column 100 and row 100 are outside", {{100, 50, 0}, {50, 0, 1}, {60, 0, 2}}, {}},
      {"a non-finite point takes both its segments",
       {{10, 50, 0}, {kNaN, 50, 1}, {20, 50, 2}, {30, 50, 3}, {40, kInf, 4}, {50, 50, 5}},
       {{false, 10, 50}, {false, 20, 50}, {true, 30, 50}, {false, 50, 50}}},
      {"a far point is clamped", {{50, 50, 0}, {1e300, 50, 1}},
       {{false, 50, 50}, {true, static_cast<int>(kMaxPlotPixel), 50}}},
  };
  PhasePortraitView view = SquareView();
  for (const Case& c : cases) {
    Trajectories list;
    std::vector<PPPenStep> steps = view.TrajectoryPath(*list.Add(u"x", c.points));
    // Stops here on a different length, since the loop indexes both lists together.
    ASSERT_EQ(steps.size(), c.steps.size()) << c.name;
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].line, c.steps[i].line) << c.name << " step " << i;
      EXPECT_EQ(steps[i].column, c.steps[i].column) << c.name << " step " << i;
      EXPECT_EQ(steps[i].row, c.steps[i].row) << c.name << " step " << i;
    }
  }
}

// Keeps the values alone so that a whole set of lines can be compared in one expectation.
std::vector<double> Values(const std::vector<PPGridLine>& lines) {
  std::vector<double> values;
  for (const PPGridLine& line : lines) values.push_back(line.value);
  return values;
}

// At 600 pixels for a span of 10 a step of 1 is 60 pixels, so value 1 is at column 60. On y the
// view starts at -0.25, which puts value 1 at row 600 - 75 = 525.
TEST(PhasePortraitView, GridLines) {
  PhasePortraitView view;
  view.width = view.height = 600;
  view.x.Set(0, 10);
  view.y.Set(-0.25, 9.75);
  // Step 1: column 0 is left of the margin, 10 is not inside the view.
  std::vector<PPGridLine> vertical = view.VerticalGridLines();
  EXPECT_EQ(Values(vertical), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(vertical.front().pixel, 60);
  // Row 585 (the value 0) lies in the bottom margin.
  std::vector<PPGridLine> horizontal = view.HorizontalGridLines();
  EXPECT_EQ(Values(horizontal), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(horizontal.front().pixel, 525);
  // A wider strip for long labels of the horizontal lines leaves out the vertical lines it covers.
  view.FitLeftStrip(20);
  EXPECT_EQ(view.left, 50) << "the strip is never narrower than 50";
  view.FitLeftStrip(100);
  // The strip is the label width plus 4. It now covers column 60, so the line for 1 goes and the
  // line for 2, at column 120, is the first left.
  EXPECT_EQ(view.left, 104);
  EXPECT_EQ(Values(view.VerticalGridLines()), (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9}));
  // Puts the margin back so the widened strip does not affect the checks below.
  view.left = pp_margin::kLeft;
  // The labels: "0" a quarter step from zero, one form with the step's digits.
  view.y.Set(-0.9e-9, 0.9e-9);
  std::u16string labels;
  for (const PPGridLine& line : view.HorizontalGridLines()) labels += line.label + u" ";
  EXPECT_EQ(labels, u"-8e-10 -6e-10 -4e-10 -2e-10 0 2e-10 4e-10 6e-10 8e-10 ");

  struct Case {
    const char* name;
    double lo, hi;
  };
  // Views where adding the step no longer moves the value, or where there is no step at all.
  const Case far[] = {
      {"[1e20, next double]", 1e20, std::nextafter(1e20, kInf)},
      {"[1e20, 1e20 + 1]: zero span", 1e20, 1e20 + 1},
      {"NaN", kNaN, 1},
      {"infinite", -kInf, kInf},
      {"reversed", 5, 1},
  };
  // A loop that adds the step until it passes the upper limit would not end where the sum stays
  // the same. Getting past these calls is half the check; one line at most is the other half.
  for (const Case& c : far) {
    view.x.Set(c.lo, c.hi);
    view.y.Set(c.lo, c.hi);
    EXPECT_LE(view.VerticalGridLines().size(), 1u) << c.name;
    EXPECT_LE(view.HorizontalGridLines().size(), 1u) << c.name;
  }
}

// A trajectory from -1e308 to 1e308 (a span no double holds) draws as one from -10 to 10 does:
// the same pixels, grid lines and hit; zooming out, and the scale of points at the largest
// doubles, stop at those doubles.
TEST(PhasePortraitView, TrajectoriesNearTheLargestDoubleDrawAsSmallOnes) {
  // Ten times this is 1e308, still a double, but the span of 2e308 overflows to infinity. The view
  // has to work without forming hi - lo directly.
  constexpr double kScale = 1e307;
  Trajectories small, huge;
  small.Add(u"x", {{-10, -10, 0}, {10, 10, 2}, {0, 5, 3}});
  huge.Add(u"x", {{-10 * kScale, -10 * kScale, 0}, {10 * kScale, 10 * kScale, 2}, {0, 5 * kScale, 3}});
  PhasePortraitView smallView, hugeView;
  for (PhasePortraitView* view : {&smallView, &hugeView}) view->width = view->height = 600;
  smallView.AutoScale(small.head);
  hugeView.AutoScale(huge.head);
  // The margin is a twentieth of 2e308, which is 1e307, so the limits are 11 times the scale.
  ExpectAxis(hugeView.x, -11 * kScale, -11 * kScale, 11 * kScale, 11 * kScale, "x");
  for (int64_t i = 0; i < huge.head->points.count; ++i) {
    const PPPlot::Item& p = huge.head->points.items[i];
    EXPECT_EQ(hugeView.Column(p.x), smallView.Column(p.x / kScale)) << p.t;
    EXPECT_EQ(hugeView.Row(p.y), smallView.Row(p.y / kScale)) << p.t;
  }
  EXPECT_NEAR(hugeView.ColumnValue(300) / kScale, smallView.ColumnValue(300), 1e-12);
  for (bool vertical : {true, false}) {
    const std::vector<PPGridLine> smallLines =
        vertical ? smallView.VerticalGridLines() : smallView.HorizontalGridLines();
    const std::vector<PPGridLine> hugeLines = vertical ? hugeView.VerticalGridLines() : hugeView.HorizontalGridLines();
    ASSERT_EQ(hugeLines.size(), smallLines.size()) << vertical;
    for (size_t i = 0; i < hugeLines.size(); ++i) EXPECT_EQ(hugeLines[i].pixel, smallLines[i].pixel) << vertical << i;
  }
  PPHit hit;
  // The point (-5, -5) is a quarter of the way along the first segment, whose t runs from 0 to 2,
  // hence t = 0.5. The tolerances allow for rounding to whole pixels, one of which is about 0.037
  // scaled units.
  ASSERT_TRUE(hugeView.HitTest(huge.head, hugeView.Column(-5 * kScale), hugeView.Row(-5 * kScale), &hit));
  EXPECT_NEAR(hit.x / kScale, -5, 0.1);
  EXPECT_NEAR(hit.t, 0.5, 0.01);
  // Exactly the largest doubles (EXPECT_DOUBLE_EQ would take an infinity for them).
  for (int i = 0; i < 3; ++i) hugeView.ZoomOut();
  EXPECT_EQ(hugeView.x.lo, -DBL_MAX);
  EXPECT_EQ(hugeView.x.hi, DBL_MAX);
  // The zoom still reports success although the lower limit cannot move further.
  EXPECT_TRUE(hugeView.ZoomByWheel(300, 300, -120));
  EXPECT_EQ(hugeView.x.lo, -DBL_MAX);
  EXPECT_FALSE(hugeView.VerticalGridLines().empty());
  Trajectories largest;
  // No room is left for a margin, so the scale ends on the points themselves.
  largest.Add(u"x", {{-DBL_MAX, 0, 0}, {DBL_MAX, 1, 1}});
  hugeView.AutoScale(largest.head);
  EXPECT_EQ(hugeView.x.lo, -DBL_MAX);
  EXPECT_EQ(hugeView.x.hi, DBL_MAX);
}

// Passes `budget` bytes on, then fails every write.
class FailingStream : public CStream {
 public:
  explicit FailingStream(int64_t budget) : budget_(budget) {}
  // A write that crosses the budget passes on the part that fits and returns this smaller count: 6
  // bytes with 2 left return 2, and later writes return 0. The caller therefore sees a short
  // count, not necessarily -1, and has to compare it with what it asked for.
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t part = std::min(count, budget_);
    budget_ -= part;
    return target.Write(buffer, part) == part ? part : -1;
  }
  int64_t Read(void*, int64_t) override { return -1; }
  int64_t Seek(int64_t offset, int origin) override { return target.Seek(offset, origin); }
  CMemoryStream target;

 private:
  int64_t budget_;
};

std::u16string Written(CMemoryStream& stream) {
  // The size is in bytes and a UTF-16 unit takes two, hence the division. The string is a copy, so
  // it does not depend on the stream afterwards.
  return std::u16string(reinterpret_cast<const char16_t*>(stream.GetData()), stream.GetSize() / 2);
}

// Trajectories stand side by side, three columns each, with the name in the first of its three
// cells. The rows run to the longest trajectory. Here a has two points and b four, so the last
// rows keep a's three tabs and leave its cells empty, which holds b in its own columns.
TEST(PhasePortraitView, WriteExport) {
  Trajectories list;
  list.Add(u"a", {{1, 2, 0}, {1.5, -2.5e-7, 0.001}});
  list.Add(u"b", {{0, 0, 0}, {1, 1, 1}, {2, 4, 2}, {3, 9, 3}});
  const std::u16string expected =
      u"a : dX/dt\t\t\tb : dX/dt\t\t\r\n"
      u"x\ty\tt\tx\ty\tt\r\n"
      u"1\t2\t0\t0\t0\t0\r\n"
      u"1.5\t-2.5e-07\t0.001\t1\t1\t1\r\n"
      u"\t\t\t2\t4\t2\r\n"
      u"\t\t\t3\t9\t3\r\n";
  CMemoryStream stream;
  ASSERT_TRUE(WriteExport(stream, list.head));
  EXPECT_EQ(Written(stream), expected);

  // A write failing anywhere is reported.
  const int64_t total = static_cast<int64_t>(expected.size() * 2);
  // Tries each cut between two UTF-16 units, from nothing written to all but the last unit, so no
  // write in the export can lose its result unnoticed.
  for (int64_t budget = 0; budget < total; budget += 2) {
    FailingStream failing(budget);
    EXPECT_FALSE(WriteExport(failing, list.head)) << "budget " << budget;
  }
  // With just enough budget the export succeeds, which shows that the failures above come from the
  // missing bytes.
  FailingStream exact(total);
  EXPECT_TRUE(WriteExport(exact, list.head));

  CMemoryStream empty;
  // An empty list still gets its two heading lines, both blank.
  ASSERT_TRUE(WriteExport(empty, nullptr));
  EXPECT_EQ(Written(empty), u"\r\n\r\n");
}

}  // namespace
