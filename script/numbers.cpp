// Number helpers of the script language (see numbers.h).
#include "script/numbers.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace script_numbers {

int32_t DoubleToInt32(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

int64_t DoubleToInt64(double x) {
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

namespace {

// Reads blanks, a sign and decimal digits, accumulating a magnitude saturated at `limit`.
// Returns the signed result clamped to [-limit - 1, limit].
int64_t ReadDecimal(const char* text, uint64_t limit) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (IsNumberBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t magnitude = 0;
  const uint64_t cap = limit + 1;  // the magnitude of the smallest value
  for (; IsDigit(*p); ++p) {
    const unsigned digit = *p - '0';
    magnitude = magnitude > (cap - digit) / 10 ? cap : magnitude * 10 + digit;
  }
  if (negative) return magnitude >= cap ? -static_cast<int64_t>(limit) - 1 : -static_cast<int64_t>(magnitude);
  return magnitude > limit ? static_cast<int64_t>(limit) : static_cast<int64_t>(magnitude);
}

}  // namespace

int32_t TextToInt32(const char* text) { return static_cast<int32_t>(ReadDecimal(text, 2147483647u)); }

int64_t TextToInt64(const char* text) { return ReadDecimal(text, 9223372036854775807u); }

double TextToDouble(const char* text, const char** end) {
  if (end) *end = text;
  if (!text) return 0.0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (IsNumberBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const unsigned char* digits = p;
  size_t whole = 0, fraction = 0;
  while (IsDigit(*p)) ++p, ++whole;
  if (*p == '.') {
    ++p;
    while (IsDigit(p[fraction])) ++fraction;
    p += fraction;
  }
  if (whole + fraction == 0) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const unsigned char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  const char* first = reinterpret_cast<const char*>(digits);
  const char* last = reinterpret_cast<const char*>(p);
  double value = 0.0;
  std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, as the C reading gives. The decimal
    // exponent of the first significant digit tells which.
    long exponent = 0;
    const char* e = static_cast<const char*>(std::memchr(first, 'e', last - first));
    if (!e) e = static_cast<const char*>(std::memchr(first, 'E', last - first));
    if (e) {
      const char* q = e + 1;
      bool negExp = false;
      if (*q == '+' || *q == '-') negExp = *q++ == '-';
      for (; q < last && IsDigit(*q); ++q)
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      if (negExp) exponent = -exponent;
    }
    const char* m = first;
    long position = 0;  // digits before the point, less leading zeros
    bool seenPoint = false, seenDigit = false;
    for (; m < (e ? e : last); ++m) {
      if (*m == '.') { seenPoint = true; continue; }
      if (!seenDigit && *m == '0') { if (seenPoint) --position; continue; }
      if (!seenDigit) { seenDigit = true; if (seenPoint) break; }
      if (!seenPoint) ++position;
    }
    value = exponent + position > 0 ? HUGE_VAL : 0.0;
  }
  if (end) *end = last;
  return negative ? -value : value;
}

}  // namespace script_numbers
