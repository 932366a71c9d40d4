// Grid steps and segment geometry for the plotting windows.
#include "analysis/plot_helpers.h"

#include <cmath>
#include <limits>

double GetAxisStep(double span) {
  if (!(span > 0) || !std::isfinite(span)) return std::numeric_limits<double>::quiet_NaN();
  double p = std::pow(10.0, std::floor(std::log10(span)));
  double r = span / p;
  if (r < 1.2) return 0.1 * p;
  if (r < 2) return 0.2 * p;
  if (r < 7) return 0.5 * p;
  return p;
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
