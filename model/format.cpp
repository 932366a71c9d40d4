// The printf-style formatter shared by every build (see format.h).
#include "model/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/limits.h"
#include "model/text.h"

namespace {

// Bounded output: counts everything, stores what fits before the terminator's place.
template <typename Char>
struct Sink {
  Char* buffer;
  // One place is already held back for the terminator, so Put can fill up to this count and never
  // touch it.
  size_t capacity;  // characters available for text (size - 1), 0 when writing nothing
  size_t length = 0;

  void Put(Char c) {
    if (length < capacity) buffer[length] = c;
    // The length grows even when nothing is stored; FormatImpl returns it as the full length, and
    // FormatToString sizes its second buffer by it.
    ++length;
  }
  void PutAscii(const char* text, size_t n) {
    // Going through unsigned char keeps a byte above 127 from being sign-extended when Char is 16
    // bits wide.
    for (size_t i = 0; i < n; ++i) Put(static_cast<Char>(static_cast<unsigned char>(text[i])));
  }
  void Pad(Char c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
};

// One parsed conversion, filled by ParseSpec except for the conversion letter, which FormatImpl
// sets. A precision of −1 means none was given, which differs from 0: integers, floats and texts
// each have their own default for it.
struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  enum Length { kDefault, kChar, kShort, kLong, kLongLong, kSize, kNarrowText, kWideText } length = kDefault;
  char conversion = 0;
};

// Lays out sign/prefix, zero padding and the digits (ASCII) in the field width.
template <typename Char>
void EmitNumber(Sink<Char>& out, const Spec& spec, const char* prefix, const char* body, size_t bodyLength,
                bool zeroPadAllowed) {
  size_t prefixLength = std::strlen(prefix);
  int total = static_cast<int>(prefixLength + bodyLength);
  // Spaces go before the sign but zeros after it: "%+6d" of 42 gives "   +42" and "%+06d" gives
  // "+00042". With '-' the padding goes to the right as spaces, whatever the '0' flag says.
  int pad = spec.width > total ? spec.width - total : 0;
  if (!spec.left && !(spec.zero && zeroPadAllowed)) out.Pad(Char(' '), pad);
  out.PutAscii(prefix, prefixLength);
  if (!spec.left && spec.zero && zeroPadAllowed) out.Pad(Char('0'), pad);
  out.PutAscii(body, bodyLength);
  if (spec.left) out.Pad(Char(' '), pad);
}

template <typename Char>
void FormatInteger(Sink<Char>& out, const Spec& spec, uint64_t magnitude, bool negative) {
  int base = 10;
  bool upper = false;
  // The signed conversions and 'u' match no case and keep base 10.
  switch (spec.conversion) {
    case 'o': base = 8; break;
    case 'x': base = 16; break;
    case 'X': base = 16; upper = true; break;
    case 'p': base = 16; upper = true; break;
  }
  char digits[limits::kFormatIntegerDigits];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
  size_t n = static_cast<size_t>(end - digits);
  if (upper)
    for (size_t i = 0; i < n; ++i)
      if (digits[i] >= 'a') digits[i] = static_cast<char>(digits[i] - 'a' + 'A');

  // Precision is the minimum digit count; precision 0 with value 0 prints no digits.
  char body[limits::kFormatIntegerBodySize];
  size_t bodyLength = 0;
  // A pointer is written with a fixed digit count, two per byte, so 8-byte pointers take 16 digits
  // whatever precision the format asks for.
  int precision = spec.conversion == 'p' ? static_cast<int>(2 * sizeof(void*)) : spec.precision;
  if (precision == 0 && magnitude == 0) n = 0;
  int zeros = precision > static_cast<int>(n) ? precision - static_cast<int>(n) : 0;
  // The leading zeros are limited because they are written into the fixed-size body array together
  // with the digits.
  if (zeros > limits::kMaxFormatIntegerZeros) zeros = limits::kMaxFormatIntegerZeros;
  // '#' in octal only promises a leading zero, so none is added when the precision has supplied
  // one: "%#o" of 8 is "010" and "%#.4o" is "0010".
  if (spec.alt && base == 8 && zeros == 0 && (n == 0 || digits[0] != '0')) zeros = 1;
  for (int i = 0; i < zeros; ++i) body[bodyLength++] = '0';
  std::memcpy(body + bodyLength, digits, n);
  bodyLength += n;

  const char* prefix = "";
  if (negative) prefix = "-";
  else if (spec.plus && (spec.conversion == 'd' || spec.conversion == 'i')) prefix = "+";
  else if (spec.space && (spec.conversion == 'd' || spec.conversion == 'i')) prefix = " ";
  else if (spec.alt && magnitude != 0 && spec.conversion == 'x') prefix = "0x";
  else if (spec.alt && magnitude != 0 && spec.conversion == 'X') prefix = "0X";
  // As in C, a given precision switches the '0' flag off: "%06d" of 5 is "000005", but "%06.3d" is
  // "   005".
  EmitNumber(out, spec, prefix, body, bodyLength, spec.precision < 0);
}

// %g by the C rule: with P significant digits and decimal exponent X, fixed when P > X >= -4,
// otherwise scientific; trailing zeros removed unless '#'.
size_t FormatGeneral(char* buf, size_t size, double x, int precision, bool alt) {
  int p = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
  char probe[64];
  // The exponent is taken from the rounded text, not from the value: at six digits 999999.7 rounds
  // to 1.00000e+06, so X is 6 and the result is "1e+06".
  char* probeEnd = std::to_chars(probe, probe + sizeof probe, x, std::chars_format::scientific, p - 1).ptr;
  const char* e = static_cast<const char*>(std::memchr(probe, 'e', static_cast<size_t>(probeEnd - probe)));
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), probeEnd, exponent);
  char* end;
  if (p > exponent && exponent >= -4)
    end = std::to_chars(buf, buf + size, x, std::chars_format::fixed, p - 1 - exponent).ptr;
  else
    end = std::to_chars(buf, buf + size, x, std::chars_format::scientific, p - 1).ptr;
  size_t n = static_cast<size_t>(end - buf);
  if (alt) return n;
  char* exp = static_cast<char*>(std::memchr(buf, 'e', n));
  size_t mantissaEnd = exp ? static_cast<size_t>(exp - buf) : n;
  // Without a point the zeros are part of the whole number: "100000" must not be trimmed.
  if (!std::memchr(buf, '.', mantissaEnd)) return n;
  size_t cut = mantissaEnd;
  while (cut > 0 && buf[cut - 1] == '0') --cut;
  if (cut > 0 && buf[cut - 1] == '.') --cut;
  // Moves the exponent up against the trimmed mantissa: "1.50000e-07" becomes "1.5e-07". In fixed
  // notation there is nothing to move and the length is simply the cut.
  std::memmove(buf + cut, buf + mantissaEnd, n - mantissaEnd);
  return cut + (n - mantissaEnd);
}

