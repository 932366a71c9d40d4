// The engine's sine, cosine and tangent (see trig.h): the kernels on [−π/4, π/4] after the
// reduction.
#include "model/trig.h"

#include <cmath>

#include "model/trig_arithmetic.h"

namespace trig {

namespace {

// The kernels' polynomials on [−π/4, π/4] (tools/gen_trig_kernels.py): with z = x²,
// sin x = x + x³·(S1 + z·S2 + … + z⁵·S6) to 2^-57.3 and cos x = 1 − z/2 + z²·(C1 + … + z⁵·C6) to
// 2^-62.7 of the value, the coefficients as the doubles they are here.
constexpr double kSinPoly[] = {-0x1.5555555555555p-3, 0x1.11111111106b5p-7,  -0x1.a01a019d84676p-13,
                               0x1.71de368970316p-19, -0x1.ae5f220be143fp-26, 0x1.5dc3b58eb512cp-33};
constexpr double kCosPoly[] = {0x1.5555555555555p-5,  -0x1.6c16c16c16289p-10, 0x1.a01a019e23beep-16,
                               -0x1.27e4f8f7639bbp-22, 0x1.1eea7dae5822ep-29, -0x1.8ff3a665e85bfp-37};

// sin(hi + lo) = sin(hi) + lo·cos(hi) to far below an ulp, since |lo| ≤ ulp(hi)/2. The head hi is
// added last: the rest is below a tenth of it, so its few roundings cost a quarter ulp at most.
double SinKernel(double hi, double lo) {
  const double z = hi * hi;
  const double v = z * hi;
  const double r = kSinPoly[1] + z * (kSinPoly[2] + z * (kSinPoly[3] + z * (kSinPoly[4] + z * kSinPoly[5])));
  return hi + (v * (kSinPoly[0] + z * r) + lo * (1.0 - 0.5 * z));
}

// cos(hi + lo) = cos(hi) − lo·sin(hi). 1 − z/2 is taken with its rounding error and z = hi² exactly,
// so only the small rest rounds before the last addition.
double CosKernel(double hi, double lo) {
  const DoubleDouble z = TwoProduct(hi, hi);
  const double hz = 0.5 * z.hi;
  const double w = 1.0 - hz;
  const double e = ((1.0 - w) - hz) - 0.5 * z.lo;  // 1 − hi²/2 − w, exact but for the last term
  const double zz = z.hi * z.hi;
  const double r =
      kCosPoly[0] +
      z.hi * (kCosPoly[1] + z.hi * (kCosPoly[2] + z.hi * (kCosPoly[3] + z.hi * (kCosPoly[4] + z.hi * kCosPoly[5]))));
  return w + (e + (zz * r - hi * lo));
}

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
  const double v = (quadrant & 1) ? CosKernel(hi, lo) : SinKernel(hi, lo);
  return (quadrant & 2) ? -v : v;
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return x - x;
  const double ax = std::fabs(x);
  if (ax < 0x1p-26) return x;  // sin x rounds to x; keeps the sign of a zero
  if (ax <= kQuarterPiHi) return SinKernel(x, 0.0);
  const Reduction r = Reduce(x);
  return SinInQuadrant(r.quadrant, r.hi, r.lo);
}

double Cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPiHi) return CosKernel(x, 0.0);
  const Reduction r = Reduce(x);
  return SinInQuadrant(r.quadrant + 1, r.hi, r.lo);
}

double Tan(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0.0) return x;  // keeps the sign of a zero
  if (std::fabs(x) <= kQuarterPiHi) return TanKernel(x, 0.0, false);
  const Reduction r = Reduce(x);
  return TanKernel(r.hi, r.lo, (r.quadrant & 1) != 0);
}

}  // namespace trig
