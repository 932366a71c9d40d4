// Built-in library: strings (Windows-1251 bytes, one byte per character) and mathematics.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "model/random.h"
#include "model/trig.h"
#include "script/builtins.h"
#include "script/numbers.h"

using script_builtins::NewResult;
using script_builtins::TextCopy;

namespace {

// Implements the string and mathematics built-ins of the script engine and binds them to their
// script names. Each built-in takes the engine, an argument array and its count, and hands back a
// new value; when arguments are too few or of an unsuitable kind, that value mostly goes back as
// NewResult made it, which the script reads as null. Text is worked on as raw bytes in std::string
// copies, so lengths and positions are byte counts. Memory failures go to the engine, either
// through errorFlag or through Error together with a null return. RegisterStringsAndMathematics
// must run on an engine before its scripts can call these functions.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Characters a capture of `match` takes at most (the size of the evaluator's token buffer).
constexpr size_t kMaxCapture = 4095;
// Digits of a capture index of `match`; the character after them is skipped.
constexpr int kMaxCaptureIndexDigits = 9;
// Largest capture index of `match`.
constexpr int32_t kMaxCaptureIndex = 10000000;

// Tab, line feed, carriage return and space. Other blanks, such as the no-break space 0xA0 of
// Windows-1251, are kept by trimming.
bool IsTrimBlank(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// Sets a string result; "Can't alloc memory for string!" without memory (then null).
ScriptValue* StringResult(CScriptEngine* engine, ScriptValue* result, const std::string& text) {
  if (!result->SetStringBytes(text.data(), text.size())) {
    engine->Error("Can't alloc memory for string!");
    return nullptr;
  }
  return result;
}

// Measures strings only: a number is not turned into text first, so any other kind leaves the
// result null.
ScriptValue* StrLen(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result && count > 0 && arguments[0]->kind == SCRIPT_STRING)
    result->SetInt(static_cast<int32_t>(arguments[0]->GetTextLength()));
  return result;
}

// Searches arguments[0] for arguments[1] from an optional start. With "abcabc", "bc" and start 2
// the result is 4, counted from the beginning of the text and not from the start. A miss leaves
// null, which a script can tell from position 0.
ScriptValue* StrPos(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2) return result;
  bool hasSub = false, hasText = false;
  const std::string sub = TextCopy(arguments[1], &hasSub);
  int64_t from = count > 2 ? arguments[2]->ToInt() : 0;
  if (from < 0) from = 0;  // a start before the text counts as its start
  const std::string text = TextCopy(arguments[0], &hasText);
  // A start at or past the end gives null, even for an empty sub, so nothing is ever found in an
  // empty text. Inside the text an empty sub is found at the start position itself.
  if (!hasSub || !hasText || from >= int64_t(text.size())) return result;
  const size_t found = text.find(sub, size_t(from));
  if (found != std::string::npos) result->SetInt(static_cast<int32_t>(found));
  return result;
}

// The splitter comes first, the text second. "a,,b" by "," gives "a", "" and "b"; a text without
// the splitter gives one piece, and an empty text gives one empty piece.
ScriptValue* Split(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2) return result;
  bool hasSplitter = false, hasText = false;
  const std::string splitter = TextCopy(arguments[0], &hasSplitter);
  // An empty splitter would be found at every start without moving it forward, so the loop below
  // would not end.
  if (!hasSplitter || splitter.empty()) return result;
  const std::string text = TextCopy(arguments[1], &hasText);
  if (!hasText) return result;
  ScriptArray* array = new (std::nothrow) ScriptArray(engine);
  if (!array) {
    engine->errorFlag = true;
    return result;
  }
  // Attached before it is filled, so the errorFlag returns below hand back the pieces collected so
  // far.
  result->SetArray(array);
  size_t start = 0;
  for (;;) {
    const size_t found = text.find(splitter, start);
    const size_t end = found == std::string::npos ? text.size() : found;
    const int32_t index = array->length;
    if (!array->SetLength(index + 1)) {
      engine->errorFlag = true;
      return result;
    }
    ScriptValue* piece = new (std::nothrow) ScriptValue(engine);
    if (!piece) {
      engine->errorFlag = true;
      return result;
    }
    // Plain assignment is enough because index was the length before the array grew, so this slot
    // is new and holds no earlier value.
    array->slots[index] = piece;
    if (!piece->SetStringBytes(text.data() + start, end - start)) {
      engine->Error("Can't alloc memory for string!");
      return nullptr;
    }
    if (found == std::string::npos) break;
    // The search goes on after the whole splitter, so matches do not overlap: "aaa" by "aa" gives
    // "" and "a". After a splitter at the very end, start equals the text size and one last empty
    // piece follows.
    start = found + splitter.size();
  }
  return result;
}

