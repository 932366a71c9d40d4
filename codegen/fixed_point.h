// The reciprocal rule of the integer generators: a factor whose reciprocal is near 2, 4, 8 or 16
// becomes an arithmetic right shift.
#pragma once

namespace codegen {

// The shift (1 … 4) for a reciprocal in [1.9, 2.1), [3.9, 4.1), [7.9, 8.1) or [15.9, 16.1); 0 for
// any other.
inline int ReciprocalShift(double reciprocal) {
  static const struct {
    double from, to;
    int shift;
  } kDivisors[] = {{1.9, 2.1, 1}, {3.9, 4.1, 2}, {7.9, 8.1, 3}, {15.9, 16.1, 4}};
  for (const auto& divisor : kDivisors)
    if (reciprocal >= divisor.from && reciprocal < divisor.to) return divisor.shift;
  return 0;
}

}  // namespace codegen