template <typename Char>
void FormatFloat(Sink<Char>& out, const Spec& spec, double x) {
  bool upper = spec.conversion == 'E' || spec.conversion == 'F' || spec.conversion == 'G';
  // signbit also sees the sign of a negative zero, which a comparison with 0 would miss, so "%.1f"
  // of −0.0 is "-0.0". The digits are then made from the magnitude and the sign goes into the
  // prefix.
  bool negative = std::signbit(x);
  double magnitude = std::fabs(x);
  // Fixed notation of 1e308 with a large precision needs room; the precision is capped accordingly.
  char buf[limits::kFormatFloatBufferSize];
  size_t n = 0;
  if (std::isnan(x) || std::isinf(x)) {
    const char* word = std::isnan(x) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    n = 3;
    std::memcpy(buf, word, 3);
  } else {
    int precision = spec.precision < 0 ? 6 : (spec.precision > limits::kMaxFormatFloatPrecision ? limits::kMaxFormatFloatPrecision : spec.precision);
    // Setting this bit turns an ASCII capital into its small letter, so 'E' and 'e' share a
    // branch; the case is put back at the end.
    char lower = static_cast<char>(spec.conversion | 0x20);
    if (lower == 'f') {
      n = static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, precision).ptr - buf);
    } else if (lower == 'e') {
      n = static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision).ptr - buf);
    } else {
      n = FormatGeneral(buf, sizeof buf, magnitude, precision, spec.alt);
    }
    // '#' keeps the point even when no decimals follow. It is inserted before the exponent if
    // there is one: "2e+10" becomes "2.e+10", and "3" becomes "3.".
    if (spec.alt && precision == 0 && lower != 'g' && !std::memchr(buf, '.', n)) {
      char* e = static_cast<char*>(std::memchr(buf, 'e', n));
      size_t at = e ? static_cast<size_t>(e - buf) : n;
      std::memmove(buf + at + 1, buf + at, n - at);
      buf[at] = '.';
      ++n;
    }
    if (upper)
      for (size_t i = 0; i < n; ++i)
        if (buf[i] == 'e') buf[i] = 'E';
  }
  const char* prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  // Infinity and NaN are padded with spaces even under the '0' flag, since "000inf" would not be a
  // number.
  EmitNumber(out, spec, prefix, buf, n, std::isfinite(x));
}

