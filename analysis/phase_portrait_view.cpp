// The phase-portrait window's view: mapping, scaling, zooming, hit test, grid and export table.
#include "analysis/phase_portrait_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/limits.h"
#include "analysis/plot_helpers.h"
#include "analysis/table_number.h"
#include "analysis/transient_view.h"
#include "model/span.h"
#include "model/stream.h"

namespace L = analysis_limits;

namespace {

// Converts between trajectory values and window pixels, and builds scaling, zooming, hit testing,
// pen paths and grid lines on that one mapping. The visible range is lo..hi of the two axes;
// together with width and height it must be set before pixels are asked for. Paths and grid lines
// are returned as data for the caller to draw. PPRubberBand turns press, move and release into a
// call of ZoomToRect, and PortraitTable lays the trajectories side by side as tab-separated rows.
constexpr double kWheelFactor = 1.5;
// Spans below this get a margin of 1 (a trajectory that stays at one point is centred).
constexpr double kLeastScaledSpan = 1e-6;
constexpr double kMarginDivisor = 20.0;

// Pixels for `v` on lo..hi over `pixels`: a zero span counts as +-1 around lo.
int ToPixel(double v, double lo, double hi, int pixels) {
  // lo and hi are copies, so adjusting a span here leaves the axis itself unchanged.
  SafeSpan(lo, hi);
  return ClampPixel(spans::ScaledFraction(v, lo, hi, pixels));
}

double FromPixel(double pixel, double lo, double hi, int pixels) {
  SafeSpan(lo, hi);
  // A window without width or height is treated as one pixel, which keeps the divisor above zero.
  return spans::Along(lo, hi, pixel, std::max(pixels, 1));
}

double Margin(double lo, double hi) {
  // A twentieth of the span goes on each side: 0..40 gets 2 and is shown as -2..42. The comparison
  // below is made on the margin, so spans under 2e-5 get the margin of 1.
  double margin = spans::DifferenceOver(hi, lo, kMarginDivisor);
  return margin < kLeastScaledSpan ? 1.0 : margin;
}

// Zooming out stops at the largest doubles: beyond them there is nothing to show.
void ZoomAxis(PPAxis& axis, double quarters) {
  // With quarters = 1 the range 0..8 grows to -2..10, with -1 it shrinks to 2..6. The two are not
  // inverse: zooming 2..6 out again gives 1..7.
  double quarter = spans::DifferenceOver(axis.hi, axis.lo, 4) * quarters;
  axis.Show(spans::WithinDoubles(axis.lo - quarter), spans::WithinDoubles(axis.hi + quarter));
}

void WheelAxis(PPAxis& axis, double centre, double factor) {
  // The value under the cursor becomes the middle of the new range: 0..6 around 4 with factor 1.5
  // has a half span of 4.5 and turns into -0.5..8.5.
  double half = spans::DifferenceOver(axis.hi, axis.lo, 2) * factor;
  axis.Show(spans::WithinDoubles(centre - half), spans::WithinDoubles(centre + half));
}

// Multiples of the axis step inside lo..hi, computed from their index (adding the step would never
// end where a step no longer moves the value) and capped.
template <typename ToPixelFn, typename SkipFn, typename StopFn>
std::vector<PPGridLine> GridLines(double lo, double hi, ToPixelFn pixelOf, SkipFn skip, StopFn stop, int limitPixel) {
  std::vector<PPGridLine> lines;
  double step = AxisStepBetween(lo, hi);
  // Written as a negated comparison so that a NaN step is refused too.
  if (!(step > 0) || !std::isfinite(step)) return lines;
  // The index of the first multiple not below lo: for lo = 0.3 and a step of 0.5 it is 1, so the
  // first line is at 0.5.
  double first = std::ceil(lo / step);
  if (!std::isfinite(first)) return lines;
  const AxisLabelFormat format = ChooseAxisLabelFormat(first * step, hi, step);
  double previous = -INFINITY;
  for (int i = 0; i < L::kMaxPortraitGridLines; ++i) {
    double v = (first + i) * step;
    if (!(v < hi)) break;
    // Where the step is finer than the spacing of doubles, neighbouring indexes round to the same
    // value; such repeats are dropped but still count towards the cap.
    if (v <= previous) continue;
    previous = v;
    int pixel = pixelOf(v);
    // `skip` passes over a single line and goes on, while `stop` ends the loop. Values rise, so
    // `stop` has to test the edge that rising values leave by: the right one for columns, the top
    // one for rows.
    if (skip(pixel, limitPixel)) continue;
    if (stop(pixel, limitPixel)) break;
    lines.push_back({pixel, v, AxisGridIndex(v, step), FormatAxisLabel(v, format)});
  }
  return lines;
}

}  // namespace

// min and max only ever widen here, so they cover every range shown since the last Set, which
// starts them afresh.
void PPAxis::Show(double newLo, double newHi) {
  lo = newLo;
  hi = newHi;
  min = std::min(min, lo);
  max = std::max(max, hi);
}

