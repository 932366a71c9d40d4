// Number helpers of the script language: character sets over unsigned bytes, integer arithmetic
// that wraps or saturates without undefined behaviour, and the decimal readings of texts.
#pragma once
#include <cstdint>

namespace script_numbers {

inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsLatinLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Blanks of the C readings of numbers (space, TAB, LF, VT, FF, CR).
inline bool IsNumberBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Two's-complement arithmetic on 32 and 64 bits: the result wraps.
inline int32_t Wrap32(uint32_t x) { return static_cast<int32_t>(x); }
inline int64_t Wrap64(uint64_t x) { return static_cast<int64_t>(x); }
inline int32_t Add32(int32_t a, int32_t b) { return Wrap32(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return Wrap32(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul32(int32_t a, int32_t b) { return Wrap32(uint32_t(a) * uint32_t(b)); }
inline int32_t Neg32(int32_t a) { return Wrap32(0u - uint32_t(a)); }
inline int64_t Add64(int64_t a, int64_t b) { return Wrap64(uint64_t(a) + uint64_t(b)); }
inline int64_t Sub64(int64_t a, int64_t b) { return Wrap64(uint64_t(a) - uint64_t(b)); }
inline int64_t Mul64(int64_t a, int64_t b) { return Wrap64(uint64_t(a) * uint64_t(b)); }
inline int64_t Neg64(int64_t a) { return Wrap64(0u - uint64_t(a)); }
// Truncated division; the divisor is not 0. The smallest value divided by -1 stays itself and
// its remainder is 0 (the hardware would trap).
inline int32_t Div32(int32_t a, int32_t b) { return b == -1 ? Neg32(a) : a / b; }
inline int32_t Rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int64_t Div64(int64_t a, int64_t b) { return b == -1 ? Neg64(a) : a / b; }
inline int64_t Rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
// Shifts by a count already reduced modulo the width; ">>" keeps the sign, ">>>" does not.
inline int32_t Shl32(int32_t a, int n) { return Wrap32(uint32_t(a) << n); }
inline int32_t Sar32(int32_t a, int n) { return a < 0 ? Wrap32(~(~uint32_t(a) >> n)) : Wrap32(uint32_t(a) >> n); }
inline int32_t Shr32(int32_t a, int n) { return Wrap32(uint32_t(a) >> n); }
inline int64_t Shl64(int64_t a, int n) { return Wrap64(uint64_t(a) << n); }
inline int64_t Sar64(int64_t a, int n) { return a < 0 ? Wrap64(~(~uint64_t(a) >> n)) : Wrap64(uint64_t(a) >> n); }
inline int64_t Shr64(int64_t a, int n) { return Wrap64(uint64_t(a) >> n); }

// Truncation toward zero; NaN and values out of range give the smallest value of the width.
int32_t DoubleToInt32(double x);
int64_t DoubleToInt64(double x);

// Decimal text: leading blanks, an optional sign, digits up to the first other character;
// saturating at the ends of the range; no digits or no text give 0.
int32_t TextToInt32(const char* text);
int64_t TextToInt64(const char* text);
// Decimal floating-point text with '.' as the decimal point and an optional exponent, after
// leading blanks and an optional sign; no number (also "inf", "nan") gives 0.0. `end`, when
// given, receives the position after the number read (the text itself when none).
double TextToDouble(const char* text, const char** end = nullptr);

}  // namespace script_numbers
