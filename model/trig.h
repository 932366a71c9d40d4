// Sine, cosine and tangent for the whole engine: the blocks, the scripts, the expressions and the
// analyses call these, never the C library's sin, cos or tan.
//
// Every build reduces the argument itself, exactly for every finite double (Cody–Waite below
// kCodyWaiteLimit, Payne–Hanek beyond), and evaluates its own polynomial kernels on [−π/4, π/4]
// in double arithmetic only. The C library is not called: the mingw-w64 runtime reduces with a
// 66-bit π (hundreds of ulps off from 1e3 on, about 1e8 from 1e6 on) and evaluates on the x87;
// glibc (2.36) misses the hardest argument (0x1.6ac5b262ca1ffp+849: cos 8 ulps, tan 14 ulps off).
// Every build is within 1 ulp of the true value and computes the same bits as every other.
#pragma once

namespace trig {

double Sin(double x);
double Cos(double x);
double Tan(double x);

// x = quadrant·π/2 + (hi + lo) with |hi + lo| ≤ π/4 (up to the rounding of the quotient),
// hi + lo a double-double of at least 100 correct bits, |lo| ≤ ulp(hi)/2; quadrant in 0 … 3
// (taken modulo 4). For finite x with |x| > π/4.
struct Reduction {
  int quadrant;
  double hi;
  double lo;
};
Reduction ReduceByHalfPi(double x);

// Cody–Waite's three exact products of the quotient with the pieces of π/2 hold up to here
// (2^19·π: the quotient stays at or below 2^20); Payne–Hanek beyond.
constexpr double kCodyWaiteLimit = 0x1p19 * 3.141592653589793;

}  // namespace trig
