// The hodograph window's scales, hit test and table.
#include "analysis/hodograph_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/circuit.h"
#include "analysis/limits.h"
#include "analysis/plot_helpers.h"
#include "analysis/table_number.h"
#include "model/stream.h"

namespace L = analysis_limits;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Segments are clipped to the picture enlarged by more than the hit reach, so the part of a
// segment near a pixel of the picture survives the clipping.
constexpr int32_t kHitMargin = 16;

const HodoCustomData* CurveData(const CircuitPlot* plot) { return dynamic_cast<const HodoCustomData*>(plot->data); }

// One point of a curve as the hit test needs it: its complex value and its parameter.
struct CurvePoint {
  double re;
  double im;
  double parameter;
};

CurvePoint PointOf(const HodographItem& item) {
  CurvePoint p{0.0, 0.0, item.frequency};
  HodographPointValue(item, p.re, p.im);
  return p;
}

CurvePoint PointOf(const EKKUItem& item) { return CurvePoint{item.re, item.im, item.amplitude}; }

// Tests the segment a-b against (x, y): on a hit strictly nearer than best, fills hit and best.
void TestSegment(const HodographPlane& plane, const CurvePoint& a, const CurvePoint& b, int32_t x, int32_t y,
                 double& best, HodographHit& hit, bool& found) {
  PicturePoint ends[2];
  if (!MapPlaneSegment(plane, a.re, a.im, b.re, b.im, kHitMargin, ends)) return;
  const double d = SegmentDistanceSq(x, y, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
  if (!(d >= 0 && d < best)) return;
  const double t = SegmentProjection(x, y, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
  if (!(t >= 0 && t <= 1)) return;
  // The fraction along the whole segment: the clipped ends may lie inside it.
  const double x0 = plane.X(a.re), y0 = plane.Y(a.im), dx = plane.X(b.re) - x0, dy = plane.Y(b.im) - y0;
  const double px = ends[0].x + t * (ends[1].x - ends[0].x), py = ends[0].y + t * (ends[1].y - ends[0].y);
  // Divided by the longer side first: ends far outside would square past the double range.
  const double side = std::max(std::fabs(dx), std::fabs(dy));
  const double ux = side > 0 ? dx / side : 0.0, uy = side > 0 ? dy / side : 0.0;
  double u = side > 0 ? ((px - x0) / side * ux + (py - y0) / side * uy) / (ux * ux + uy * uy) : 0.0;
  if (!std::isfinite(u)) return;
  u = std::min(std::max(u, 0.0), 1.0);
  hit.re = a.re + (b.re - a.re) * u;
  hit.im = a.im + (b.im - a.im) * u;
  hit.parameter = a.parameter + (b.parameter - a.parameter) * u;
  best = d;
  found = true;
}

template <typename Points>
void TestCurve(const HodographPlane& plane, const Points& points, int32_t x, int32_t y, double& best,
               HodographHit& hit, bool& found) {
  for (int64_t i = 1; i < points.count; ++i)
    TestSegment(plane, PointOf(points.items[i - 1]), PointOf(points.items[i]), x, y, best, hit, found);
}

void AppendName(std::u16string& text, const char16_t* name, const char16_t* suffix) {
  if (name) text += name;
  text += suffix;
}

}  // namespace

bool HodographView::AutoScale(int32_t clientWidth, int32_t clientHeight) {
  double mx = 1.0, my = 1.0;
  for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
    const HodoCustomData* data = CurveData(plot);
    if (!data) continue;
    if (showHodograph) {
      for (int64_t i = 0; i < data->hodograph.count; ++i) {
        const HodographItem& item = data->hodograph.items[i];
        // The magnitude, not the signed amplitude: a negative gain's far points stay out too.
        if (!(std::fabs(item.amplitude) < L::kHodographScaleReach)) continue;
        double re, im;
        HodographPointValue(item, re, im);
        mx = std::max(mx, std::fabs(re));
        my = std::max(my, std::fabs(im));
      }
    }
    if (showEkku) {
      for (int64_t i = 0; i < data->ekku.count; ++i) {
        const EKKUItem& item = data->ekku.items[i];
        if (!(std::sqrt(item.re * item.re + item.im * item.im) < L::kHodographScaleReach)) continue;
        mx = std::max(mx, std::fabs(item.re));
        my = std::max(my, std::fabs(item.im));
      }
    }
  }
  return plane.SetScale(std::min(clientWidth / L::kHodographScaleRoom / mx,
                                 (clientHeight - L::kHodographChromeHeight) / L::kHodographScaleRoom / my));
}

