// The engine's sine, cosine and tangent (see trig.h): the kernels on [−π/4, π/4] after the
// reduction.
#include "model/trig.h"

#include <cmath>

#include "model/trig_arithmetic.h"

namespace trig {

namespace {

// sin(hi + lo) = sin(hi) + lo·cos(hi) to far below an ulp, since |lo| ≤ ulp(hi)/2: the runtime's
// sine of the head and the tail's first-order term.
double SinKernel(double hi, double lo) { return std::sin(hi) + lo * (1.0 - 0.5 * (hi * hi)); }

double CosKernel(double hi, double lo) { return std::cos(hi) - lo * (hi - hi * (hi * hi) / 6.0); }

// tan x = x + x³·Σ kTanTaylor[k]·x^(2k), for |x| < kTanFoldFrom to 2^-62 relative.
constexpr double kTanTaylor[] = {
    0x1.5555555555555p-2,  0x1.1111111111111p-3,  0x1.ba1ba1ba1ba1cp-5,  0x1.664f4882c10fap-6,
    0x1.226e355e6c23dp-7,  0x1.d6d3d0e157de0p-9,  0x1.7da36452b75e3p-10, 0x1.3558248036744p-11,
    0x1.f57d7734d1664p-13, 0x1.967e18afcafadp-14, 0x1.497d8eea25259p-15, 0x1.0b132d39a6050p-16,
    0x1.b0f72d3ee24e9p-18, 0x1.5ef2da474e5b7p-19, 0x1.1c77df95c1c0dp-20, 0x1.cd299de4ae6bbp-22,
    0x1.75cde6563fed9p-23, 0x1.2efe8db3aff1fp-24, 0x1.eb3229047434cp-26, 0x1.8e25ff9327e2cp-27,
    0x1.42ba1a349b490p-28, 0x1.0597b61cb3092p-29, 0x1.a813f6eaa7058p-31, 0x1.57bea2950f11ep-32,
    0x1.16a101c5fde96p-33,
};
// From here on the kernel takes tan(π/4 − y) = (1 − tan y)/(1 + tan y), with y ≤ 0.1114.
constexpr double kTanFoldFrom = 0.6744;

// tan(hi + lo) as a double-double, for |hi| < kTanFoldFrom.
DoubleDouble TanSeries(double hi, double lo) {
  const double z = hi * hi;
  double sum = 0.0;
  for (int k = static_cast<int>(sizeof kTanTaylor / sizeof kTanTaylor[0]) - 1; k >= 0; --k) sum = sum * z + kTanTaylor[k];
  const double cube = z * hi * sum;
  const double t = hi + cube;
  // tan'(hi) = 1 + tan²(hi) carries the tail.
  return FastTwoSum(hi, cube + lo * (1.0 + t * t));
}

// −1/(t.hi + t.lo), to half an ulp and a little.
double NegativeReciprocal(DoubleDouble t) {
  const double q = -1.0 / t.hi;
  const DoubleDouble p = TwoProduct(q, t.hi);
  const double e = ((1.0 + p.hi) + p.lo) + q * t.lo;  // 1 + q·t, small
  return q + q * e;
}

// tan(hi + lo) for an even quadrant, −1/tan(hi + lo) for an odd one; |hi + lo| ≤ π/4.
double TanKernel(double hi, double lo, bool odd) {
  if (std::fabs(hi) < kTanFoldFrom) {
    const DoubleDouble t = TanSeries(hi, lo);
    return odd ? NegativeReciprocal(t) : t.hi + t.lo;
  }
  const double sign = hi < 0 ? -1.0 : 1.0;
  // y = π/4 − |hi + lo|; the first difference is exact (both lie within a factor of 2).
  const DoubleDouble y = FastTwoSum(kQuarterPiHi - sign * hi, kQuarterPiLo - sign * lo);
  const DoubleDouble ty = TanSeries(y.hi, y.lo);
  const double t = ty.hi + ty.lo;
  // (1 − t)/(1 + t) = 1 − 2t/(1 + t), and its negative reciprocal −(1 + 2t/(1 − t)).
  return odd ? -sign * (1.0 + 2.0 * t / (1.0 - t)) : sign * (1.0 - 2.0 * t / (1.0 + t));
}

// sin(quadrant·π/2 + hi + lo); the cosine is the sine one quadrant on.
double SinInQuadrant(int quadrant, double hi, double lo) {
  switch (quadrant & 3) {
    case 0: return SinKernel(hi, lo);
    case 1: return CosKernel(hi, lo);
    case 2: return -SinKernel(hi, lo);
    default: return -CosKernel(hi, lo);
  }
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPiHi) return std::sin(x);
  const Reduction r = ReduceByHalfPi(x);
  return SinInQuadrant(r.quadrant, r.hi, r.lo);
}

double Cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPiHi) return std::cos(x);
  const Reduction r = ReduceByHalfPi(x);
  return SinInQuadrant(r.quadrant + 1, r.hi, r.lo);
}

double Tan(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0.0) return x;  // keeps the sign of a zero
  if (std::fabs(x) <= kQuarterPiHi) return TanKernel(x, 0.0, false);
  const Reduction r = ReduceByHalfPi(x);
  return TanKernel(r.hi, r.lo, (r.quadrant & 1) != 0);
}

}  // namespace trig
