// The membership-function plot's geometry: mapping, curves, labels, grid and hit test.
#include "fuzzy/mf_plot.h"

#include <algorithm>
#include <cmath>

#include "analysis/plot_helpers.h"
#include "model/span.h"

namespace fuzzy {

using namespace spans;

namespace {

// Both side margins take 50 pixels, so a 320-pixel client maps its range onto 270 columns.
constexpr int kPlotSideMargins = kPlotLeft + kPlotRightMargin;
constexpr int kPlotVerticalMargins = kPlotTop + kPlotBottomMargin;
// Label weights only share the push between two labels; capped so the sums stay in range.
constexpr int64_t kMaxLabelWeight = int64_t(1) << 30;
// A file's range may span more than a double (-1e308..1e308): the mapping then runs on values
// scaled down by 2^64, exactly, as it stays within a double for any range.
constexpr double kScaledDown = 0x1p-64;

// Clamps before the cast, because converting a double outside int's range is undefined. On false
// `out` keeps its old value.
bool ToPixel(double d, int& out) {
  if (!std::isfinite(d)) return false;
  out = static_cast<int>(std::trunc(std::max(-kCoordinateLimit, std::min(d, kCoordinateLimit))));
  return true;
}

// Keeps centres well inside int, so LayoutLabels can narrow its 64-bit results without loss.
int64_t ClampCentre(int64_t x) {
  const auto limit = static_cast<int64_t>(kCoordinateLimit);
  return std::max(-limit, std::min(x, limit));
}

}  // namespace

MFPlot::MFPlot(double min, double max, int width, int height)
    : min_(min), span_(max - min), width_(width), height_(height) {
  // Px divides by the span; with 1, a variable whose min equals max puts that value at kPlotLeft.
  if (span_ == 0) span_ = 1;
  // An infinite span can't be scaled after the fact, so each end is scaled before subtracting.
  spanScaledDown_ = std::isfinite(span_) ? span_ * kScaledDown : max * kScaledDown - min * kScaledDown;
}

bool MFPlot::Px(double v, int& x) const {
  const double inner = width_ - kPlotSideMargins;
  // With range 0..10 and width 320, v = 5 gives 5 * 270 / 10 = 135, hence column 165.
  double across = (v - min_) * inner / span_;
  // The product can overflow even when the span is finite, so both are checked. A v that is itself
  // not finite stays so here and is refused by ToPixel.
  if (!std::isfinite(span_) || !std::isfinite(across))
    across = (v * kScaledDown - min_ * kScaledDown) * inner / spanScaledDown_;
  if (!ToPixel(across, x)) return false;
  x += kPlotLeft;
  return true;
}

bool MFPlot::Py(double mu, int& y) const {
  // At height 180, mu = 0 lands on row 160 and mu = 1 on row 40.
  return ToPixel(height_ - kPlotBottomMargin - static_cast<double>(height_ - kPlotVerticalMargins) * mu, y);
}

double MFPlot::PixelToValue(int x) const {
  // At least 1, so a client narrower than its margins can't cause a division by zero.
  const int inner = std::max(width_ - kPlotSideMargins, 1);
  const double value = min_ + span_ * (x - kPlotLeft) / inner;
  if (std::isfinite(value)) return value;
  // A column far beyond the plot of such a range stands for a value beyond a double: a drag there
  // takes the largest one, never an infinity the scheme's file could not hold.
  return WithinDoubles((min_ * kScaledDown + spanScaledDown_ * (x - kPlotLeft) / inner) / kScaledDown);
}

int MFPlot::CurveY(const MembershipFunction& function, int x) const {
  int y;
  return Py(function.GetValue(PixelToValue(x)), y) ? y : kNoPoint;
}

PlotCurve TraceCurve(const MFPlot& plot, const MembershipFunction& function) {
  PlotCurve curve;
  curve.anchorX = plot.Width() / 2;
  curve.anchorY = plot.Height();
  // Column x is stored at rows[x - kPlotLeft]; columns without a point keep their slot as
  // kNoPoint.
  for (int x = kPlotLeft; x <= plot.Right(); ++x) {
    int y = plot.CurveY(function, x);
    curve.rows.push_back(y);
    if (y == kNoPoint) continue;
    // Smaller y is higher. Left of the middle an equal row also moves the anchor, so the label
    // drifts towards the centre: at width 320, a top running from column 100 to 200 is anchored at
    // 159.
    if (x < plot.Width() / 2 ? y <= curve.anchorY : y < curve.anchorY) {
      curve.anchorX = x;
      curve.anchorY = y;
    }
  }
  return curve;
}

LabelLayout LayoutLabels(const std::vector<int>& anchorX, const std::vector<int>& width) {
  const size_t n = std::min({anchorX.size(), width.size(), static_cast<size_t>(kMaxLabels)});
  std::vector<int64_t> x(anchorX.begin(), anchorX.begin() + n), weight(n, 1);
  std::vector<int64_t> w(width.begin(), width.begin() + n);
  for (int round = 0; round < kLabelRounds * 2; ++round) {
    for (size_t i = 0; i + 1 < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        const int64_t leftI = x[i] - w[i] / 2, leftJ = x[j] - w[j] / 2;
        const bool jLeft = x[j] < x[i];
        // Measured from the left label's right edge to the right label's left edge; equal centres
        // count i as the left one.
        const int64_t overlap = jLeft ? leftJ + w[j] - leftI : leftI + w[i] - leftJ;
        if (overlap <= 0) continue;
        const int64_t d = overlap + kLabelSpacing, total = weight[i] + weight[j];
        // The heavier label moves less, and j takes the rounding remainder. Centres 100 and 120
        // with widths 40 and equal weights overlap by 20, so d = 30 and they move to 85 and 135,
        // leaving a gap of 10.
        const int64_t shift = d * weight[j] / total;
        weight[i] = weight[j] = std::min(total, kMaxLabelWeight);
        const int64_t away = jLeft ? 1 : -1;  // the direction of i away from j
        x[i] = ClampCentre(x[i] + away * shift);
        x[j] = ClampCentre(x[j] - away * (d - shift));
        // x[i] has just changed, so its other overlaps wait for a later sweep.
        break;
      }
    }
  }
  LabelLayout layout;
  layout.centre.assign(x.begin(), x.end());
  layout.width.assign(w.begin(), w.end());
  return layout;
}