void PPAxis::Set(double newLo, double newHi) {
  min = lo = newLo;
  max = hi = newHi;
}

int PhasePortraitView::Column(double v) const { return ToPixel(v, x.lo, x.hi, width); }

// Rows count downwards while values grow upwards, hence the subtraction: with height 200 and y
// from 0 to 10, the value 2.5 lands on row 150. RowValue undoes the same flip.
int PhasePortraitView::Row(double v) const { return height - ToPixel(v, y.lo, y.hi, height); }

double PhasePortraitView::ColumnValue(double column) const { return FromPixel(column, x.lo, x.hi, width); }

double PhasePortraitView::RowValue(double row) const { return FromPixel(height - row, y.lo, y.hi, height); }

// A point with a NaN or infinite coordinate has no pixel; false is returned and the outputs are
// left untouched.
bool PhasePortraitView::PointPixel(const PPPlot::Item& point, int* column, int* row) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  *column = Column(point.x);
  *row = Row(point.y);
  return true;
}

void PhasePortraitView::AutoScale(const PPPlot* plots) {
  double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
  for (const PPPlot* plot = plots; plot; plot = plot->next) {
    for (int64_t i = 0; i < plot->points.count; ++i) {
      const PPPlot::Item& p = plot->points.items[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
  }
  // The limits are still crossed only if no finite point was found. Both axes then use -1..1,
  // which the margin widens to -1.1..1.1.
  if (xMin > xMax) {
    xMin = yMin = -1;
    xMax = yMax = 1;
  }
  double mx = Margin(xMin, xMax), my = Margin(yMin, yMax);
  x.Set(spans::WithinDoubles(xMin - mx), spans::WithinDoubles(xMax + mx));
  y.Set(spans::WithinDoubles(yMin - my), spans::WithinDoubles(yMax + my));
}

void PhasePortraitView::ZoomOut() {
  ZoomAxis(x, 1);
  ZoomAxis(y, 1);
}

void PhasePortraitView::ZoomIn() {
  ZoomAxis(x, -1);
  ZoomAxis(y, -1);
}

bool PhasePortraitView::ZoomByWheel(int mx, int my, int delta) {
  if (delta == 0) return false;
  double factor = delta < 0 ? kWheelFactor : 1 / kWheelFactor;
  double cx = ColumnValue(mx), cy = RowValue(my);
  WheelAxis(x, cx, factor);
  WheelAxis(y, cy, factor);
  return true;
}

bool PhasePortraitView::ZoomToRect(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return false;
  // All four values are read before either axis is set, because ColumnValue and RowValue depend on
  // the ranges being replaced. The larger row is lower in the window, so y2 gives the bottom
  // value.
  double left = ColumnValue(x1), right = ColumnValue(x2);
  double bottom = RowValue(y2), top = RowValue(y1);
  x.Set(left, right);
  y.Set(bottom, top);
  return true;
}

// Finds the segment nearest to the mouse within the snap distance, comparing squared pixel
// distances; on a tie the earlier segment stays. `out` is written only when a closer segment turns
// up, so it is unchanged when the result is false. A trajectory of one point has no segment to
// hit.
bool PhasePortraitView::HitTest(const PPPlot* plots, int mx, int my, PPHit* out) const {
  double best = L::kPortraitSnapDistanceSq;
  for (const PPPlot* plot = plots; plot; plot = plot->next) {
    // Each point is mapped once and kept as the next segment's first end.
    int ax = 0, ay = 0, bx = 0, by = 0;
    bool aFinite = plot->points.count > 0 && PointPixel(plot->points.items[0], &ax, &ay);
    for (int64_t i = 0; i + 1 < plot->points.count; ++i, ax = bx, ay = by) {
      const PPPlot::Item& a = plot->points.items[i];
      const PPPlot::Item& b = plot->points.items[i + 1];
      bool bFinite = PointPixel(b, &bx, &by);
      bool bothFinite = aFinite && bFinite;
      // Handed on before the `continue`, so a non-finite point drops the segments on both sides of
      // it and the search resumes at the next finite pair.
      aFinite = bFinite;
      if (!bothFinite) continue;
      double d = SegmentDistanceSq(mx, my, ax, ay, bx, by);
      if (!(d < best)) continue;
      best = d;
      // The fraction along the segment is measured in pixels but applied to the stored values, so
      // x, y and t are not rounded to the pixel grid. With t running from 2 to 4, a fraction of
      // 0.25 gives 2.5.
      double u = SegmentProjection(mx, my, ax, ay, bx, by);
      out->x = spans::PointAcross(a.x, b.x, u);
      out->y = spans::PointAcross(a.y, b.y, u);
      out->t = spans::PointAcross(a.t, b.t, u);
      out->plot = plot;
    }
  }
  return best < L::kPortraitSnapDistanceSq;
}

// Each step is a pen move (false) or a line (true) to a pixel. A segment is kept when at least one
// of its ends is inside the window, and a non-finite point breaks the line, so the next point
// starts a new piece.
std::vector<PPPenStep> PhasePortraitView::TrajectoryPath(const PPPlot& plot) const {
  std::vector<PPPenStep> steps;
  bool havePrevious = false, previousInside = false;
  int pc = 0, pr = 0;
  for (int64_t i = 0; i < plot.points.count; ++i) {
    int c, r;
    if (!PointPixel(plot.points.items[i], &c, &r)) {
      havePrevious = false;
      continue;
    }
    bool inside = c >= 0 && c < width && r >= 0 && r < height;
    if (!havePrevious) {
      if (inside) steps.push_back({false, c, r});
    } else if (inside || previousInside) {
      // The previous point was outside, so the pen may not be there yet and must be moved before
      // the line is drawn.
      if (!previousInside) steps.push_back({false, pc, pr});
      // Points that fall on the same pixel add no line, which keeps the path short for dense
      // trajectories.
      if (c != pc || r != pr) steps.push_back({true, c, r});
    }
    havePrevious = true;
    previousInside = inside;
    pc = c;
    pr = r;
  }
  return steps;
}

std::vector<PPGridLine> PhasePortraitView::VerticalGridLines() const {
  return GridLines(
      x.lo, x.hi, [this](double v) { return Column(v); }, [this](int c, int) { return c < left; },
      [](int c, int w) { return c > w; }, width);
}

std::vector<PPGridLine> PhasePortraitView::HorizontalGridLines() const {
  return GridLines(
      y.lo, y.hi, [this](double v) { return Row(v); }, [](int r, int h) { return r > h - pp_margin::kBottom; },
      [](int r, int) { return r < 0; }, height);
}

// The strip widens for long labels but never drops below its default. VerticalGridLines leaves out
// columns inside it, so it should be fitted before those lines are requested.
void PhasePortraitView::FitLeftStrip(int widestLabel) {
  left = std::max(pp_margin::kLeft, widestLabel + pp_margin::kLabelGap + pp_margin::kLabelInset);
}

void PPRubberBand::Press(int x, int y) {
  x1 = x2 = x;
  y1 = y2 = y;
  down = true;
  dragging = false;
}

bool PPRubberBand::Move(int x, int y) {
  if (!down) return false;
  // Movement up to the threshold still counts as a click. Once it is exceeded the drag stays on,
  // even if the mouse returns to where it was pressed.
  if (!dragging && (std::abs(x - x1) > L::kPortraitDragThreshold || std::abs(y - y1) > L::kPortraitDragThreshold))
    dragging = true;
  if (dragging) {
    x2 = x;
    y2 = y;
  }
  return dragging;
}

bool PPRubberBand::Release(PhasePortraitView& view) {
  // Without a drag ZoomToRect is not called, so a plain click leaves the view alone. The flags are
  // cleared in either case.
  bool zoomed = dragging && view.ZoomToRect(x1, y1, x2, y2);
  down = dragging = false;
  return zoomed;
}

// Only pointers are kept, so the trajectories must outlive the table. points_ is the length of the
// longest one and sets the number of point rows.
PortraitTable::PortraitTable(const PPPlot* plots) {
  for (const PPPlot* plot = plots; plot; plot = plot->next) {
    plots_.push_back(plot);
    points_ = std::max(points_, plot->points.count);
  }
}

// Each branch yields three cells per trajectory, so the columns stay aligned: of two trajectories
// with 3 and 1 points, the shorter one adds two bare TABs to the later rows.
void PortraitTable::AppendRow(int64_t index, std::u16string& text) const {
  for (size_t k = 0; k < plots_.size(); ++k) {
    if (k > 0) text += u'\t';
    if (index == 0) {
      text += plots_[k]->GetLabel();
      text += u"\t\t";
    } else if (index == 1) {
      text += u"x\ty\tt";
    } else if (index - kHeadingRows < plots_[k]->points.count) {
      const PPPlot::Item& p = plots_[k]->points.items[index - kHeadingRows];
      text += GeneralTableCells({p.x, p.y, p.t});
    } else {
      text += u"\t\t";
    }
  }
  text += u"\r\n";
}

int64_t PortraitTable::MostChars() const {
  std::u16string heading;
  AppendRow(0, heading);
  AppendRow(1, heading);
  // Three numbers and their two TABs a trajectory, a TAB between trajectories, CR LF.
  const int64_t trajectories = static_cast<int64_t>(plots_.size());
  // Each trajectory is charged three numbers, two TABs and one separator. The last has no
  // separator but the row ends in CR LF, hence the + 1: two trajectories need 5 TABs and 2 end
  // characters, and 2 * 3 + 1 = 7.
  const int64_t rowChars = trajectories * (3 * kTableNumberMostChars + 3) + 1;
  return TableCharsBound(static_cast<int64_t>(heading.size()), points_, rowChars);
}

bool WriteExport(CStream& stream, const PPPlot* plots) { return WriteTableRows(stream, PortraitTable(plots)); }
