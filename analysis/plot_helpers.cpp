// Grid steps and segment geometry for the plotting windows.
#include "analysis/plot_helpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/format.h"

namespace {

// The step for a span of r·p, p its decade.
double StepOfDecade(double r, double p) {
  if (r < 1.2) return 0.1 * p;
  if (r < 2) return 0.2 * p;
  if (r < 7) return 0.5 * p;
  return p;
}

}  // namespace

double GetAxisStep(double span) {
  if (!(span > 0) || !std::isfinite(span)) return std::numeric_limits<double>::quiet_NaN();
  double p = std::pow(10.0, std::floor(std::log10(span)));
  return StepOfDecade(span / p, p);
}

double AxisStepBetween(double lo, double hi) {
  // A span no double holds lies between the largest double and twice it (1.8e308 to 3.6e308): its
  // decade is 10^308, written as the literal so that every build reads the same step.
  constexpr double kDecadeBeyondDoubles = 1e308;
  const double span = hi - lo;
  if (std::isfinite(span) || !(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return GetAxisStep(span);
  const double half = hi / 2 - lo / 2;  // exact, and within a double
  return StepOfDecade(half / kDecadeBeyondDoubles * 2, kDecadeBeyondDoubles);
}

namespace {

struct SegmentFrame {
  double length;  // |d|
  double along;   // the signed distance of the projection from the first point
};

SegmentFrame Frame(int x, int y, int x1, int y1, int x2, int y2) {
  double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  double length = std::sqrt(dx * dx + dy * dy);
  if (length < 1e-9) return {length, 0};
  double ax = static_cast<double>(x) - x1, ay = static_cast<double>(y) - y1;
  return {length, (dx * ax + dy * ay) / length};
}

double DistanceSq(int x, int y, int px, int py) {
  double dx = static_cast<double>(x) - px, dy = static_cast<double>(y) - py;
  return dx * dx + dy * dy;
}

}  // namespace

double SegmentDistanceSq(int x, int y, int x1, int y1, int x2, int y2) {
  SegmentFrame f = Frame(x, y, x1, y1, x2, y2);
  if (f.length < 1e-9 || f.along < 0) return DistanceSq(x, y, x1, y1);
  if (f.along > f.length) return DistanceSq(x, y, x2, y2);
  return DistanceSq(x, y, x1, y1) - f.along * f.along;
}

double SegmentProjection(int x, int y, int x1, int y1, int x2, int y2) {
  SegmentFrame f = Frame(x, y, x1, y1, x2, y2);
  if (f.length < 1e-9) return 0;
  double t = f.along / f.length;
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// ---- Axis labels.

namespace {

// Digits after the point beyond which the fixed form tells doubles apart no further.
constexpr int kMaxLabelDecimals = 17;
// log10 of a step of 1, 2 or 5 times a power of ten lies this close above its decade.
constexpr double kDecadeSlack = 1e-9;

// The decade of a positive number: floor(log10 v), safe against log10 landing just below a whole.
int Decade(double v) { return static_cast<int>(std::floor(std::log10(v) + kDecadeSlack)); }

int FixedDecimals(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  return std::clamp(-Decade(step), 0, kMaxLabelDecimals);
}

bool NearZero(double v, double step) { return std::fabs(v) < step / 4; }

// The value rounded to its multiple of the step (the grid's sums drift by the last bits).
double Snapped(double v, double step) {
  double snapped = std::round(v / step) * step;
  return std::isfinite(snapped) ? snapped : v;
}

std::u16string FixedLabel(double v, int decimals) { return FormatString(u"%.*f", decimals, v); }

std::u16string ExponentLabel(double v, double step) {
  const double magnitude = std::fabs(v);
  int exponent = Decade(magnitude);
  const int stepDecade = Decade(step);
  std::u16string mantissa;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int digits = std::clamp(exponent - stepDecade, 0, kMaxLabelDecimals);
    mantissa = FormatString(u"%.*f", digits, magnitude / std::pow(10.0, exponent));
    if (mantissa.rfind(u"10", 0) != 0) break;  // rounded up to the next decade
    ++exponent;
  }
  if (mantissa.find(u'.') != std::u16string::npos) {
    while (mantissa.back() == u'0') mantissa.pop_back();
    if (mantissa.back() == u'.') mantissa.pop_back();
  }
  return (v < 0 ? u"-" : u"") + mantissa + FormatString(u"e%d", exponent);
}

}  // namespace

AxisLabelFormat ChooseAxisLabelFormat(double lo, double hi, double step) {
  AxisLabelFormat fixed;
  fixed.step = step;
  fixed.decimals = FixedDecimals(step);
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi)) return fixed;
  // The longest labels of either form: the extreme values have the most integer digits and
  // mantissa digits, the values a step from zero the longest negative exponents.
  const double candidates[] = {std::ceil(lo / step) * step, std::floor(hi / step) * step, step, -step};
  AxisLabelFormat exponent = fixed;
  exponent.exponent = true;
  size_t longestFixed = 0, longestExponent = 0;
  for (double v : candidates) {
    if (!(v >= lo - step / 4 && v <= hi + step / 4)) continue;
    longestFixed = std::max(longestFixed, FormatAxisLabel(v, fixed).size());
    longestExponent = std::max(longestExponent, FormatAxisLabel(v, exponent).size());
  }
  if (longestFixed <= static_cast<size_t>(kMaxFixedLabelChars) || longestFixed <= longestExponent) return fixed;
  return exponent;
}

