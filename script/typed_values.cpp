// Typed values in bytes: the type table, hexadecimal texts, little- and big-endian numbers.
#include "script/typed_values.h"

#include <cstring>

#include "script/numbers.h"

namespace {

// One row of the table FindScriptType searches; type and width together pick the encoding, so
// several names may share a type.
struct TypeName {
  // Must be lower case: SameIgnoringCase folds the caller's name and not this one.
  const char* name;
  ScriptByteType type;
  int width;
};

// The plain hex names share SCRIPT_TYPE_HEX and differ by width alone. The unsigned 32- and 64-bit
// names map to the same types as the signed ones, so four FF bytes read as "uint32" give -1.
const TypeName kTypeNames[] = {
    {"bool", SCRIPT_TYPE_BOOL, 1},
    {"boolchar", SCRIPT_TYPE_BOOLCHAR, 1}, {"charbool", SCRIPT_TYPE_BOOLCHAR, 1},
    {"hex2", SCRIPT_TYPE_HEX, 2}, {"shex2", SCRIPT_TYPE_SHEX2, 2},
    {"hex4", SCRIPT_TYPE_HEX, 4}, {"shex4", SCRIPT_TYPE_SHEX4, 4},
    {"hex6", SCRIPT_TYPE_HEX, 6}, {"hex8", SCRIPT_TYPE_HEX, 8}, {"hex16", SCRIPT_TYPE_HEX16, 16},
    {"unsigned char", SCRIPT_TYPE_UINT8, 1}, {"uchar", SCRIPT_TYPE_UINT8, 1}, {"byte", SCRIPT_TYPE_UINT8, 1},
    {"uint8", SCRIPT_TYPE_UINT8, 1}, {"ubyte", SCRIPT_TYPE_UINT8, 1},
    {"char", SCRIPT_TYPE_INT8, 1}, {"sbyte", SCRIPT_TYPE_INT8, 1}, {"int8", SCRIPT_TYPE_INT8, 1},
    {"word", SCRIPT_TYPE_UINT16, 2}, {"unsigned short", SCRIPT_TYPE_UINT16, 2}, {"ushort", SCRIPT_TYPE_UINT16, 2},
    {"uint16", SCRIPT_TYPE_UINT16, 2},
    {"short", SCRIPT_TYPE_INT16, 2}, {"int16", SCRIPT_TYPE_INT16, 2},
    {"uint16_be", SCRIPT_TYPE_UINT16_BE, 2}, {"int16_be", SCRIPT_TYPE_INT16_BE, 2},
    {"int32_be", SCRIPT_TYPE_INT32_BE, 4}, {"uint32_be", SCRIPT_TYPE_INT32_BE, 4},
    {"int64_be", SCRIPT_TYPE_INT64_BE, 8}, {"uint64_be", SCRIPT_TYPE_INT64_BE, 8},
    {"float_be", SCRIPT_TYPE_FLOAT_BE, 4}, {"float32_be", SCRIPT_TYPE_FLOAT_BE, 4},
    {"double_be", SCRIPT_TYPE_DOUBLE_BE, 8}, {"float64_be", SCRIPT_TYPE_DOUBLE_BE, 8},
    {"unsigned int", SCRIPT_TYPE_INT32, 4}, {"uint", SCRIPT_TYPE_INT32, 4}, {"uint32", SCRIPT_TYPE_INT32, 4},
    {"int", SCRIPT_TYPE_INT32, 4}, {"int32", SCRIPT_TYPE_INT32, 4},
    {"uint64", SCRIPT_TYPE_INT64, 8}, {"ulong", SCRIPT_TYPE_INT64, 8}, {"unsigned long", SCRIPT_TYPE_INT64, 8},
    {"long long", SCRIPT_TYPE_INT64, 8}, {"int64", SCRIPT_TYPE_INT64, 8}, {"long", SCRIPT_TYPE_INT64, 8},
    {"float", SCRIPT_TYPE_FLOAT, 4}, {"float32", SCRIPT_TYPE_FLOAT, 4},
    {"double", SCRIPT_TYPE_DOUBLE, 8}, {"float64", SCRIPT_TYPE_DOUBLE, 8},
    {"string", SCRIPT_TYPE_STRING, 0},
};

// Folds `a` only, so `b` has to be lower case already. A prefix does not match: "int" against
// "int8" compares the ending zero with '8'.
bool SameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
    if (x != *b) return false;
    if (!x) return true;
  }
}