bool HodographView::Zoom(int32_t delta) {
  if (delta == 0) return false;
  return plane.SetScale(delta > 0 ? plane.scale * L::kHodographZoomFactor : plane.scale / L::kHodographZoomFactor);
}

bool HodographView::RubberBandScale(int32_t cornerX, int32_t cornerY) {
  const int32_t halfWidth = plane.width / 2, halfHeight = plane.height / 2;
  const double dx = std::fabs(static_cast<double>(cornerX) - halfWidth);
  const double dy = std::fabs(static_cast<double>(cornerY) - halfHeight);
  if (dx == 0 && dy == 0) return false;
  return plane.SetScale(std::max(dx > 0 ? halfWidth * plane.scale / dx : 0.0, dy > 0 ? halfHeight * plane.scale / dy : 0.0));
}

bool HodographView::HitTest(int32_t x, int32_t y, HodographHit& hit) const {
  double best = L::kHodographHitReachSq;
  bool found = false;
  for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
    const HodoCustomData* data = CurveData(plot);
    if (!data) continue;
    bool curveFound = false;
    if (showHodograph) {
      TestCurve(plane, data->hodograph, x, y, best, hit, curveFound);
      if (curveFound) hit.kind = HODOGRAPH_HIT_CURVE;
    }
    if (showEkku) {
      bool ekkuFound = false;
      TestCurve(plane, data->ekku, x, y, best, hit, ekkuFound);
      if (ekkuFound) hit.kind = HODOGRAPH_HIT_EKKU;
      curveFound = curveFound || ekkuFound;
    }
    if (curveFound) hit.plot = plot;
    found = found || curveFound;
  }
  if (found) {
    hit.magnitude = std::sqrt(hit.re * hit.re + hit.im * hit.im);
    hit.angle = std::atan2(hit.im, hit.re);
  }
  return found;
}

HodographTable::HodographTable(const HodographView& view) {
  for (const CircuitPlot* plot = view.plots; plot; plot = plot->next) {
    plots_.push_back(plot);
    if (const HodoCustomData* data = CurveData(plot))
      points_ = std::max(points_, std::max(data->hodograph.count, data->ekku.count));
  }
}

void HodographTable::AppendRow(int64_t index, std::u16string& text) const {
  for (size_t k = 0; k < plots_.size(); ++k) {
    const HodoCustomData* data = CurveData(plots_[k]);
    const char16_t* name = plots_[k]->name;
    if (k > 0) text += u'\t';
    if (index == 0) {
      AppendName(text, name, u". Ампл.\t");
      AppendName(text, name, u". Фаза [°]\t");
      AppendName(text, name, u". Частота [рад/сек]");
      // The header keeps the minus only on the first -1/Wнч(A) column, as tables have always read.
      if (data && data->ekku.count > 0) {
        text += u'\t';
        AppendName(text, name, u". -1/Wнч(A).Re\t");
        AppendName(text, name, u". 1/Wнч(A).Im\t");
        AppendName(text, name, u". 1/Wнч(A).A");
      }
      continue;
    }
    const int64_t i = index - 1;
    if (!data) {
      text += u"\t\t";
      continue;
    }
    if (i < data->hodograph.count) {
      const HodographItem& item = data->hodograph.items[i];
      text += GeneralTableCells({item.amplitude, item.phase * kDegreesPerRadian, item.frequency});
    } else {
      text += u"\t\t";
    }
    if (data->ekku.count > 0) {
      if (i < data->ekku.count) {
        const EKKUItem& item = data->ekku.items[i];
        text += u'\t';
        text += GeneralTableCells({item.re, item.im, item.amplitude});
      } else {
        text += u"\t\t\t";
      }
    }
  }
  text += u"\r\n";
}

int64_t HodographTable::MostChars() const {
  std::u16string heading;
  AppendRow(0, heading);
  // Three numbers and two TABs for the hodograph, three more and three TABs for -1/Wнч(A), a TAB
  // between curves (counted with each, one too many), CR LF.
  int64_t rowChars = 2 - 1;
  for (const CircuitPlot* plot : plots_) {
    const HodoCustomData* data = CurveData(plot);
    rowChars += 3 * kTableNumberMostChars + 3;
    if (data && data->ekku.count > 0) rowChars += 3 * kTableNumberMostChars + 3;
  }
  return TableCharsBound(static_cast<int64_t>(heading.size()), points_, rowChars);
}

bool HodographView::WriteTable(CStream* stream) const { return WriteTableRows(*stream, HodographTable(*this)); }