template <typename Char, typename TextChar>
void FormatText(Sink<Char>& out, const Spec& spec, const TextChar* text) {
  static const char kNull[] = "(null)";
  size_t length = 0;
  if (!text) {
    length = sizeof kNull - 1;
  } else {
    // The limit is tested before the character is read, so with a precision of n the text needs no
    // terminator within its first n characters.
    size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<size_t>(spec.precision);
    while (length < limit && text[length]) ++length;
  }
  if (!text && spec.precision >= 0 && length > static_cast<size_t>(spec.precision))
    length = static_cast<size_t>(spec.precision);
  int pad = spec.width > static_cast<int>(length) ? spec.width - static_cast<int>(length) : 0;
  if (!spec.left) out.Pad(Char(' '), pad);
  for (size_t i = 0; i < length; ++i) {
    // The character sizes choose the path at compile time: equal sizes copy, 8-bit text widens
    // through Windows-1251, and 16-bit text narrows through it. A negative result of the narrowing
    // writes nothing.
    if (!text) out.Put(Char(kNull[i]));
    else if constexpr (sizeof(TextChar) == sizeof(Char)) out.Put(static_cast<Char>(text[i]));
    else if constexpr (sizeof(Char) == 2) out.Put(Cp1251ByteToWide(static_cast<unsigned char>(text[i])));
    else {
      int byte = WideCharToCp1251Byte(static_cast<char16_t>(text[i]));
      if (byte >= 0) out.Put(static_cast<Char>(byte));
    }
  }
  if (spec.left) out.Pad(Char(' '), pad);
}

// Reads "%[flags][width][.precision][length]conversion" after the '%'; returns the position after it.
template <typename Char>
const Char* ParseSpec(const Char* p, Spec& spec, va_list& args) {
  // Flags may come in any order and may repeat. A '0' met here is a flag, so "%08d" reads as zero
  // padding with width 8, while the zero in "%10d" belongs to the width.
  for (;; ++p) {
    if (*p == '-') spec.left = true;
    else if (*p == '+') spec.plus = true;
    else if (*p == ' ') spec.space = true;
    else if (*p == '0') spec.zero = true;
    else if (*p == '#') spec.alt = true;
    else break;
  }
  if (*p == '*') {
    spec.width = va_arg(args, int);
    // A negative width from an argument means left alignment in its absolute value. INT32_MIN has
    // no positive counterpart in an int, so it becomes 0.
    if (spec.width < 0) {
      spec.left = true;
      spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
    }
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') {
      // Once the limit is reached further digits are consumed but not added, so a long run of
      // digits cannot overflow the int. The width may pass the limit by its last digit and is
      // clamped below.
      if (spec.width < limits::kMaxFormatWidth) spec.width = spec.width * 10 + (*p - '0');
      ++p;
    }
  }
  if (*p == '.') {
    ++p;
    // A point with no digits after it means precision 0, not the default.
    spec.precision = 0;
    if (*p == '*') {
      spec.precision = va_arg(args, int);
      // A negative precision from an argument counts as none given.
      if (spec.precision < 0) spec.precision = -1;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        if (spec.precision < limits::kMaxFormatWidth) spec.precision = spec.precision * 10 + (*p - '0');
        ++p;
      }
    }
  }
  if (spec.width > limits::kMaxFormatWidth) spec.width = limits::kMaxFormatWidth;
  for (bool more = true; more;) {
    switch (*p) {
      case 'h':
        // A second 'h' turns short into char, and in the same way a second 'l' turns long into
        // long long.
        spec.length = spec.length == Spec::kShort ? Spec::kChar : Spec::kShort;
        ++p;
        break;
      case 'l':
        spec.length = spec.length == Spec::kLong ? Spec::kLongLong : Spec::kLong;
        ++p;
        break;
      case 'L': case 'q': spec.length = Spec::kLongLong; ++p; break;
      case 'z': case 'j': case 't': spec.length = Spec::kSize; ++p; break;
      case 'I':
        // The second character is looked at only when the first one matched, so a format ending in
        // "I" is not read past its terminator.
        if (p[1] == '6' && p[2] == '4') { spec.length = Spec::kLongLong; p += 3; }
        else if (p[1] == '3' && p[2] == '2') { spec.length = Spec::kDefault; p += 3; }
        else { spec.length = Spec::kSize; ++p; }
        break;
      default: more = false;
    }
  }
  return p;
}

