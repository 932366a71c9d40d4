// Typed hexadecimal numbers: what is one number, and which widths its value fits.
#include "model/typed_hex.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"

namespace {

// Reads each text once with ReadTypedHex, then asks the result whether its value fits a width, so
// 100 is a number yet fails at 8 bits. Unsigned values may fill the width, up to FF in 8 bits,
// while negative ones become two's complement: -80 gives 0x80, and -81 is out of range.
TEST(TypedHex, OneNumberAndTheBitsItFits) {
  struct Case {
    const char16_t* text;
    TypedNumberKind kind;
    int bits;
    bool fits;
    uint64_t pattern;
  } const cases[] = {
      {u" 1f ", TypedNumberKind::kNumber, 8, true, 0x1F},
      {u"FF", TypedNumberKind::kNumber, 8, true, 0xFF},
      {u"100", TypedNumberKind::kNumber, 8, false, 0},
      {u"-80", TypedNumberKind::kNumber, 8, true, 0x80},
      {u"-81", TypedNumberKind::kNumber, 8, false, 0},
      {u"-1", TypedNumberKind::kNumber, 16, true, 0xFFFF},
      {u"+2AB", TypedNumberKind::kNumber, 16, true, 0x2AB},
      {u"FFFFFFFFFFFFFFFF", TypedNumberKind::kNumber, 64, true, ~uint64_t{0}},
      {u"10000000000000000", TypedNumberKind::kOverflow, 64, false, 0},
      {u"", TypedNumberKind::kEmpty, 8, true, 0},
      {u"\u00A0 ", TypedNumberKind::kEmpty, 8, true, 0},
      {u"1G", TypedNumberKind::kNotANumber, 8, false, 0},
      {u"0x10", TypedNumberKind::kNotANumber, 8, false, 0},
      {u"1 2", TypedNumberKind::kNotANumber, 8, false, 0},
      {u"-", TypedNumberKind::kNotANumber, 8, false, 0},
  };
  for (const Case& c : cases) {
    const TypedHex read = ReadTypedHex(c.text);
    EXPECT_EQ(read.kind, c.kind) << Utf8(c.text);
    // No row expects 12345, so a fitting row, even an empty text with pattern 0, passes only if
    // FitsBits writes the pattern.
    uint64_t pattern = 12345;
    EXPECT_EQ(read.FitsBits(c.bits, &pattern), c.fits) << Utf8(c.text);
    // Where the value does not fit, the row's 0 is a filler and is not compared.
    if (c.fits) {
      EXPECT_EQ(pattern, c.pattern) << Utf8(c.text);
    }
  }
  EXPECT_EQ(ReadTypedHex(nullptr).kind, TypedNumberKind::kEmpty);
}

}  // namespace
