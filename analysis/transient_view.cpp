// The transient-process window's scales, pixel mappings, hit test and zooming.
#include "analysis/transient_view.h"

#include <algorithm>
#include <cmath>

#include "analysis/plot_helpers.h"
#include "model/span.h"

namespace M = plot_margin;

namespace {

// A curve whose largest magnitude is below this gets absMax 1, so that dividing by absMax stays
// harmless.
constexpr double kLeastAbsMax = 1e-12;
// Starting top of the common range: absolute curves that are all zero still get a span above zero.
constexpr double kLeastRangeMax = 1e-9;
constexpr double kFlatPercent = 1e-4;     // percent curves within this of 0 count as all zero
constexpr double kPercentScale = 100.0;
constexpr double kHitDistance = 40.0;     // pixels from a sample that still hover its curve
constexpr int kLeastZoomRect = 8;         // a rubber band must be wider and higher than this
constexpr double kZoomFactor = 1.5;
constexpr double kZoomedFraction = 10000.0;  // a window narrower by span/10000 counts as zoomed
constexpr double kValueWheelUnits = 1024.0;
constexpr double kTimeWheelUnits = 4096.0;
constexpr double kLastPartOfRun = 100.0;     // a band past the end shows the last hundredth

// Grid lines of one axis at most: the axis step gives about ten, so this only stops a view whose
// values no longer move by a step from drawing the same line forever.
constexpr int kMaxGridLines = 1000;

}  // namespace

// At least one column, because TimeToX and XToTime scale by this width and XToTime divides by it.
int PlotWidth(const HtView& view) { return std::max(view.width - view.left - M::kRight, 1); }

int LeftMarginFor(int widestLabel) {
  return std::max(M::kLeft, widestLabel + M::kValueLabelGap + M::kLabelInset);
}

int ClampPixel(double v) {
  // NaN would pass through the clamp, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  // The cast drops the fraction, so callers that want rounding add 0.5 first.
  return static_cast<int>(std::clamp(v, -kMaxPlotPixel, kMaxPlotPixel));
}

void SafeSpan(double& lo, double& hi) {
  if (lo < hi && std::isfinite(lo) && std::isfinite(hi)) return;
  // Equal ends 5 and 5 become 4..6; an infinite or NaN lo gives -1..1.
  double centre = std::isfinite(lo) ? lo : 0;
  lo = centre - 1;
  hi = centre + 1;
}

void ComputeScales(HtView& view, ArrayOf<HtPlot*>& plots) {
  // Percent curves collect in lo and hi as fractions of their absMax, the others in rangeMin and
  // rangeMax. Both start at zero, so the range includes the zero axis.
  double rangeMin = 0, rangeMax = kLeastRangeMax, lo = 0, hi = 0;
  bool anyAbsolute = false;
  for (int64_t i = 0; i < plots.count; ++i) {
    HtPlot* plot = plots.items[i];
    plot->absMax = std::max(std::fabs(plot->minimum), std::fabs(plot->maximum));
    // The negated test also catches NaN. Hidden curves get their absMax too, since they are
    // skipped after this.
    if (!(plot->absMax >= kLeastAbsMax)) plot->absMax = 1;
    if (!plot->shown) continue;
    if (plot->scaleMode == 1) {
      lo = std::min(lo, plot->minimum / plot->absMax);
      hi = std::max(hi, plot->maximum / plot->absMax);
    } else {
      rangeMin = std::min(rangeMin, plot->minimum);
      rangeMax = std::max(rangeMax, plot->maximum);
      anyAbsolute = true;
    }
  }
  // With percent curves alone the axis is in percent: a curve of -2..4 has absMax 4 and gives
  // -50..100. Flat curves, or none shown, give 0..100.
  if (!anyAbsolute) {
    if (hi < kFlatPercent && lo >= -kFlatPercent) {
      hi = 1;
      lo = 0;
    }
    rangeMin = lo * kPercentScale;
    rangeMax = hi * kPercentScale;
  }
  view.rangeMagnitude = std::max(std::fabs(rangeMin), std::fabs(rangeMax));
  // In a mixed view the percent curves are stretched to the common magnitude: absolute 0..20 with
  // a percent curve of fractions -0.5..1 gives -10..20. ValueToY relies on this same magnitude.
  view.rangeMin = std::min(rangeMin, lo * view.rangeMagnitude);
  view.rangeMax = std::max(rangeMax, hi * view.rangeMagnitude);
  view.viewMin = view.rangeMin;
  view.viewMax = view.rangeMax;
}

