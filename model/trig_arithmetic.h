// Error-free double arithmetic for the argument reduction and the kernels of trig.h: a value as
// the unevaluated sum of two doubles. Exact only with the compiler's contraction off (the builds
// pass -ffp-contract=off) and SSE2 arithmetic (the 32-bit build passes -mfpmath=sse).
#pragma once

namespace trig {

struct DoubleDouble {
  double hi;
  double lo;
};

// π/2 and π/4 to 107 bits.
constexpr double kHalfPiHi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kQuarterPiHi = 0x1.921fb54442d18p-1;
constexpr double kQuarterPiLo = 0x1.1a62633145c07p-55;

// a + b exactly, for any a and b.
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, when |a| ≥ |b| (or a is 0).
inline DoubleDouble FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a·b exactly (Dekker's product with Veltkamp's split), barring overflow and underflow.
inline DoubleDouble TwoProduct(double a, double b) {
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ca = kSplit * a, cb = kSplit * b;
  const double ah = ca - (ca - a), bh = cb - (cb - b);
  const double al = a - ah, bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

}  // namespace trig