// Elements without text are left out together with their separator: "a", an empty slot and "b"
// joined by "-" give "a-b".
ScriptValue* Join(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2 || arguments[0]->kind != SCRIPT_ARRAY) return result;
  bool hasSeparator = false;
  const std::string separator = TextCopy(arguments[1], &hasSeparator);
  const ScriptArray* array = arguments[0]->payload.array;
  std::string text;
  bool any = false;
  for (int32_t i = 0; array && i < array->length; ++i) {
    const ScriptValue* cell = array->Get(i);
    if (!cell) continue;
    bool present = false;
    const std::string piece = TextCopy(cell, &present);
    if (!present) continue;
    // The flag, not the length of text, decides on the separator, so a leading empty string still
    // counts: "" and "b" joined by "-" give "-b".
    if (any) text += separator;
    text += piece;
    any = true;
    // Checked after each element, so an oversized result stops the work early instead of being
    // built to its end.
    if (text.size() > script_limits::kMaxStringLength) {
      engine->Error("Can't alloc memory for string!");
      return nullptr;
    }
  }
  // No element had text: the result is a string value without text, unlike the untouched null
  // result given for unsuitable arguments.
  if (!any) {
    result->SetString(nullptr);
    return result;
  }
  return StringResult(engine, result, text);
}

// The byte at a single index of a string with text (negative from the end), or -1 outside it.
int ByteAt(ScriptValue** arguments, int count) {
  if (count < 2 || arguments[0]->kind != SCRIPT_STRING || !arguments[0]->GetText()) return -1;
  const int64_t length = int64_t(arguments[0]->GetTextLength());
  int64_t index = arguments[1]->ToInt();
  // With length 5, index -1 becomes 4 and -5 becomes 0, while -6 becomes -1 and is refused by the
  // next check.
  if (index < 0) index += length;
  if (index < 0 || index >= length) return -1;
  // The cast keeps bytes from 0x80 up positive. As a signed char, 0xFF would be -1 and look like
  // an index outside the text.
  return static_cast<unsigned char>(arguments[0]->GetText()[index]);
}

ScriptValue* GetCharAt(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  const int byte = ByteAt(arguments, count);
  if (result && byte >= 0) return StringResult(engine, result, std::string(1, char(byte)));
  return result;
}

// Gives the raw byte, 0 to 255, not a Unicode code point: the Cyrillic capital A of Windows-1251
// gives 192.
ScriptValue* GetCodeAt(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  const int byte = ByteAt(arguments, count);
  if (result && byte >= 0) result->SetInt(byte);
  return result;
}

ScriptValue* Substring(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2 || arguments[0]->kind != SCRIPT_STRING || !arguments[0]->GetText()) return result;
  const int64_t length = int64_t(arguments[0]->GetTextLength());
  const script_builtins::Range range =
      script_builtins::NormaliseRange(length, arguments[1]->ToInt(), count > 2 ? arguments[2]->ToInt() : 0);
  // An empty range or a start past the end gives null, not an empty string. Only lo is compared
  // with the length here, so the copy below relies on NormaliseRange for a hi within the text.
  if (range.lo >= range.hi || range.lo >= length) return result;
  return StringResult(engine, result, std::string(arguments[0]->GetText() + range.lo, size_t(range.hi - range.lo)));
}