int TimeToX(const HtView& view, double t) {
  // Copies, so that SafeSpan widens the window for the mapping and leaves the view as it is.
  double a = view.viewStart, b = view.viewEnd;
  SafeSpan(a, b);
  return ClampPixel((t - a) * PlotWidth(view) / (b - a) + 0.5) + view.left;
}

double XToTime(const HtView& view, int x) {
  double a = view.viewStart, b = view.viewEnd;
  SafeSpan(a, b);
  // Takes the middle of the column: with 0..10 over 100 columns and left 50, x = 100 gives 5.05.
  return (x + 0.5 - view.left) * (b - a) / PlotWidth(view) + a;
}

int PlainValueToY(const HtView& view, double v) {
  double lo = view.viewMin, hi = view.viewMax;
  SafeSpan(lo, hi);
  // Rows count downwards, so the result is taken from the height: at height 300 viewMin falls on
  // row 270 and viewMax on row 20.
  return view.height - ClampPixel(spans::ScaledFraction(v, lo, hi, view.height - M::kVerticalTotal) + 0.5) -
         M::kBottom;
}

int ValueToY(const HtView& view, const HtPlot& plot, double v) {
  // The curve's absMax lands on rangeMagnitude: with absMax 4 and magnitude 100, the value 2 is
  // drawn at 50.
  if (plot.scaleMode == 1) v = spans::ProductOver(v, view.rangeMagnitude, plot.absMax);
  return PlainValueToY(view, v);
}

int BandValueToY(int bandTop, int bandHeight, const HtPlot& plot, double v) {
  double lo = plot.minimum, hi = plot.maximum;
  SafeSpan(lo, hi);
  // Leaves 10 rows free at both ends of the band, below the minimum and above the maximum.
  return bandTop + bandHeight - ClampPixel(spans::ScaledFraction(v, lo, hi, bandHeight - M::kBandInner)) -
         M::kBandBottom;
}

// Both edges come from the same division, so neighbouring bands meet without gaps: 100 rows for 3
// curves give heights 33, 33 and 34.
void BandRows(int k, int n, int height, int* top, int* bandHeight) {
  if (n < 1) n = 1;
  *top = k * height / n;
  *bandHeight = (k + 1) * height / n - *top;
}

int CountShown(const ArrayOf<HtPlot*>& plots) {
  int n = 0;
  for (int64_t i = 0; i < plots.count; ++i)
    if (plots.items[i]->shown) ++n;
  return n;
}

std::vector<AxisGridLine> TimeGridLines(const HtView& view) {
  std::vector<AxisGridLine> lines;
  const double s = GetAxisStep(view.viewEnd - view.viewStart);
  // Number of the first multiple of the step inside the view: start 3 and step 2 give 2, a line at
  // 4.
  const double first = std::ceil(view.viewStart / s);
  if (!(s > 0) || !std::isfinite(s) || !std::isfinite(first)) return lines;
  const AxisLabelFormat format = ChooseAxisLabelFormat(first * s, view.viewEnd + s, s);
  for (int i = 0; i < kMaxGridLines; ++i) {
    // Multiplied afresh for each line, so rounding errors do not add up along the axis.
    const double t = (first + i) * s;
    if (!(t <= view.viewEnd + s)) break;
    const int x = TimeToX(view, t);
    if (x > view.width - M::kRightStop) break;
    lines.push_back({x, t, AxisGridIndex(t, s), FormatAxisLabel(t, format)});
  }
  return lines;
}

