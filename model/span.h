// Arithmetic between user numbers that stays finite where its answer is: a range or a function's
// edge may span more than a double holds (a file's -1e308..1e308), so a difference that overflows
// is taken again through halves, which are exact, and a sum whose terms overflow through wide
// numbers. Wherever the plain formula is finite the result is its value bit for bit; only where it
// overflowed does the other way run.
#pragma once
#include <cfloat>
#include <cmath>
#include <utility>

namespace spans {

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

// A number whose binary exponent no double bounds: mantissa·2^exponent, the mantissa 0 or of
// magnitude in [0.5, 1). A sum whose terms or partial sums leave a double while the sum does not
// (k + Σ w_i·x_i with terms of 1e308) is taken in these: each operation rounds its mantissa once,
// as the plain operation would round it, so the result is the plain one's wherever that stays
// among a double's normal numbers, and finite wherever the answer is. A part that is not finite
// (an infinite input) leaves the mantissa infinite or NaN, as the plain arithmetic would.
struct WideNumber {
  double mantissa = 0.0;
  int exponent = 0;
};

// mantissa·2^exponent with the mantissa brought into [0.5, 1) (exactly).
inline WideNumber Normalized(double mantissa, int exponent) {
  if (!std::isfinite(mantissa) || mantissa == 0) return {mantissa, 0};
  int shift = 0;
  const double m = std::frexp(mantissa, &shift);
  return {m, exponent + shift};
}

// v exactly.
inline WideNumber Wide(double v) { return Normalized(v, 0); }

// a·b, rounded once.
inline WideNumber WideProduct(WideNumber a, double b) {
  const WideNumber w = Wide(b);
  return Normalized(a.mantissa * w.mantissa, a.exponent + w.exponent);
}

// a + b, rounded once: the smaller is shifted to the larger's exponent (exactly, unless it falls
// below the larger by more than a double's range, where it could not change the sum anyway).
inline WideNumber WideSum(WideNumber a, WideNumber b) {
  if (a.mantissa == 0) return Normalized(a.mantissa + b.mantissa, b.exponent);
  if (b.mantissa == 0) return Normalized(a.mantissa + b.mantissa, a.exponent);
  if (a.exponent < b.exponent) std::swap(a, b);
  return Normalized(a.mantissa + std::ldexp(b.mantissa, b.exponent - a.exponent), a.exponent);
}

// The nearest double: ±inf only where the number lies beyond a double.
inline double ToDouble(WideNumber v) { return std::ldexp(v.mantissa, v.exponent); }

// a / b as a double, finite wherever the quotient is.
inline double WideQuotient(WideNumber a, WideNumber b) {
  return std::ldexp(a.mantissa / b.mantissa, a.exponent - b.exponent);
}

// The nearest double to v: a drag or a formula whose true value lies beyond the largest double
// stores that double, never an infinity the scheme's file could not hold. NaN stays NaN.
inline double WithinDoubles(double v) { return v > DBL_MAX ? DBL_MAX : v < -DBL_MAX ? -DBL_MAX : v; }

}  // namespace spans