// Common body of the three trim built-ins. It narrows the half-open range [begin, end) from the
// chosen sides and copies what remains; a string without text stays one.
ScriptValue* Trim(CScriptEngine* engine, ScriptValue** arguments, int count, bool left, bool right) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1 || arguments[0]->kind != SCRIPT_STRING) return result;
  const char* text = arguments[0]->GetText();
  if (!text) {
    result->SetString(nullptr);
    return result;
  }
  size_t begin = 0, end = arguments[0]->GetTextLength();
  if (left)
    while (begin < end && IsTrimBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  // Stops at begin, so a text of blanks only ends as an empty string and end - begin cannot wrap
  // below zero.
  if (right)
    while (end > begin && IsTrimBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return StringResult(engine, result, std::string(text + begin, end - begin));
}

// RegisterBuiltin takes functions with the plain three-parameter signature, so the side flags are
// fixed in these wrappers.
ScriptValue* TrimBoth(CScriptEngine* engine, ScriptValue** arguments, int count) {
  return Trim(engine, arguments, count, true, true);
}
ScriptValue* TrimLeft(CScriptEngine* engine, ScriptValue** arguments, int count) {
  return Trim(engine, arguments, count, true, false);
}
ScriptValue* TrimRight(CScriptEngine* engine, ScriptValue** arguments, int count) {
  return Trim(engine, arguments, count, false, true);
}

// Matches text against a pattern of literal bytes and numbered captures. Pattern "{0}={1}" on
// "x=12": capture 0 runs up to '=' and takes "x", the '=' matches itself, and capture 1, last in
// the pattern, takes "12". The result is an array indexed by capture number, or null when the text
// does not fit.
ScriptValue* Match(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2) return result;
  const std::string pattern = TextCopy(arguments[0]);
  const std::string text = TextCopy(arguments[1]);
  if (pattern.empty() || text.empty()) return result;
  // Captures are gathered in a value of their own and moved to the result only after the whole
  // pattern has matched, so a failed match never shows a partial array. Each exit before that has
  // to free it.
  ScriptValue* captures = new (std::nothrow) ScriptValue(engine);
  ScriptArray* array = captures ? new (std::nothrow) ScriptArray(engine) : nullptr;
  if (!array) {
    if (captures) captures->Free();
    engine->errorFlag = true;
    return result;
  }
  captures->SetArray(array);
  size_t p = 0, t = 0;
  bool matched = true;
  while (p < pattern.size()) {
    // A '{' that is the last byte of the pattern opens no capture and is compared as a literal.
    if (pattern[p] == '{' && p + 1 < pattern.size() && pattern[p + 1] != '{') {
      ++p;
      std::string digits;
      while (p < pattern.size() && pattern[p] != '}' && int(digits.size()) < kMaxCaptureIndexDigits) digits += pattern[p++];
      if (p < pattern.size()) ++p;  // the '}' (or the character after nine digits)
      // Nine decimal digits reach at most 999999999, which fits in 32 bits.
      const int32_t index = script_numbers::TextToInt32(digits.c_str());
      // Checked before the array grows, because the index alone sets the size: one "{10000000}"
      // asks for 10000001 slots.
      if (index < 0 || index > kMaxCaptureIndex) {
        captures->Free();
        engine->Error("Array index too big");
        return nullptr;
      }
      // Indices may come in any order and leave gaps: "{2}" alone makes an array of length 3 whose
      // first two slots have no capture.
      if (array->length <= index && !array->SetLength(index + 1)) {
        captures->Free();
        engine->errorFlag = true;
        return result;
      }
      // Only the next pattern byte ends a capture, and there is no backtracking: "{0}ab" on "xaab"
      // captures "x", matches the first 'a', then fails on 'b' against the second 'a'. The end of
      // the pattern has its own flag because a zero byte could also occur in the text.
      const bool toEnd = p >= pattern.size();
      const char stop = toEnd ? '\0' : pattern[p];
      std::string piece;
      while (t < text.size() && (toEnd || text[t] != stop) && piece.size() < kMaxCapture) piece += text[t++];
      ScriptValue* cell = array->slots[index];
      // A repeated index reuses its value, so the last capture wins: "{0},{0}" on "a,b" leaves
      // "b".
      if (!cell) cell = array->slots[index] = new (std::nothrow) ScriptValue(engine);
      if (!cell || !cell->SetStringBytes(piece.data(), piece.size())) {
        captures->Free();
        engine->errorFlag = true;
        return result;
      }
      continue;
    }
    if (pattern[p] == '{' && p + 1 < pattern.size()) ++p;  // "{{" stands for '{'
    if (t >= text.size() || text[t] != pattern[p]) {
      matched = false;
      break;
    }
    ++p;
    ++t;
  }
  // Only the pattern has to be used up. Text left over does not matter, so "ab" matches "abc" and,
  // having no captures, gives an empty array.
  if (matched) result->MoveFrom(captures);
  else captures->Free();
  return result;
}

