// Arithmetic between user numbers that stays finite where its answer is: a range, a function's
// edge, a generator's levels or a plot's scale may span more than a double holds (a file's
// -1e308..1e308), so a difference that overflows is taken again through halves, which are exact,
// and a sum, a product or a quotient whose parts overflow through wide numbers. Wherever the plain
// formula is finite the result is its value bit for bit; only where it overflowed does the other
// way run.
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
inline WideNumber WideProduct(WideNumber a, WideNumber b) {
  return Normalized(a.mantissa * b.mantissa, a.exponent + b.exponent);
}
inline WideNumber WideProduct(WideNumber a, double b) { return WideProduct(a, Wide(b)); }

// a / b, rounded once.
inline WideNumber WideRatio(WideNumber a, WideNumber b) {
  return Normalized(a.mantissa / b.mantissa, a.exponent - b.exponent);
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
inline double WideQuotient(WideNumber a, WideNumber b) { return ToDouble(WideRatio(a, b)); }

// One formula's operators on wide numbers, so that it reads alike in doubles and in these.
inline WideNumber operator+(WideNumber a, WideNumber b) { return WideSum(a, b); }
inline WideNumber operator-(WideNumber a, WideNumber b) { return WideSum(a, {-b.mantissa, b.exponent}); }
inline WideNumber operator*(WideNumber a, WideNumber b) { return WideProduct(a, b); }
inline WideNumber operator*(WideNumber a, double b) { return WideProduct(a, b); }
inline WideNumber operator/(WideNumber a, WideNumber b) { return WideRatio(a, b); }
inline WideNumber operator/(WideNumber a, double b) { return WideRatio(a, Wide(b)); }

// √v, rounded once, in doubles or in wide numbers (the length of a vector of 1e200s).
inline double SquareRoot(double v) { return std::sqrt(v); }
inline WideNumber SquareRoot(WideNumber v) {
  if (v.exponent % 2 != 0) v = {v.mantissa * 2, v.exponent - 1};
  return Normalized(std::sqrt(v.mantissa), v.exponent / 2);
}

// A block's or a plot's formula written once over a number maker n (n(x) is x, as a double or as a
// wide number) and the values it takes: evaluated in doubles, and where that is not finite again
// in wide numbers, each operation rounded once as the plain one rounds it. So the result is the
// plain one bit for bit wherever that is finite, finite wherever the answer is (a triangle from
// -1e308 to 1e308, a table between such values, a sum of 1e308 + 1e308 - 1e308), infinite where
// the answer lies beyond a double, and the plain one where an input is not finite (the wide one is
// NaN there too). The values come as arguments and the formula captures at most a pointer, so that
// an ordinary step keeps them in registers; the wide evaluation stands apart, marked rarely taken.
template <typename Formula, typename... Values>
[[gnu::noinline, gnu::cold]] double EvaluatedWide(Formula formula, double plain, Values... values) {
  const double wide = ToDouble(formula([](double v) { return Wide(v); }, values...));
  return std::isnan(wide) ? plain : wide;
}

template <typename Formula, typename... Values>
inline double Evaluated(Formula formula, Values... values) {
  const double plain = formula([](double v) { return v; }, values...);
  if (std::isfinite(plain)) return plain;
  return EvaluatedWide(formula, plain, values...);
}

// ((b − a)·u)/v: the part u/v of the span from a to b.
inline double PartOfSpan(double a, double b, double u, double v) {
  return Evaluated([](auto n, double a, double b, double u, double v) { return (n(b) - n(a)) * u / v; }, a, b, u, v);
}

// ((b − a)·u)/v + a: the point u/v of the way from a to b (a ramp, an Euler step).
inline double Along(double a, double b, double u, double v) {
  return Evaluated([](auto n, double a, double b, double u, double v) { return (n(b) - n(a)) * u / v + n(a); }, a, b,
                   u, v);
}

// ((y1 − y0)·(x − x0))/(x1 − x0) + y0: the line through (x0, y0) and (x1, y1) at x.
inline double Interpolated(double x, double x0, double y0, double x1, double y1) {
  return Evaluated([](auto n, double x, double x0, double y0, double x1,
                      double y1) { return (n(y1) - n(y0)) * (n(x) - n(x0)) / (n(x1) - n(x0)) + n(y0); },
                   x, x0, y0, x1, y1);
}

// ((x − a)·r)/(b − a): where x stands across a..b on a scale whose whole span is r (pixels).
inline double ScaledFraction(double x, double a, double b, double r) {
  return Evaluated([](auto n, double x, double a, double b, double r) { return (n(x) - n(a)) * r / (n(b) - n(a)); },
                   x, a, b, r);
}

// x + (to − from): x moved by the distance from `from` to `to`.
inline double Shifted(double x, double from, double to) {
  return Evaluated([](auto n, double x, double from, double to) { return n(x) + (n(to) - n(from)); }, x, from, to);
}

// (a·b)/c.
inline double ProductOver(double a, double b, double c) {
  return Evaluated([](auto n, double a, double b, double c) { return n(a) * b / c; }, a, b, c);
}

// The nearest double to v: a drag or a formula whose true value lies beyond the largest double
// stores that double, never an infinity the scheme's file could not hold. NaN stays NaN.
inline double WithinDoubles(double v) { return v > DBL_MAX ? DBL_MAX : v < -DBL_MAX ? -DBL_MAX : v; }

}  // namespace spans