// Starts from the last byte, the most significant: 34 12 gives 0x1234. `width` may be at most 8,
// the size of the result.
uint64_t Little(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The first byte is the most significant: 12 34 gives 0x1234.
uint64_t Big(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
  return value;
}

// Keeps the low `width` bytes and drops the rest: 0x12345 in two bytes becomes 45 23.
std::string PutLittle(uint64_t value, int width) {
  std::string bytes(size_t(width), '\0');
  for (int i = 0; i < width; ++i) bytes[i] = char(value >> (8 * i));
  return bytes;
}

// Same bytes as PutLittle, filled from the end: 0x12345 in two bytes becomes 23 45.
std::string PutBig(uint64_t value, int width) {
  std::string bytes(size_t(width), '\0');
  for (int i = 0; i < width; ++i) bytes[width - 1 - i] = char(value >> (8 * i));
  return bytes;
}

// The -1 for any other byte is what ends the digit loop in ReadHex.
int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Base-16 text of `width` characters: blanks, a sign, an optional 0x, digits; saturating at
// [minimum, maximum].
int64_t ReadHex(const uint8_t* bytes, int width, int64_t minimum, int64_t maximum) {
  // The field has no terminating zero, so each read of a byte is preceded by a check against
  // `width`.
  int i = 0;
  while (i < width && script_numbers::IsNumberBlank(bytes[i])) ++i;
  bool negative = false;
  if (i < width && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
  // The prefix is skipped only when a digit follows it. Otherwise the "0" itself is read as the
  // number and the "x" ends it, giving 0.
  if (i + 1 < width && bytes[i] == '0' && (bytes[i + 1] == 'x' || bytes[i + 1] == 'X') && i + 2 < width &&
      HexDigit(bytes[i + 2]) >= 0)
    i += 2;
  uint64_t magnitude = 0;
  // The largest magnitude allowed on this side of zero: 2147483647 for a positive 32-bit value,
  // 2147483648 for a negative one. Unsigned subtraction also copes with INT64_MIN, whose negation
  // does not fit int64_t.
  const uint64_t limit = negative ? uint64_t(0) - uint64_t(minimum) : uint64_t(maximum);
  for (int digit; i < width && (digit = HexDigit(bytes[i])) >= 0; ++i) {
    // Tested before multiplying, so the product cannot overflow. With a limit of 0x7FFFFFFF,
    // "80000000" reaches 0x8000000 after seven digits, which exceeds 0x7FFFFFF, and the result
    // stays at the limit.
    magnitude = magnitude > (limit >> 4) ? limit : magnitude * 16 + uint64_t(digit);
    if (magnitude > limit) magnitude = limit;
  }
  if (!negative) return int64_t(magnitude);
  // A magnitude of 2^63 cannot be held as a positive int64_t, so the minimum is returned without
  // negating.
  return magnitude == uint64_t(0) - uint64_t(minimum) ? minimum : -int64_t(magnitude);
}

}  // namespace

// Compares whole names, inner space included, as in "unsigned char". `info` is left untouched when
// nothing matches.
bool FindScriptType(const char* name, ScriptTypeInfo& info) {
  if (!name) return false;
  for (const TypeName& entry : kTypeNames) {
    if (SameIgnoringCase(name, entry.name)) {
      info = {entry.type, entry.width};
      return true;
    }
  }
  return false;
}

// Gives exactly `info.width` bytes for each type, and an empty string for "string", whose width is
// 0.
std::string EncodeScriptValue(const ScriptTypeInfo& info, const ScriptValue* value) {
  static const char kUpper[] = "0123456789ABCDEF";
  static const char kLower[] = "0123456789abcdef";
  switch (info.type) {
    case SCRIPT_TYPE_BOOL: return std::string(1, value->ToBool() ? '\1' : '\0');
    case SCRIPT_TYPE_BOOLCHAR: return std::string(1, value->ToBool() ? '1' : '0');
    case SCRIPT_TYPE_HEX:
    case SCRIPT_TYPE_SHEX2:
    case SCRIPT_TYPE_SHEX4: {
      // Digits of the unsigned value, at least `width` of them; the leading `width` are kept.
      const uint32_t v = uint32_t(value->ToInt());
      std::string digits;
      for (uint32_t x = v; x; x >>= 4) digits.insert(digits.begin(), kUpper[x & 15]);
      // Zero produces no digits in the loop, so its text comes entirely from this padding: "0000"
      // for hex4. 0xAB becomes "00AB".
      if (int(digits.size()) < info.width) digits.insert(0, size_t(info.width) - digits.size(), '0');
      return digits.substr(0, size_t(info.width));
    }
    case SCRIPT_TYPE_HEX16: {
      const uint64_t v = uint64_t(value->ToInt64());
      std::string digits(16, '0');
      // Fills all sixteen places from the lowest digit at the end, so no padding step is needed.
      for (int i = 0; i < 16; ++i) digits[15 - i] = kLower[(v >> (4 * i)) & 15];
      return digits;
    }
    case SCRIPT_TYPE_UINT8:
    case SCRIPT_TYPE_INT8: return std::string(1, char(value->ToInt()));
    case SCRIPT_TYPE_UINT16:
    // Signed and unsigned share the low 16 bits: -1 and 65535 are both written FF FF. The sign
    // matters only when decoding.
    case SCRIPT_TYPE_INT16: return PutLittle(uint32_t(value->ToInt()), 2);
    case SCRIPT_TYPE_UINT16_BE:
    case SCRIPT_TYPE_INT16_BE: return PutBig(uint32_t(value->ToInt()), 2);
    case SCRIPT_TYPE_INT32_BE: return PutBig(uint32_t(value->ToInt()), 4);
    case SCRIPT_TYPE_INT64_BE: return PutBig(uint64_t(value->ToInt64()), 8);
    case SCRIPT_TYPE_INT32: return PutLittle(uint32_t(value->ToInt()), 4);
    case SCRIPT_TYPE_INT64: return PutLittle(uint64_t(value->ToInt64()), 8);
    case SCRIPT_TYPE_FLOAT:
    case SCRIPT_TYPE_FLOAT_BE: {
      // Rounded to single precision first; the bits copied below are those of the float, not part
      // of the double.
      const float single = static_cast<float>(value->ToDouble());
      uint32_t bits;
      std::memcpy(&bits, &single, 4);
      return info.type == SCRIPT_TYPE_FLOAT ? PutLittle(bits, 4) : PutBig(bits, 4);
    }
    case SCRIPT_TYPE_DOUBLE:
    case SCRIPT_TYPE_DOUBLE_BE: {
      const double number = value->ToDouble();
      uint64_t bits;
      std::memcpy(&bits, &number, 8);
      return info.type == SCRIPT_TYPE_DOUBLE ? PutLittle(bits, 8) : PutBig(bits, 8);
    }
    case SCRIPT_TYPE_STRING: break;
  }
  return std::string();
}

// `bytes` must hold at least `info.width` bytes and needs no terminator. For "string" the result
// keeps its old value.
void DecodeScriptValue(const ScriptTypeInfo& info, const uint8_t* bytes, ScriptValue* result) {
  switch (info.type) {
    case SCRIPT_TYPE_BOOL: result->SetBool(bytes[0] != 0); return;
    // Only the character '0' is false; any other byte, even a blank or zero, reads as true.
    case SCRIPT_TYPE_BOOLCHAR: result->SetBool(bytes[0] != '0'); return;
    case SCRIPT_TYPE_HEX: result->SetInt(int32_t(ReadHex(bytes, info.width, INT32_MIN, INT32_MAX))); return;
    // The narrowing casts bring the sign back: "FF" is read as 255 and becomes -1, whereas "hex2"
    // would give 255.
    case SCRIPT_TYPE_SHEX2: result->SetInt(int8_t(uint8_t(ReadHex(bytes, 2, INT32_MIN, INT32_MAX)))); return;
    case SCRIPT_TYPE_SHEX4: result->SetInt(int16_t(uint16_t(ReadHex(bytes, 4, INT32_MIN, INT32_MAX)))); return;
    case SCRIPT_TYPE_HEX16: result->SetInt64(ReadHex(bytes, 16, INT64_MIN, INT64_MAX)); return;
    case SCRIPT_TYPE_UINT8: result->SetInt(bytes[0]); return;
    case SCRIPT_TYPE_INT8: result->SetInt(int8_t(bytes[0])); return;
    case SCRIPT_TYPE_UINT16: result->SetInt(int32_t(Little(bytes, 2))); return;
    case SCRIPT_TYPE_INT16: result->SetInt(int16_t(Little(bytes, 2))); return;
    case SCRIPT_TYPE_UINT16_BE: result->SetInt(int32_t(Big(bytes, 2))); return;
    case SCRIPT_TYPE_INT16_BE: result->SetInt(int16_t(Big(bytes, 2))); return;
    // "uint32_be" comes here as well, so values from 0x80000000 up turn into negative ints.
    case SCRIPT_TYPE_INT32_BE: result->SetInt(int32_t(uint32_t(Big(bytes, 4)))); return;
    case SCRIPT_TYPE_INT64_BE: result->SetInt64(int64_t(Big(bytes, 8))); return;
    case SCRIPT_TYPE_INT32: result->SetInt(int32_t(uint32_t(Little(bytes, 4)))); return;
    case SCRIPT_TYPE_INT64: result->SetInt64(int64_t(Little(bytes, 8))); return;
    case SCRIPT_TYPE_FLOAT:
    case SCRIPT_TYPE_FLOAT_BE: {
      const uint32_t bits = uint32_t(info.type == SCRIPT_TYPE_FLOAT ? Little(bytes, 4) : Big(bytes, 4));
      float single;
      std::memcpy(&single, &bits, 4);
      // Widening is exact but shows the float's rounding: a stored 0.1 reads as about 0.100000001.
      result->SetDouble(single);
      return;
    }
    case SCRIPT_TYPE_DOUBLE:
    case SCRIPT_TYPE_DOUBLE_BE: {
      const uint64_t bits = info.type == SCRIPT_TYPE_DOUBLE ? Little(bytes, 8) : Big(bytes, 8);
      double number;
      std::memcpy(&number, &bits, 8);
      result->SetDouble(number);
      return;
    }
    case SCRIPT_TYPE_STRING: return;
  }
}