template <typename Char>
int FormatImpl(Char* buffer, size_t size, const Char* format, va_list args) {
  // A null buffer or size 0 gives capacity 0: the text is still counted, but nothing is stored.
  Sink<Char> out{buffer, (buffer && size > 0) ? size - 1 : 0};
  if (!format) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  va_list ap;
  // ParseSpec takes arguments by reference, and where va_list is an array type a parameter cannot
  // bind to that reference, so a local copy is needed. The copy also leaves the caller's list
  // unread.
  va_copy(ap, args);
  for (const Char* p = format; *p;) {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    const Char* start = p++;
    if (*p == '%') {
      out.Put(Char('%'));
      ++p;
      continue;
    }
    Spec spec;
    p = ParseSpec(p, spec, ap);
    Char c = *p;
    // Characters outside ASCII become 0 before the cast, because narrowing could turn them into a
    // known letter: U+0464 has the low byte 0x64, which is 'd'.
    spec.conversion = (c > 0 && c < 128) ? static_cast<char>(c) : 0;
    switch (spec.conversion) {
      case 'd': case 'i': {
        int64_t v;
        if (spec.length == Spec::kLongLong) v = va_arg(ap, long long);
        else if (spec.length == Spec::kSize) v = static_cast<int64_t>(va_arg(ap, ptrdiff_t));
        else if (spec.length == Spec::kLong) v = va_arg(ap, long);
        else v = va_arg(ap, int);
        // Variadic calls promote short and char to int, so they are fetched as int and narrowed
        // here: "%hhd" of 300 prints 44.
        if (spec.length == Spec::kShort) v = static_cast<short>(v);
        if (spec.length == Spec::kChar) v = static_cast<signed char>(v);
        // The negation is done in unsigned arithmetic because the smallest 64-bit value has no
        // positive counterpart in int64_t.
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        FormatInteger(out, spec, magnitude, v < 0);
        break;
      }
      case 'u': case 'o': case 'x': case 'X': {
        uint64_t v;
        if (spec.length == Spec::kLongLong) v = va_arg(ap, unsigned long long);
        else if (spec.length == Spec::kSize) v = va_arg(ap, size_t);
        else if (spec.length == Spec::kLong) v = va_arg(ap, unsigned long);
        else v = va_arg(ap, unsigned);
        if (spec.length == Spec::kShort) v = static_cast<unsigned short>(v);
        if (spec.length == Spec::kChar) v = static_cast<unsigned char>(v);
        FormatInteger(out, spec, v, false);
        break;
      }
      case 'p':
        FormatInteger(out, spec, reinterpret_cast<uintptr_t>(va_arg(ap, void*)), false);
        break;
      case 'c': {
        Spec text = spec;
        // The precision does not apply to a single character; left in place, "%.0c" would print
        // nothing.
        text.precision = -1;
        Char one[2] = {static_cast<Char>(va_arg(ap, int)), 0};
        // It needs a branch of its own because FormatText would stop at the NUL and write only
        // padding.
        if (one[0] == 0) {  // a NUL character is still one character of output
          int pad = spec.width > 1 ? spec.width - 1 : 0;
          if (!spec.left) out.Pad(Char(' '), pad);
          out.Put(0);
          if (spec.left) out.Pad(Char(' '), pad);
        } else {
          FormatText(out, text, one);
        }
        break;
      }
      case 's':
        if constexpr (sizeof(Char) == 2) {
          if (spec.length == Spec::kShort) FormatText(out, spec, va_arg(ap, const char*));
          else FormatText(out, spec, va_arg(ap, const char16_t*));
        } else {
          if (spec.length == Spec::kLong) FormatText(out, spec, va_arg(ap, const char16_t*));
          else FormatText(out, spec, va_arg(ap, const char*));
        }
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        FormatFloat(out, spec, va_arg(ap, double));
        break;
      default:  // not a conversion we know: copy it as it stands
        for (const Char* q = start; q < p; ++q) out.Put(*q);
        // The format ended inside the specification. Continuing skips the increment below, which
        // would step over the terminator and carry on reading past it.
        if (!*p) continue;
        out.Put(*p);
        break;
    }
    ++p;
  }
  va_end(ap);
  // The terminator follows the text, or takes the last place when the text was cut.
  if (buffer && size > 0) buffer[out.length < out.capacity ? out.length : out.capacity] = 0;
  return out.length > INT32_MAX ? INT32_MAX : static_cast<int>(out.length);
}

