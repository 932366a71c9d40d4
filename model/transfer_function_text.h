// Transfer functions as plain text: the coefficient format, polynomials and factor forms written
// into a stream as UTF-16 without terminator.
#pragma once

#include "model/factor_forms.h"
#include "model/stream.h"
#include "model/transfer_function.h"

constexpr int kCoefficientBufferSize = 64;

// Fixed notation for 0 and 1e-5 < |x| < 100000 (decimals by magnitude, trailing zeros and point
// removed), "%e" otherwise. Returns buffer (kCoefficientBufferSize characters).
char16_t* FormatCoefficient(double x, char16_t* buffer);
// From the highest power down, e.g. "-2* s^3 + s - 0.5"; "0" without a present term.
void WritePolynomialText(CStream* stream, const Polynomial& p);
// The gain and the factors, e.g. "2 * s * (0.5s + 1) * (s^2 + 0.2s + 1)".
void WriteFactorsText(CStream* stream, const FactorForm& f);