// Replaces every non-overlapping occurrence of `from` in `text` by `to`, left to right.
std::string ReplaceAll(const std::string& text, const std::string& from, bool hasFrom, const std::string& to) {
  // An empty search text would match at every position without moving on, so the text goes back
  // unchanged.
  if (!hasFrom || from.empty()) return text;
  std::string out;
  size_t start = 0;
  // The search runs over the original text and never over inserted replacements, so turning "a"
  // into "aa" ends. "aaa" with "aa" replaced by "b" gives "ba".
  for (size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
    out.append(text, start, found - start);
    out += to;
  }
  out.append(text, start, std::string::npos);
  return out;
}

// The search may be one value or an array of them. Array entries are applied one after another,
// each to the outcome of the one before: "a" with searches "a", "b" and replacements "b", "c" ends
// as "c". Without a third argument the occurrences are removed.
ScriptValue* Replace(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2) return result;
  bool hasText = false;
  std::string text = TextCopy(arguments[0], &hasText);
  const ScriptValue* from = arguments[1];
  const ScriptValue* to = count > 2 ? arguments[2] : nullptr;
  if (from->kind != SCRIPT_ARRAY) {
    bool hasFrom = false;
    const std::string pattern = TextCopy(from, &hasFrom);
    text = ReplaceAll(text, pattern, hasFrom, to ? TextCopy(to) : std::string());
  } else if (const ScriptArray* patterns = from->payload.array) {
    for (int32_t i = 0; i < patterns->length; ++i) {
      const ScriptValue* pattern = patterns->Get(i);
      if (!pattern) continue;
      std::string replacement;
      if (to && to->kind == SCRIPT_ARRAY) {
        // Searches and replacements pair by index. Where the replacement array yields no value,
        // replacement stays empty and the occurrences are deleted.
        const ScriptValue* cell = to->payload.array ? to->payload.array->Get(i) : nullptr;
        if (cell) replacement = TextCopy(cell);
      } else if (to) {
        replacement = TextCopy(to);
      }
      bool hasFrom = false;
      const std::string patternText = TextCopy(pattern, &hasFrom);
      text = ReplaceAll(text, patternText, hasFrom, replacement);
      // Each pass can multiply the length, so the loop stops as soon as the limit is passed; the
      // check after it reports the error.
      if (text.size() > script_limits::kMaxStringLength) break;
    }
  }
  if (text.size() > script_limits::kMaxStringLength) {
    engine->Error("Can't alloc memory for string!");
    return nullptr;
  }
  if (!hasText) {
    result->SetString(nullptr);
    return result;
  }
  return StringResult(engine, result, text);
}

