// The factors of the integer generators: a real factor becomes an 8-bit mantissa and a shift,
// x · v ≈ ±((x · mantissa) >> shift) (a left shift for a negative shift), so every factor keeps
// 8 significant bits. The mantissa loses its trailing zero bits against the shift (the same
// product with fewer shifts): a whole factor multiplies alone, a power of two shifts alone.
#pragma once
#include <cmath>
#include <cstdint>

namespace codegen {

struct FixedFactor {
  int32_t mantissa = 0;  // odd, or 0 for the factor 0; round(|v| · 2^s) in 128 … 255 before reduction
  int32_t shift = 0;     // |v| ≈ mantissa / 2^shift
  bool negative = false;
};

// Splits v; false when v is not finite or |v| is not below `largest` (the integer target cannot
// multiply by it).
inline bool SplitFactor(double v, double largest, FixedFactor& factor) {
  factor = FixedFactor();
  if (!std::isfinite(v) || !(std::fabs(v) < largest)) return false;
  if (v == 0.0) return true;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(v), &exponent);  // |v| = fraction · 2^exponent
  factor.mantissa = static_cast<int32_t>(std::lround(fraction * 256.0));
  factor.shift = 8 - exponent;
  while (factor.mantissa % 2 == 0) {
    factor.mantissa /= 2;
    --factor.shift;
  }
  factor.negative = v < 0.0;
  return true;
}

// The shift alone for a power of two: x · 2^(−shift).
inline bool IsShiftOnly(const FixedFactor& factor) { return factor.mantissa == 1; }

}  // namespace codegen