std::u16string FormatAxisLabel(double v, const AxisLabelFormat& format) {
  if (!std::isfinite(v)) return FormatString(u"%g", v);
  const bool stepUsable = format.step > 0 && std::isfinite(format.step);
  if (stepUsable) {
    if (NearZero(v, format.step)) return u"0";
    v = Snapped(v, format.step);
  } else if (v == 0) {
    return u"0";
  }
  if (format.exponent && stepUsable) return ExponentLabel(v, format.step);
  return FixedLabel(v, format.decimals);
}

int64_t AxisGridIndex(double v, double step) {
  constexpr double kLargestIndex = 9.0e18;  // within int64_t
  const double index = std::round(v / step);
  if (!std::isfinite(index)) return 0;
  return static_cast<int64_t>(std::clamp(index, -kLargestIndex, kLargestIndex));
}

namespace {

// The strides tried for thinning labels: 1, 2, 5, 10, 20, 50 ...
int64_t NextStride(int64_t stride) {
  int64_t decade = 1;
  while (decade * 10 <= stride) decade *= 10;
  const int64_t lead = stride / decade;
  return lead == 1 ? 2 * decade : lead == 2 ? 5 * decade : 10 * decade;
}

bool MultipleOf(int64_t index, int64_t stride) { return index % stride == 0; }

// Whether the labels drawn at this stride (those in `fitting`) keep the gap; `count` of them drawn.
bool StrideKeepsApart(const std::vector<AxisLabel>& labels, const std::vector<size_t>& fitting, int64_t stride,
                      int gap, int* count) {
  std::vector<const AxisLabel*> drawn;
  for (size_t i : fitting)
    if (MultipleOf(labels[i].index, stride)) drawn.push_back(&labels[i]);
  std::sort(drawn.begin(), drawn.end(), [](const AxisLabel* a, const AxisLabel* b) { return a->start < b->start; });
  *count = static_cast<int>(drawn.size());
  for (size_t k = 1; k < drawn.size(); ++k)
    if (static_cast<int64_t>(drawn[k - 1]->start) + drawn[k - 1]->size + gap > drawn[k]->start) return false;
  return true;
}

}  // namespace

void PlaceAxisLabels(std::vector<AxisLabel>& labels, int low, int high, int gap) {
  std::vector<size_t> fitting;
  int64_t lowest = INT64_MAX, highest = INT64_MIN;
  for (size_t i = 0; i < labels.size(); ++i) {
    AxisLabel& label = labels[i];
    label.shown = false;
    label.start = label.line - label.size / 2;
    if (label.line < low || label.line > high || label.size > high - low) continue;
    label.start = std::clamp(label.start, low, high - label.size);
    fitting.push_back(i);
    lowest = std::min(lowest, label.index);
    highest = std::max(highest, label.index);
  }
  if (fitting.empty()) return;
  // Past the span of the indices a stride leaves one label at most.
  const double span = static_cast<double>(highest) - static_cast<double>(lowest);
  for (int64_t stride = 1; static_cast<double>(stride) <= span; stride = NextStride(stride)) {
    int count = 0;
    if (StrideKeepsApart(labels, fitting, stride, gap, &count) && count >= 2) {
      for (size_t i : fitting) labels[i].shown = MultipleOf(labels[i].index, stride);
      return;
    }
  }
  labels[fitting.front()].shown = true;
}