template <typename String, typename Char>
String FormatToString(const Char* format, va_list args) {
  // The first pass formats into the stack buffer and measures the text. Up to 255 characters fit
  // with the terminator and are returned at once; anything longer is formatted again into a string
  // of the measured size. Each pass walks its own copy of the arguments, since a list that has
  // been read cannot be read again.
  Char small[256];
  va_list copy;
  va_copy(copy, args);
  int n = FormatImpl(small, sizeof small / sizeof small[0], format, copy);
  va_end(copy);
  if (static_cast<size_t>(n) < sizeof small / sizeof small[0]) return String(small, static_cast<size_t>(n));
  // The extra character gives the second pass room for its terminator and is dropped by the
  // resize.
  String result(static_cast<size_t>(n) + 1, Char(0));
  va_copy(copy, args);
  FormatImpl(&result[0], result.size(), format, copy);
  va_end(copy);
  result.resize(static_cast<size_t>(n));
  return result;
}

}  // namespace

int FormatV(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
  return FormatImpl(buffer, size, format, args);
}

int FormatV(char* buffer, size_t size, const char* format, va_list args) {
  return FormatImpl(buffer, size, format, args);
}

std::u16string FormatStringV(const char16_t* format, va_list args) {
  return FormatToString<std::u16string>(format, args);
}

std::string FormatStringV(const char* format, va_list args) { return FormatToString<std::string>(format, args); }

std::u16string FormatString(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string result = FormatStringV(format, args);
  va_end(args);
  return result;
}

std::u16string ListedItems(size_t count, size_t listed, const std::function<std::u16string(size_t)>& item) {
  std::u16string list;
  for (size_t i = 0; i < count; ++i) {
    // With count 5 and listed 2 the result is "a, b и еще 3". The item function is never called
    // for the rest, and when listed is not below count there is no tail.
    if (i == listed) {
      list += FormatString(u" и еще %d", static_cast<int>(count - i));
      break;
    }
    if (i > 0) list += u", ";
    list += item(i);
  }
  return list;
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = FormatStringV(format, args);
  va_end(args);
  return result;
}

