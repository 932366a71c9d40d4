// Strict reading of typed hexadecimal numbers.
#include "model/typed_hex.h"

#include <limits>

namespace {

// Gives -1 for anything but an ASCII hexadecimal digit, on which ReadTypedHex refuses the whole
// text.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

TypedHex ReadTypedHex(const char16_t* text) {
  const TypedHex notANumber = {TypedNumberKind::kNotANumber, false, 0};
  if (!text) return {TypedNumberKind::kEmpty, false, 0};
  const char16_t* p = nullptr;
  const char16_t* end = nullptr;
  TrimTypedBlanks(text, p, end);
  if (p == end) return {TypedNumberKind::kEmpty, false, 0};
  TypedHex read = {TypedNumberKind::kNumber, false, 0};
  if (*p == u'+' || *p == u'-') read.negative = *p++ == u'-';
  if (p == end) return notANumber;
  for (; p < end; ++p) {
    const int digit = HexDigit(*p);
    if (digit < 0) return notANumber;
    // Tested before the shift, which would push these top four bits out; leading zeros never trip
    // it. The loop runs on after an overflow so that a bad character further along still makes the
    // text no number.
    if (read.magnitude >> 60) read.kind = TypedNumberKind::kOverflow;
    read.magnitude = (read.magnitude << 4) | static_cast<uint64_t>(digit);
  }
  if (read.kind == TypedNumberKind::kOverflow) read.magnitude = std::numeric_limits<uint64_t>::max();
  return read;
}

bool TypedHex::FitsBits(int bits, uint64_t* pattern) const {
  if (kind == TypedNumberKind::kEmpty) {
    *pattern = 0;
    return true;
  }
  if (kind != TypedNumberKind::kNumber || bits <= 0 || bits > 64) return false;
  // Shifting a 64-bit value by 64 is undefined, so the full width has its own mask.
  const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  const uint64_t lowest = uint64_t{1} << (bits - 1);  // the magnitude of −2^(bits−1)
  // With 8 bits, "FF" and "-80" fit as 0xFF and 0x80, while "100" and "-81" are refused and leave
  // `pattern` unwritten.
  if (negative ? magnitude > lowest : magnitude > mask) return false;
  *pattern = (negative ? uint64_t{0} - magnitude : magnitude) & mask;
  return true;
}
