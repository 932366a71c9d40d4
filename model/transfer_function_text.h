// Transfer functions as plain text: the coefficient format, polynomials and factor forms written
// into a stream as UTF-16 without terminator; in the program also as pictures, W(s) drawn as a
// fraction.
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

#ifdef DALV_UI
#include <windows.h>

// Flags of the pictures: where (x, y) stands on the picture, and measuring alone.
enum : unsigned {
  TF_CENTER = 0x1,        // x is the horizontal centre (else the left edge)
  TF_RIGHT = 0x2,         // x is the right edge
  TF_VCENTER = 0x4,       // y is the vertical centre (else the top)
  TF_BOTTOM = 0x8,        // y is the bottom
  TF_MEASURE_ONLY = 0x400 // draw nothing, return the size
};

// "W(s) = " and the fraction numerator over denominator (no line for a denominator of 1), with a
// delay as a raised exponential; powers of s as superscripts, s in blue. Draws into the DC with
// fonts of its own (the DC's font is put back) and returns the size of the picture.
SIZE DrawTransferFunction(HDC dc, const TransferFunction& w, int x, int y, unsigned flags);
// The same with the numerator and denominator as products of typical factors.
SIZE DrawFactoredTransferFunction(HDC dc, const FactoredTransferFunction& w, int x, int y, unsigned flags);
#endif
