// Arithmetic between user numbers that stays finite where its answer is: a range or a function's
// edge may span more than a double holds (a file's -1e308..1e308), so a difference that overflows
// is taken again through halves, which are exact. Wherever the plain formula is finite the result
// is its value bit for bit; only where it overflowed does the other way run.
#pragma once
#include <cfloat>
#include <cmath>

namespace fuzzy {

// (low + high) / 2.
inline double Middle(double low, double high) {
  const double sum = low + high;
  return std::isfinite(sum) ? sum / 2 : low / 2 + high / 2;
}

// low + (high - low)·t: the point a fraction t across [low, high]; within the range for t in
// [0, 1], beyond a double (infinite) only where the answer is.
inline double PointAcross(double low, double high, double t) {
  const double span = high - low;
  if (std::isfinite(span)) return low + span * t;
  return 2 * (low / 2 + (high / 2 - low / 2) * t);
}

// (x - a) / (b - a): where x stands across the edge from a to b.
inline double Fraction(double x, double a, double b) {
  const double across = x - a, span = b - a;
  if (std::isfinite(across) && std::isfinite(span)) return across / span;
  return (x / 2 - a / 2) / (b / 2 - a / 2);
}

// (x - c) / s: x from a centre c in units of a width s.
inline double DifferenceOver(double x, double c, double s) {
  const double difference = x - c;
  if (std::isfinite(difference)) return difference / s;
  return (x / 2 - c / 2) / (s / 2);
}

// (x - c) · a: x from a centre c times a slope a (one below 1 may bring it back within a double).
inline double DifferenceTimes(double x, double c, double a) {
  const double difference = x - c;
  if (std::isfinite(difference)) return difference * a;
  return (x / 2 - c / 2) * a * 2;
}

// The nearest double to v: a drag or a formula whose true value lies beyond the largest double
// stores that double, never an infinity the scheme's file could not hold. NaN stays NaN.
inline double WithinDoubles(double v) { return v > DBL_MAX ? DBL_MAX : v < -DBL_MAX ? -DBL_MAX : v; }

}  // namespace fuzzy