std::vector<GridLine> VerticalGrid(const MFPlot& plot, double min, double max) {
  std::vector<GridLine> lines;
  // A span beyond a double has its step from a tenth of it.
  const double g = std::isfinite(max - min) ? GetAxisStep(max - min) : GetAxisStep(max / 10 - min / 10) * 10;
  if (std::isnan(g)) return lines;
  const double first = std::floor(min / g) - 1, last = std::ceil(max / g);
  // Written as a negation so that NaN bounds also return here, before the casts to int64_t.
  if (!(first >= INT32_MIN && last <= INT32_MAX) || last - first + 1 > kMaxGridLines) return lines;
  for (auto i = static_cast<int64_t>(first); i <= static_cast<int64_t>(last); ++i) {
    int x;
    if (!plot.Px(static_cast<double>(i) * g, x) || x < kPlotLeft) continue;
    if (x > plot.Right()) break;
    // The value is index times step rather than a running sum, so rounding errors don't build up.
    lines.push_back({x, static_cast<double>(i) * g, i});
  }
  return lines;
}

PlotHit HitTestPlot(const MFPlot& plot, const FuzzyVariable& variable, MembershipFunction* selected,
                    const LabelLayout& labels, int nameWidth, int x, int y) {
  PlotHit hit;
  const int nameLeft = plot.Width() / 2 + 2;
  if (y < kTitleHeight) {
    if (x >= nameLeft && x < nameLeft + nameWidth) hit.kind = kHitName;
    return hit;
  }
  if (!plot.HasPlot()) return hit;
  // Handles come before curves, so a handle in reach wins even when a curve is closer. An offset
  // of (8, 0) gives 64 and hits; (8, 1) gives 65 and misses.
  if (selected) {
    double xy[2 * kMaxHandles];
    const int count = std::min(selected->GetPoints(xy), kMaxHandles);
    int64_t best = kHandleHitDistanceSq;
    for (int k = 0; k < count; ++k) {
      int hx, hy;
      if (!plot.Px(xy[2 * k], hx) || !plot.Py(xy[2 * k + 1], hy)) continue;
      const int64_t dx = hx - x, dy = hy - y, distance = dx * dx + dy * dy;
      if (distance < best) {
        best = distance;
        hit = {kHitHandle, variable.IndexOfMF(selected), k};
      }
    }
    if (hit.kind == kHitHandle) return hit;
  }
  if (y >= kPlotTop) {
    int64_t best = kCurveHitDistance;
    for (int32_t i = 0; i < variable.MFCount(); ++i) {
      const int curve = variable.functions[i] ? plot.CurveY(*variable.functions[i], x) : kNoPoint;
      if (curve == kNoPoint) continue;
      const int64_t distance = std::abs(static_cast<int64_t>(curve) - y);
      if (distance < best) {
        best = distance;
        hit = {kHitFunction, i, -1};
      }
    }
    // Inside the plot's rows the labels are never consulted, even when no curve was near.
    return hit;
  }
  // The layout dates from the last paint and the functions may have changed since, so the smaller
  // count bounds the index.
  const size_t n = std::min({labels.centre.size(), labels.width.size(), static_cast<size_t>(variable.MFCount()),
                             static_cast<size_t>(kMaxLabels)});
  for (size_t i = 0; i < n; ++i) {
    const int left = labels.centre[i] - labels.width[i] / 2;
    if (x >= left && x < left + labels.width[i]) return {kHitFunction, static_cast<int32_t>(i), -1};
  }
  return hit;
}

}  // namespace fuzzy