// The Russian form agreeing with a number: 1 "one", 2 "few", 3 "many" (with three arguments only
// one and few are chosen).
int WordForm(const ScriptValue* number, int count) {
  double magnitude;
  if (number->kind == SCRIPT_FLOAT) {
    const double x = std::fabs(number->payload.number);
    // Infinity and NaN have no last digits to go by, so they take the last form that exists for
    // this count.
    if (!std::isfinite(x)) return count == 3 ? 2 : 3;
    const double whole = std::floor(x);
    // Keeps three decimals, cut off and not rounded: 2.5 gives 500, while 2.0004 gives 0 and is
    // treated as the whole number 2.
    int thousandths = static_cast<int>((x - whole) * 1000.0);
    while (thousandths != 0 && thousandths % 10 == 0) thousandths /= 10;
    // A fraction takes the second form whatever the whole part is, so 1.5 and 5.5 agree alike.
    if (thousandths != 0) return 2;
    magnitude = whole;
  } else {
    magnitude = std::fabs(double(number->ToInt()));  // exact: no int overflow on the smallest value
  }
  // Form 3 must not be returned here: with three arguments, arguments[3] does not exist. 21
  // therefore takes form 2, though with four arguments it takes form 1.
  if (count == 3) return magnitude == 1.0 ? 1 : 2;
  // Reducing as a double first keeps the conversion to int in range for huge magnitudes.
  const int m = static_cast<int>(std::fmod(magnitude, 100.0));
  // 10 to 19 take the "many" form whatever their last digit. 112 gives m 12, k 0 and form 3; 121
  // gives m 21, k 1 and form 1; 104 gives k 4 and form 2.
  const int k = m >= 10 && m <= 19 ? 0 : m % 10;
  if (k == 1) return 1;
  if (k >= 2 && k <= 4) return 2;
  return 3;
}

ScriptValue* WordCase(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 3) return result;
  // The form number is itself an argument index, since arguments[0] holds the number and the forms
  // start at 1.
  const ScriptValue* chosen = arguments[WordForm(arguments[0], count)];
  bool present = false;
  const std::string text = TextCopy(chosen, &present);
  if (!present) {
    result->SetString(nullptr);
    return result;
  }
  return StringResult(engine, result, text);
}

ScriptValue* UpCase(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1) return result;
  bool present = false;
  std::string text = TextCopy(arguments[0], &present);
  if (!present) {
    result->SetString(nullptr);
    return result;
  }
  for (char& c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // In Windows-1251 the small Cyrillic letters 0xE0 to 0xFF lie 32 above their capitals, as in
    // ASCII: 0xE0 becomes 0xC0. The letter yo, 0xB8, lies only 16 above its capital and needs its
    // own case. Other bytes stay unchanged, whatever the locale.
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) c = char(byte - 32);
    else if (byte == 0xB8) c = char(0xA8);
  }
  return StringResult(engine, result, text);
}

// Picks among its arguments, or among the elements of an array when that array is the sole
// argument. With two or more arguments an array is itself a candidate and is returned whole.
ScriptValue* OneOf(CScriptEngine* engine, ScriptValue** arguments, int count) {
  if (count < 1) return NewResult(engine);
  const ScriptValue* const* candidates = arguments;
  int64_t n = count;
  const ScriptArray* array = nullptr;
  if (count == 1 && arguments[0]->kind == SCRIPT_ARRAY) {
    array = arguments[0]->payload.array;
    n = array ? array->length : 0;
    // With n at 0 the clamp below would turn the index into -1.
    if (n == 0) return NewResult(engine);
  }
  // Scales the draw to 0..n: with n = 3, a draw of half kRandMax gives 1. A draw equal to kRandMax
  // gives n, one past the end, which the next line pulls back. The 64-bit n keeps the product from
  // overflowing an int.
  int64_t index = n * Rand() / kRandMax;
  if (index > n - 1) index = n - 1;
  const ScriptValue* chosen = array ? array->Get(int32_t(index)) : candidates[index];
  if (!chosen) return NewResult(engine);  // an empty slot reads as null
  // The script gets a value of its own, not the argument or array element. No result was made
  // beforehand, so there is none to release here.
  ScriptValue* copy = chosen->Copy();
  if (!copy) engine->errorFlag = true;
  return copy;
}