std::vector<AxisGridLine> ValueGridLines(const HtView& view, const HtPlot* bandCurve, int bandTop, int bandHeight) {
  std::vector<AxisGridLine> lines;
  // A band is scaled by its curve's own limits, the common axes by the current value window.
  const double lo = bandCurve ? bandCurve->minimum : view.viewMin;
  const double hi = bandCurve ? bandCurve->maximum : view.viewMax;
  const double s = AxisStepBetween(lo, hi);
  const double first = std::ceil(lo / s);
  if (!(s > 0) || !std::isfinite(s) || !std::isfinite(first)) return lines;
  // A range up to the largest double has its last line beyond it: the labels' form is chosen
  // within doubles.
  const AxisLabelFormat format = ChooseAxisLabelFormat(first * s, spans::WithinDoubles(hi + s), s);
  const int stop = bandCurve ? bandTop : M::kTop;
  for (int i = 0; i < kMaxGridLines; ++i) {
    const double v = (first + i) * s;
    // Where hi + s overflows to infinity this test still passes for finite values; the row test or
    // the line limit then ends the loop.
    if (!(hi + s > v)) break;
    const int y = bandCurve ? BandValueToY(bandTop, bandHeight, *bandCurve, v) : PlainValueToY(view, v);
    if (y < stop) break;
    lines.push_back({y, v, AxisGridIndex(v, s), FormatAxisLabel(v, format)});
  }
  return lines;
}

HtPlot* HitTestPlots(const HtView& view, const ArrayOf<HtPlot*>& plots, double t, int y, double* value,
                     int* bandTop, int* bandHeight) {
  *bandTop = 0;
  *bandHeight = view.height;
  // The sample at or before t: 0.37 with step 0.1 gives index 3. It stays a double until it is
  // known to be below the count, so the later cast is in range.
  double index = std::floor(t / view.step);
  // Refuses NaN as well as negative times.
  if (!(index >= 0)) return nullptr;
  const int shown = CountShown(plots);
  double best = kHitDistance;
  HtPlot* result = nullptr;
  int k = -1;
  for (int64_t j = 0; j < plots.count; ++j) {
    HtPlot* plot = plots.items[j];
    if (!plot->shown) continue;
    // Counted before the sample checks, because a shown curve without a sample here still occupies
    // its band.
    ++k;
    if (index >= static_cast<double>(plot->count)) continue;
    double v = plot->samples[static_cast<uint64_t>(index)];
    if (!std::isfinite(v)) continue;
    int top = 0, h = view.height;
    int row;
    if (view.separate) {
      BandRows(k, shown, view.height, &top, &h);
      row = BandValueToY(top, h, *plot, v);
    } else {
      row = ValueToY(view, *plot, v);
    }
    double distance = std::fabs(static_cast<double>(y) - row);
    // Strict, so the earlier curve wins a tie and a distance of exactly 40 is a miss. `value` is
    // written on a hit and otherwise left alone.
    if (distance < best) {
      best = distance;
      result = plot;
      *value = v;
      if (view.separate) {
        *bandTop = top;
        *bandHeight = h;
      }
    }
  }
  return result;
}

bool IsValueZoomed(const HtView& view) {
  // The margin keeps rounding differences from counting as a zoom. Separate bands ignore the value
  // window, so they are not value-zoomed.
  double margin = spans::DifferenceOver(view.viewMax, view.viewMin, kZoomedFraction);
  return !view.separate && (view.viewMin > view.rangeMin + margin || view.viewMax < view.rangeMax - margin);
}

bool IsZoomed(const HtView& view) {
  return view.viewStart > 0 || view.time > view.viewEnd || IsValueZoomed(view);
}

