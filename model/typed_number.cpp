// Strict reading of typed numbers: the grammar is checked here, the conversion is from_chars.
#include "model/typed_number.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>

#include "model/format.h"
#include "model/text.h"
#include "model/typed_characters.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || IsBlankLike(c); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An exponent beyond any double's, where counting further changes nothing.
constexpr int64_t kExponentCeiling = 100000;

}  // namespace

bool IsBlankLike(char16_t c) {
  return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && ClassOfCharacter(c) == TypedCharacterClass::kBlank;
}

std::u16string WithPlainBlanks(const char16_t* text) {
  std::u16string plain = text ? text : u"";
  for (char16_t& c : plain)
    if (IsBlankLike(c)) c = u' ';
  return plain;
}

void TrimTypedBlanks(const char16_t* text, const char16_t*& begin, const char16_t*& end) {
  begin = text;
  while (IsBlank(*begin)) ++begin;
  end = begin + StringLength(begin);
  while (end > begin && IsBlank(end[-1])) --end;
}

TypedNumber ReadTypedNumber(const char16_t* text) {
  const TypedNumber notANumber = {TypedNumberKind::kNotANumber, 0.0};
  if (!text) return {TypedNumberKind::kEmpty, 0.0};
  const char16_t* p = nullptr;
  const char16_t* end = nullptr;
  TrimTypedBlanks(text, p, end);
  if (p == end) return {TypedNumberKind::kEmpty, 0.0};

  // The number as from_chars reads it: no '+', '.' as the decimal point.
  std::string ascii;
  bool negative = false;
  if (*p == u'+' || *p == u'-') {
    negative = *p == u'-';
    if (negative) ascii += '-';
    ++p;
  }
  // Where the first significant digit stands, to tell an overflow from an underflow.
  int64_t firstSignificant = -1;
  int64_t digitsBeforePoint = 0;
  int64_t digits = 0;
  bool point = false;
  for (; p < end && (IsDigit(*p) || *p == u'.' || *p == u','); ++p) {
    if (*p == u'.' || *p == u',') {
      if (point) return notANumber;
      point = true;
      ascii += '.';
      continue;
    }
    if (firstSignificant < 0 && *p != u'0') firstSignificant = digits;
    ++digits;
    if (!point) ++digitsBeforePoint;
    ascii += static_cast<char>(*p);
  }
  if (digits == 0) return notANumber;
  int64_t exponent = 0;
  if (p < end && (*p == u'e' || *p == u'E')) {
    ascii += 'e';
    ++p;
    bool exponentNegative = false;
    if (p < end && (*p == u'+' || *p == u'-')) {
      exponentNegative = *p == u'-';
      if (exponentNegative) ascii += '-';
      ++p;
    }
    if (p == end || !IsDigit(*p)) return notANumber;
    for (; p < end && IsDigit(*p); ++p) {
      ascii += static_cast<char>(*p);
      if (exponent < kExponentCeiling) exponent = exponent * 10 + (*p - u'0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (p != end) return notANumber;

  double value = 0.0;
  const std::from_chars_result r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // The decimal exponent of the first significant digit decides: above zero, too large.
    if (firstSignificant >= 0 && digitsBeforePoint - 1 - firstSignificant + exponent > 0) {
      const double infinity = std::numeric_limits<double>::infinity();
      return {TypedNumberKind::kOverflow, negative ? -infinity : infinity};
    }
    return {TypedNumberKind::kNumber, negative ? -0.0 : 0.0, firstSignificant >= 0};
  }
  if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) return notANumber;
  return {TypedNumberKind::kNumber, value};
}

bool IsWholeNumber(double value) { return std::isfinite(value) && std::floor(value) == value; }

char16_t* FormatFieldNumber(double value, char16_t* buffer, bool singlePrecision) {
  FormatDouble(value, buffer, -1);
  if (!std::isfinite(value)) return buffer;
  // Beyond a float's range the double is what the field holds.
  const bool single = singlePrecision && std::fabs(value) <= std::numeric_limits<float>::max();
  const TypedNumber read = ReadTypedNumber(buffer);
  const bool readsBack = read.kind == TypedNumberKind::kNumber &&
                         (single ? static_cast<float>(read.value) == static_cast<float>(value) : read.value == value);
  if (readsBack) return buffer;
  const std::string shortest = ShortestNumberText(value, single);
  size_t n = 0;
  for (const char c : shortest) buffer[n++] = static_cast<char16_t>(c);
  buffer[n] = 0;
  return buffer;
}

namespace {

// The largest magnitude a single rounds to 0: half its least subnormal, 2^-150 (a tie, which rounds
// to the even 0).
constexpr double kSingleZeroEdge = 0x1p-150;

// A value other than 0 that a single holds only as 0. Compared, not converted: a double beyond a
// single's range has no single to convert to.
bool SingleMakesZero(double value) { return value != 0 && std::fabs(value) <= kSingleZeroEdge; }

}  // namespace

bool FieldHoldsValue(const NumberFieldRule& rule, double value) {
  if (!std::isfinite(value)) return false;
  if (rule.wholeNumber && !IsWholeNumber(value)) return false;
  if (rule.positive && !(value > 0)) return false;
  if (rule.holdsSingle && SingleMakesZero(value)) return false;
  return value >= rule.minimum && value <= rule.maximum;
}

bool HeldOnlyAsZero(const NumberFieldRule& rule, const TypedNumber& read) {
  if (read.kind != TypedNumberKind::kNumber) return false;
  return read.tooSmall || (rule.holdsSingle && SingleMakesZero(read.value));
}

bool FieldHoldsAsNamed(const NumberFieldRule& rule, const TypedNumber& read) {
  return read.kind == TypedNumberKind::kNumber && !HeldOnlyAsZero(rule, read) && FieldHoldsValue(rule, read.value);
}

bool OffersHint(const std::u16string& hint, const HintCheck& fieldTakes) {
  // A text of blanks (and invisible characters) names nothing to type, whatever a field makes of it.
  bool visible = false;
  for (const char16_t* c = hint.c_str(); *c && !visible;) {
    size_t units = 0;
    visible = !IsInvisibleCharacter(CharacterAt(c, &units));
    c += units ? units : 1;
  }
  return visible && fieldTakes && fieldTakes(hint);
}

HintCheck NumberFieldTakes(const NumberFieldRule& rule) {
  return [rule](const std::u16string& hint) { return FieldHoldsAsNamed(rule, ReadTypedNumber(hint.c_str())); };
}

void FormatTypedNumberRefusal(char16_t* buffer, size_t size, const char16_t* typed, bool notWhole,
                              const HintCheck& fieldTakes) {
  if (!typed) typed = u"";
  std::u16string refusal = FormatString(notWhole ? kNotAWholeNumberMessage : kNotANumberMessage, typed);
  // A dash for the minus, a full-width digit: the number the user meant, where the field takes it
  // as that number.
  const ForeignCharacter foreign = FindForeignCharacter(typed);
  if (OffersHint(foreign.writeAs, fieldTakes)) refusal += FormatString(kTypeInsteadMessage, foreign.writeAs.c_str());
  FormatText(buffer, size, u"%s", refusal.c_str());
}

std::u16string UnheldNumberRefusal(const TypedNumber& read, const char16_t* typed) {
  if (!typed) typed = u"";
  if (read.kind == TypedNumberKind::kOverflow) return FormatString(kNotFiniteNumberMessage, typed);
  if (read.kind == TypedNumberKind::kNumber && read.tooSmall) return FormatString(kTooSmallNumberMessage, typed);
  return {};
}

std::u16string WholeNumberRangeRefusal(const char16_t* typed, long long lowest, long long highest) {
  return FormatString(kWholeNumberRangeMessage, lowest, highest, typed ? typed : u"");
}

std::u16string NumberRangeRefusal(const char16_t* typed, double minimum, double maximum) {
  char16_t lowest[kNumberBufferSize], highest[kNumberBufferSize];
  FormatFieldNumber(minimum, lowest);
  FormatFieldNumber(maximum, highest);
  return FormatString(kNumberRangeMessage, lowest, highest, typed ? typed : u"");
}