// ---- Mathematics

ScriptValue* Abs(CScriptEngine* engine, ScriptValue** arguments, int count) {
  // Keeps the numeric kind: a float gives a float and a 64-bit integer stays 64-bit. Everything
  // else goes through ToInt and gives a 32-bit integer.
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1) return result;
  const ScriptValue* x = arguments[0];
  if (x->kind == SCRIPT_FLOAT) {
    result->SetDouble(std::fabs(x->payload.number));
  } else if (x->kind == SCRIPT_INT64) {
    result->SetInt64(x->payload.integer64 < 0 ? script_numbers::Neg64(x->payload.integer64) : x->payload.integer64);
  } else {
    const int32_t v = x->ToInt();
    result->SetInt(v < 0 ? script_numbers::Neg32(v) : v);  // the smallest int stays itself
  }
  return result;
}

template <double (*F)(double)>
ScriptValue* Unary(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result && count > 0) result->SetDouble(F(arguments[0]->ToDouble()));
  return result;
}

// Argument order is passed on as written: y before x for atan2, base before exponent for pow.
template <double (*F)(double, double)>
ScriptValue* BinaryMath(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result && count > 1) result->SetDouble(F(arguments[0]->ToDouble(), arguments[1]->ToDouble()));
  return result;
}

// The std functions are overloaded for several types; these wrappers each have the one exact
// signature that Unary and BinaryMath take.
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Log(double x) { return std::log(x); }
double Exp(double x) { return std::exp(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Pow(double a, double b) { return std::pow(a, b); }

ScriptValue* Sqr(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1) return result;
  const ScriptValue* x = arguments[0];
  if (x->kind == SCRIPT_INT) {
    // Integers stay integers of the same width. 50000 squared is 2500000000, more than 32 bits
    // signed can hold, so the outcome is then whatever Mul32 makes of it.
    result->SetInt(script_numbers::Mul32(x->payload.integer, x->payload.integer));
  } else if (x->kind == SCRIPT_INT64) {
    result->SetInt64(script_numbers::Mul64(x->payload.integer64, x->payload.integer64));
  } else {
    const double v = x->ToDouble();
    result->SetDouble(v * v);
  }
  return result;
}

// Scales, rounds and scales back, with halves going away from zero: 1.25 to one digit gives 12.5,
// then 13, then 1.3. Negative digits round to tens and hundreds: 1234 with -2 gives 1200.
ScriptValue* Round(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1) return result;
  const int32_t digits = count > 1 ? arguments[1]->ToInt() : 0;
  // For two digits the scale is the exact constant and does not depend on the precision of pow.
  const double scale = digits == 2 ? 100.0 : std::pow(10.0, double(digits));
  result->SetDouble(std::round(arguments[0]->ToDouble() * scale) / scale);
  return result;
}

// x brought into [-pi, pi] by whole turns: taken off one by one while they are few, so the result
// is the one the subtraction loop gives; beyond that as a remainder (a huge x takes no time). inf
// and NaN give NaN; pi and -pi stay.
double Lead(double x) {
  // Infinity minus a turn is still infinity, so the loops below would never end.
  if (!std::isfinite(x)) return std::nan("");
  // Far out, subtraction even loses its effect: near 1e17 neighbouring doubles are 16 apart, so
  // taking off 6.28 changes nothing and the loop would hang.
  if (std::fabs(x) / kTwoPi > script_limits::kMaxLeadTurns) {
    // fmod keeps the sign of x and stays within one turn of zero, so a single correction is
    // enough: a remainder of 4 becomes about -2.283.
    x = std::fmod(x, kTwoPi);
    if (x > kPi) x -= kTwoPi;
    if (x < -kPi) x += kTwoPi;
    return x;
  }
  while (x > kPi) x -= kTwoPi;
  while (x < -kPi) x += kTwoPi;
  return x;
}