// ---- Room for a title.

bool RectsOverlap(const PlotRect& a, const PlotRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool RectInside(const PlotRect& inner, const PlotRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

namespace {

// Whether the segment from a to b meets the closed box [x0, x1] x [y0, y1] (Liang-Barsky clipping).
bool SegmentMeetsBox(PlotPoint a, PlotPoint b, double x0, double y0, double x1, double y1) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

bool LinesMeetRect(const std::vector<PlotPolyline>& lines, const PlotRect& r, int reach) {
  // The box of pixels the rectangle covers, widened by the reach.
  const double x0 = static_cast<double>(r.left) - reach, y0 = static_cast<double>(r.top) - reach;
  const double x1 = static_cast<double>(r.right) - 1 + reach, y1 = static_cast<double>(r.bottom) - 1 + reach;
  for (const PlotPolyline& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      const PlotPoint a = line[i], b = i + 1 < line.size() ? line[i + 1] : line[i];
      if (std::max(a.x, b.x) < x0 || std::min(a.x, b.x) > x1 || std::max(a.y, b.y) < y0 || std::min(a.y, b.y) > y1)
        continue;
      if (SegmentMeetsBox(a, b, x0, y0, x1, y1)) return true;
    }
  }
  return false;
}

std::vector<PlotRect> PlacesAlongRows(int preferredLeft, int firstTop, int lastBottom, int width, int height,
                                      int low, int high, int columnStride, int rowStride) {
  std::vector<PlotRect> places;
  if (columnStride <= 0 || rowStride <= 0 || width <= 0 || height <= 0) return places;
  for (int top = firstTop; top + height <= lastBottom; top += rowStride) {
    for (int left = preferredLeft; left + width <= high; left += columnStride)
      if (left >= low) places.push_back({left, top, left + width, top + height});
    for (int left = preferredLeft - columnStride; left >= low; left -= columnStride)
      if (left + width <= high) places.push_back({left, top, left + width, top + height});
  }
  return places;
}

int ChooseFreePlace(const std::vector<PlotRect>& places, const PlotRect& picture, const std::vector<PlotRect>& taken,
                    const std::vector<PlotPolyline>& lines, int reach) {
  if (places.empty()) return -1;
  auto clearOfLabels = [&](const PlotRect& r) {
    if (!RectInside(r, picture)) return false;
    for (const PlotRect& t : taken)
      if (RectsOverlap(r, t)) return false;
    return true;
  };
  int fallback = -1;
  for (size_t i = 0; i < places.size(); ++i) {
    if (!clearOfLabels(places[i])) continue;
    if (!LinesMeetRect(lines, places[i], reach)) return static_cast<int>(i);
    if (fallback < 0) fallback = static_cast<int>(i);
  }
  return fallback >= 0 ? fallback : 0;
}

PlotRect PlaceRowLabelOffLines(const PlotRect& place, int row, int low, int high, const std::vector<PlotRect>& taken,
                               const std::vector<PlotPolyline>& lines, int reach,
                               const std::vector<PlotPolyline>& axes) {
  if (!LinesMeetRect(lines, place, reach)) return place;
  const int height = place.bottom - place.top;
  std::vector<PlotRect> beside = {place};  // the fallback: where it was
  for (int away = 0; away <= height; ++away) {
    const int under = row + reach + 1 + away, over = row - reach - height - away;
    beside.push_back({place.left, under, place.right, under + height});
    beside.push_back({place.left, over, place.right, over + height});
  }
  const PlotRect room = {place.left, low, place.right, high};
  const PlotRect& clear = beside[static_cast<size_t>(ChooseFreePlace(beside, room, taken, lines, reach))];
  if (!LinesMeetRect(lines, clear, reach)) return clear;
  return beside[static_cast<size_t>(ChooseFreePlace(beside, room, taken, axes, reach))];
}