namespace {

// The digits `text` (a number) writes from its first one other than 0 on, before the point and
// after it; none of an exponent. The zeros that only place a small number ("0.0149…") name no digit
// of it.
int WrittenDigits(const std::string& text) {
  // Zeros count once a nonzero digit has been seen, trailing ones included: "0.0149" has 3,
  // "0.500" has 3 and "1200" has 4. "inf" and "nan" have none, so they pass any digit limit.
  int digits = 0;
  bool counting = false;
  for (const char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9') continue;
    counting = counting || c != '0';
    if (counting) ++digits;
  }
  return digits;
}

// to_chars' shortest text of `value` (of its single where `singlePrecision`): with an exponent
// where `exponentForm`, else in whichever form is shorter.
std::string ToChars(double value, bool singlePrecision, bool exponentForm) {
  char text[64];
  char* const end = text + sizeof text;
  // A single has its own shortest text: 0.1 as a float is "0.1", while the same float widened to
  // double needs "0.10000000149011612".
  const float single = static_cast<float>(value);
  const std::to_chars_result r =
      exponentForm ? (singlePrecision ? std::to_chars(text, end, single, std::chars_format::scientific)
                                      : std::to_chars(text, end, value, std::chars_format::scientific))
                   : (singlePrecision ? std::to_chars(text, end, single) : std::to_chars(text, end, value));
  // to_chars writes no terminator, so the end pointer has to set the string's length.
  return std::string(text, r.ptr);
}

template <typename Real>
bool ReadsBackAs(const std::string& text, Real value) {
  Real read = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), last, read);
  // Text left over after the number fails, as does a number out of range such as "1e400".
  // from_chars also refuses a leading plus.
  if (r.ec != std::errc() || r.ptr != last) return false;
  // NaN is settled first because it compares unequal even to itself. The sign test after it is
  // needed because 0.0 == −0.0 is true.
  if (std::isnan(value)) return std::isnan(read);
  return read == value && std::signbit(read) == std::signbit(value);
}

}  // namespace

std::string ShortestNumberText(double value, bool singlePrecision) {
  // to_chars picks the form by length alone, so this text may still be a long whole number; the
  // digit count then decides whether it stands.
  const std::string shortest = ToChars(value, singlePrecision, false);
  // The fixed form of a large whole number writes every digit of it, not only those that name it.
  return WrittenDigits(shortest) <= limits::kMaxNumberTextDigits ? shortest : ToChars(value, singlePrecision, true);
}

std::u16string FormatShortestNumber(double value) {
  const std::string text = ShortestNumberText(value);
  // to_chars writes only ASCII, so widening character by character is a full conversion.
  return std::u16string(text.begin(), text.end());
}

bool TextReadsBackTo(const std::string& text, double value, bool singlePrecision) {
  return singlePrecision ? ReadsBackAs(text, static_cast<float>(value)) : ReadsBackAs(text, value);
}

bool KeepsNumberText(const std::string& text, double value, bool singlePrecision) {
  return WrittenDigits(text) <= limits::kMaxNumberTextDigits && TextReadsBackTo(text, value, singlePrecision);
}

std::string FormatStoredNumber(double value, int decimals, bool singlePrecision) {
  // The fixed form is tried first and kept only if nothing is lost: with three decimals 0.5 stays
  // "0.500", but 0.0004 would become "0.000", which reads back as 0, so "0.0004" is written
  // instead.
  std::string text = FormatString("%.*f", decimals, value);
  return KeepsNumberText(text, value, singlePrecision) ? text : ShortestNumberText(value, singlePrecision);
}

std::string FormatStoredGeneralNumber(double value) {
  // "%g" keeps six significant digits, so 1234567 would become "1.23457e+06"; that reads back as
  // 1234570, and the shortest text "1234567" replaces it.
  std::string text = FormatString("%g", value);
  return KeepsNumberText(text, value) ? text : ShortestNumberText(value);
}

std::string FormatFixedNumber(double value, int decimals) {
  std::string text = FormatString("%.*f", decimals, value);
  // Reading back is deliberately not tested, so 0.126 at two decimals stays "0.13". Only the digit
  // count can reject the text: 1e15 at three decimals would write 19 digits and becomes "1e+15".
  return !std::isfinite(value) || WrittenDigits(text) <= limits::kMaxNumberTextDigits ? text
                                                                                      : ShortestNumberText(value);
}