bool ZoomToRect(HtView& view, int x1, int y1, int x2, int y2) {
  if (std::abs(x1 - x2) <= kLeastZoomRect || std::abs(y1 - y2) <= kLeastZoomRect) return false;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  double a = XToTime(view, x1), b = XToTime(view, x2);
  // A band starting before 0 is shifted and keeps its width: -1..3 becomes 0..4. One passing the
  // end is cut there instead.
  if (a < 0) {
    b -= a;
    a = 0;
  }
  if (b > view.time) {
    // A band wholly past the end shows the last hundredth: 49.5..50 of a run of 50.
    if (a >= view.time) a = std::max(0.0, view.time - view.time / kLastPartOfRun);
    b = view.time;
  }
  double lo = view.viewMin, hi = view.viewMax;
  SafeSpan(lo, hi);
  const double rows = std::max(view.height - M::kVerticalTotal, 1);
  // Inverse of PlainValueToY, with its rounding half taken off. After the swap y1 is the upper row
  // and so gives the larger value.
  double top = spans::Along(lo, hi, view.height - y1 - M::kBottom - 0.5, rows);
  double bottom = spans::Along(lo, hi, view.height - y2 - M::kBottom - 0.5, rows);
  bottom = std::max(view.rangeMin, bottom);
  if (top > view.rangeMax) {
    top = view.rangeMax;
    if (bottom >= view.rangeMax)
      bottom = std::max(view.rangeMin,
                        view.rangeMax - spans::DifferenceOver(view.rangeMax, view.rangeMin, kLastPartOfRun));
  }
  // Stored at the end, since the conversions above must all read the old window.
  view.viewStart = a;
  view.viewEnd = b;
  view.viewMin = bottom;
  view.viewMax = top;
  return true;
}

namespace {

// Shifts the time window into 0..time where it sticks out.
void ShiftIntoRun(HtView& view) {
  // The start is mended first; in a window wider than the run, mending the end then pushes the
  // start below 0 again.
  if (view.viewStart < 0) {
    view.viewEnd -= view.viewStart;
    view.viewStart = 0;
  }
  if (view.viewEnd > view.time) {
    view.viewStart -= view.viewEnd - view.time;
    view.viewEnd = view.time;
  }
}

}  // namespace

void ZoomInAt(HtView& view, int x) {
  // Read before the window changes. With 0..30 and a click at 6, the new window -4..16 is shifted
  // to 0..20, so the point is not centred near the ends.
  double c = XToTime(view, x);
  double half = (view.viewEnd - view.viewStart) / kZoomFactor * 0.5;
  view.viewStart = c - half;
  view.viewEnd = c + half;
  ShiftIntoRun(view);
}

void ZoomOut(HtView& view) {
  double c = (view.viewStart + view.viewEnd) / 2;
  double half = (view.viewEnd - view.viewStart) * kZoomFactor * 0.5;
  view.viewStart = c - half;
  view.viewEnd = c + half;
  ShiftIntoRun(view);
  // With time 50, the window 5..45 grows to -5..55, is shifted to -10..50 and ends as 0..50.
  if (view.viewStart < 0) view.viewStart = 0;
}

bool ScrollByWheel(HtView& view, int delta) {
  if (delta == 0) return false;
  // A zoomed value window takes the wheel first; time scrolls when the values are not zoomed.
  if (IsValueZoomed(view)) {
    const double move = spans::PartOfSpan(view.viewMin, view.viewMax, delta, kValueWheelUnits);
    double s = std::min(view.rangeMax, std::max(view.rangeMin, view.viewMin + move) -
                                           view.viewMin + view.viewMax) -
               view.viewMax;
    view.viewMin += s;
    view.viewMax += s;
    return true;
  }
  double margin = (view.viewEnd - view.viewStart) / kZoomedFraction;
  if (view.viewStart > margin || view.viewEnd < view.time - margin) {
    // The shift that both limits allow, added to both ends so the width stays. With time 100,
    // window 90..98 and delta -120 the wish is about 2.93, but the end stops at 100, so s is 2.
    double s = std::min(view.time, std::max(0.0, view.viewStart - delta * view.time / kTimeWheelUnits) -
                                       view.viewStart + view.viewEnd) -
               view.viewEnd;
    view.viewStart += s;
    view.viewEnd += s;
    return true;
  }
  return false;
}

// Uses the range set by ComputeScales, which must have run for the current curves. IsZoomed is
// false afterwards, as each edge equals its limit.
void ResetZoom(HtView& view) {
  view.viewStart = 0;
  view.viewEnd = view.time;
  view.viewMin = view.rangeMin;
  view.viewMax = view.rangeMax;
}
