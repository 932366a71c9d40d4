// Hexadecimal numbers a user types into a field (packet values, checksum parameters, a byte of the
// AVR memory), read strictly like every typed number: the whole text is one number or it is refused.
#pragma once
#include <cstdint>

#include "model/typed_number.h"

struct TypedHex {
  TypedNumberKind kind;  // kOverflow: more than 64 bits of digits
  bool negative;         // a '-' before the digits
  uint64_t magnitude;    // the digits' value (all ones on overflow)

  // The value as `bits` bits of two's complement, when it fits them as an unsigned number
  // (0 … 2^bits − 1) or as a negative one (down to −2^(bits−1)); an empty text fits as 0. False
  // for any other text.
  bool FitsBits(int bits, uint64_t* pattern) const;
};

// Blanks around the text aside: an optional sign and hexadecimal digits (either case), nothing
// else ("1G", "0x10", "1 2" are no numbers). An empty text is kEmpty, a field gives it its meaning.
TypedHex ReadTypedHex(const char16_t* text);

// The refusal of a text that is not one hexadecimal number.
constexpr const char16_t* kNotAHexNumberMessage = u"Введено не шестнадцатеричное число: \"%s\"";
