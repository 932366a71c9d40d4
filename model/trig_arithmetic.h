// Error-free double arithmetic for the argument reduction and the kernels of trig.h: a value as
// the unevaluated sum of two doubles. Exact only with the compiler's contraction off (the builds
// pass -ffp-contract=off) and SSE2 arithmetic (the 32-bit build passes -mfpmath=sse).
#pragma once
#include <cmath>
#include <cstdint>

#include "model/trig.h"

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

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// π/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 + kHalfPi4 to 152 bits. The first three have 33 significant
// bits, so their products with a quotient up to 2^20 are exact.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2ep-69;
constexpr double kHalfPi4 = 0x1.b839a252049c1p-104;

// Cody–Waite, for 0 ≤ ax < kCodyWaiteLimit. Inline, since it is the sine generator's common case.
inline Reduction ReduceModerate(double ax) {
  // The quotient rounded to an integer by the addition of 1.5·2^52 (it stays below 2^20).
  constexpr double kRoundingShift = 0x1.8p52;
  const double n = (ax * kTwoOverPi + kRoundingShift) - kRoundingShift;
  const double a = ax - n * kHalfPi1;  // exact: both are multiples of min(ulp(ax), 2^-32), |a| < 1
  DoubleDouble r = TwoSum(a, -(n * kHalfPi2));
  const DoubleDouble s = TwoSum(r.hi, -(n * kHalfPi3));
  r = FastTwoSum(s.hi, (r.lo + s.lo) - n * kHalfPi4);
  return {static_cast<int>(static_cast<int64_t>(n) & 3), r.hi, r.lo};
}

// Payne–Hanek, for finite ax ≥ kCodyWaiteLimit (model/trig_reduction.cpp).
Reduction ReduceLarge(double ax);

// ReduceByHalfPi.
inline Reduction Reduce(double x) {
  const double ax = std::fabs(x);
  Reduction r = ax < kCodyWaiteLimit ? ReduceModerate(ax) : ReduceLarge(ax);
  if (x < 0) r = {(4 - r.quadrant) & 3, -r.hi, -r.lo};
  return r;
}

}  // namespace trig
