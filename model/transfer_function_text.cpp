// Text forms of polynomials and factor forms.
#include "model/transfer_function_text.h"

#include <cmath>

#include "model/text.h"

namespace {

constexpr double kAbsent = 1e-11;  // a term or factor value below this is not written

// Both tests use an absolute tolerance, so a coefficient left over from rounding is omitted and
// one within 1e-11 of 1 is treated as a unit factor.
bool IsPresent(double x) { return std::fabs(x) >= kAbsent; }
bool IsOne(double x) { return std::fabs(x - 1.0) <= kAbsent; }

void WriteNumber(CStream* stream, double x) {
  char16_t buffer[kCoefficientBufferSize];
  stream->WriteWText(FormatCoefficient(x, buffer));
}

}  // namespace

char16_t* FormatCoefficient(double x, char16_t* buffer) {
  const double magnitude = std::fabs(x);
  if (x == 0.0 || (magnitude > 1e-5 && magnitude < 100000.0)) {
    // Decimals decrease as the magnitude grows: 0.05 is first "0.0500000", 12.5 is "12.5000" and
    // 250 is "250.000", before the zeros are cut.
    const char16_t* format = magnitude < 0.1 ? u"%0.7f" : magnitude < 5 ? u"%0.6f" : magnitude < 50 ? u"%0.4f"
                             : magnitude < 500 ? u"%0.3f" : u"%0.1f";
    FormatText(buffer, kCoefficientBufferSize, format, x);
    size_t length = StringLength(buffer);
    bool hasPoint = false;
    for (size_t i = 0; i < length; ++i) hasPoint = hasPoint || buffer[i] == u'.';
    // Zeros are cut only after a decimal point, so the integer part keeps its own: "250.000"
    // becomes "250".
    if (hasPoint) {
      while (length > 0 && buffer[length - 1] == u'0') buffer[--length] = 0;
      if (length > 0 && buffer[length - 1] == u'.') buffer[--length] = 0;
    }
  } else {
    // This form is not trimmed, since cutting zeros from the end would change an exponent such as
    // e+10.
    FormatText(buffer, kCoefficientBufferSize, u"%e", x);
  }
  return buffer;
}

void WritePolynomialText(CStream* stream, const Polynomial& p) {
  bool first = true;
  // Runs from the highest power down, with the sign written apart from the magnitude: [-2, 1, 0,
  // 3] gives "3* s^3 + s - 2".
  for (int i = p.degree; i >= 0; --i) {
    const double c = p.coefficients[i];
    if (!IsPresent(c)) continue;
    if (first)
      stream->WriteWText(c < 0 ? u"-" : u"");
    else
      stream->WriteWText(c < 0 ? u" - " : u" + ");
    first = false;
    // A coefficient of 1 is left out before a power of s, but a constant term needs its digit.
    const bool writeNumber = i == 0 || !IsOne(std::fabs(c));
    if (writeNumber) WriteNumber(stream, std::fabs(c));
    if (i > 0) {
      if (writeNumber) stream->WriteWText(u"* ");
      stream->WriteWText(u"s");
      if (i > 1) stream->WPrintf(u"^%d", i);
    }
  }
  // Nothing was written, because the polynomial is empty or its terms are all below the limit.
  if (first) stream->WriteWText(u"0");
}

void WriteFactorsText(CStream* stream, const FactorForm& f) {
  bool gainWritten = false;
  // A gain of -1 becomes a bare minus and leaves gainWritten false, so no " * " follows it. A gain
  // of 1 is omitted unless there are no factors, when the number is the whole text.
  if (f.count > 0 && std::fabs(f.gain + 1.0) <= kAbsent) {
    stream->WriteWText(u"-");
  } else if (!IsOne(f.gain) || f.count == 0) {
    WriteNumber(stream, f.gain);
    gainWritten = true;
  }
  for (int i = 0; i < f.count; ++i) {
    const TypicalFactor& factor = f.factors[i];
    if (i > 0 || gainWritten) stream->WriteWText(u" * ");
    const double a = factor.a, b = factor.b;
    switch (factor.kind) {
      case FACTOR_POWER_OF_S:
        stream->WriteWText(u"s");
        // The power is held as a double, so it is rounded to an integer for printing; a power of 1
        // gets no exponent.
        if (a > 1) stream->WPrintf(u"^%d", static_cast<int>(std::lround(a)));
        break;
      case FACTOR_FIRST_ORDER:
        stream->WriteWText(u"(");
        if (!IsOne(b)) WriteNumber(stream, b);
        stream->WriteWText(u"s + 1)");
        break;
      case FACTOR_SECOND_ORDER:
        stream->WriteWText(u"(");
        // b multiplies s^2 and a multiplies s: b = 0.25 and a = 0.4 give "(0.25s^2 + 0.4s + 1)".
        if (!IsOne(b)) WriteNumber(stream, b);
        stream->WriteWText(u"s^2");
        if (IsPresent(a)) {
          stream->WriteWText(a > 0 ? u" + " : u" - ");
          if (!IsOne(std::fabs(a))) WriteNumber(stream, std::fabs(a));
          stream->WriteWText(u"s");
        }
        stream->WriteWText(u" + 1)");
        break;
      case FACTOR_COMPLEX:
        stream->WriteWText(u"(s");
        // Parts below the limit are dropped, but a 1 is still written: a = 2, b = -3 gives "(s + 2
        // - j*3)".
        if (IsPresent(a)) {
          stream->WriteWText(a > 0 ? u" + " : u" - ");
          WriteNumber(stream, std::fabs(a));
        }
        if (IsPresent(b)) {
          stream->WriteWText(b > 0 ? u" + j*" : u" - j*");
          WriteNumber(stream, std::fabs(b));
        }
        stream->WriteWText(u")");
        break;
      case FACTOR_POLAR:
        // s + a·e^(−j·b): the exponent holds the imaginary unit, not the Laplace variable.
        stream->WriteWText(u"(s + ");
        if (!IsOne(a)) WriteNumber(stream, a);
        // The minus belongs to the exponent, so a positive b prints as negative: a = 2, b = 0.5
        // gives "(s + 2exp(-j * 0.5))".
        stream->WriteWText(b > 0 ? u"exp(-j * " : u"exp(j * ");
        WriteNumber(stream, std::fabs(b));
        stream->WriteWText(u"))");
        break;
      default:
        break;
    }
  }
}