ScriptValue* RandomNumber(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  // Drawn once per call, before the arguments are looked at, even where the value is then not
  // used.
  const int r = Rand();
  if (count == 0) {
    result->SetDouble(r / 32768.0);
  } else if (count == 1) {
    const int32_t n = arguments[0]->ToInt();
    // The upper bound is excluded: 6 gives 0 to 5. Zero and negative bounds give 0, which also
    // avoids a remainder by zero.
    result->SetInt(n > 0 ? r % n : 0);
  } else {
    // Widened to 64 bits because the distance between two ints can reach 4294967295.
    const int64_t a = arguments[0]->ToInt();
    const int64_t b = arguments[1]->ToInt();
    // Equal bounds are handled apart, since the remainder below would divide by zero.
    if (a == b) {
      result->SetInt(int32_t(a));
    } else {
      const int64_t lo = a < b ? a : b;
      const int64_t hi = a < b ? b : a;
      // The lower bound is included and the upper one is not, in whichever order they were given:
      // 5 and 8, or 8 and 5, give 5, 6 or 7.
      result->SetInt(int32_t(lo + r % (hi - lo)));
    }
  }
  return result;
}

}  // namespace

namespace script_builtins {

// Binds script names to the functions above. Some functions have two names, so a change to UpCase
// or Abs shows under both.
void RegisterStringsAndMathematics(CScriptEngine& engine) {
  engine.RegisterBuiltin("strlen", StrLen);
  engine.RegisterBuiltin("strpos", StrPos);
  engine.RegisterBuiltin("split", Split);
  engine.RegisterBuiltin("join", Join);
  engine.RegisterBuiltin("getCharAt", GetCharAt);
  engine.RegisterBuiltin("getCodeAt", GetCodeAt);
  engine.RegisterBuiltin("substring", Substring);
  engine.RegisterBuiltin("trim", TrimBoth);
  engine.RegisterBuiltin("trimleft", TrimLeft);
  engine.RegisterBuiltin("trimright", TrimRight);
  engine.RegisterBuiltin("match", Match);
  engine.RegisterBuiltin("replace", Replace);
  engine.RegisterBuiltin("WordCase", WordCase);
  engine.RegisterBuiltin("upcase", UpCase);
  engine.RegisterBuiltin("uppercase", UpCase);
  engine.RegisterBuiltin("OneOf", OneOf);
  engine.RegisterBuiltin("abs", Abs);
  // Shares Abs, so fabs of an integer stays an integer and does not become a float.
  engine.RegisterBuiltin("fabs", Abs);
  engine.RegisterBuiltin("sin", Unary<trig::Sin>);
  engine.RegisterBuiltin("cos", Unary<trig::Cos>);
  engine.RegisterBuiltin("tan", Unary<trig::Tan>);
  engine.RegisterBuiltin("asin", Unary<Asin>);
  engine.RegisterBuiltin("acos", Unary<Acos>);
  engine.RegisterBuiltin("atan", Unary<Atan>);
  engine.RegisterBuiltin("atan2", BinaryMath<Atan2>);
  engine.RegisterBuiltin("log", Unary<Log>);
  engine.RegisterBuiltin("exp", Unary<Exp>);
  engine.RegisterBuiltin("sqrt", Unary<Sqrt>);
  engine.RegisterBuiltin("sqr", Sqr);
  engine.RegisterBuiltin("floor", Unary<Floor>);
  engine.RegisterBuiltin("ceil", Unary<Ceil>);
  engine.RegisterBuiltin("round", Round);
  engine.RegisterBuiltin("pow", BinaryMath<Pow>);
  engine.RegisterBuiltin("lead", Unary<Lead>);
  engine.RegisterBuiltin("rand", RandomNumber);
}

}  // namespace script_builtins
