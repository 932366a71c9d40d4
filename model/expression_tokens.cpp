// The expression evaluator's tokenizer: numbers, identifiers and one-character operators.
#include "model/expression_tokens.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace {

// Cuts an expression's UTF-16 text into tokens and converts number tokens to doubles.
// NextExpressionToken does the scanning and moves the caller's cursor past what it read; ReadToken
// wraps it to fill a Token, whose text ReadNumber then parses. The scan accepts runs such as
// "1.5.7" as one number token, and only ReadNumber's flags tell them from well-formed numbers. The
// cursor is the only state carried from one call to the next.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsOperatorChar(char16_t c) {
  switch (c) {
    case u'(': case u')': case u'*': case u'+': case u',': case u'-': case u'/': case u'^':
    case u'=': case u'?':
      return true;
    default:
      return false;
  }
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

namespace expr {

bool ReadToken(const char16_t*& cursor, Token& token, size_t capacity) {
  while (IsBlank(*cursor)) ++cursor;
  // Blanks are skipped here first because NextExpressionToken does not report where the token
  // began.
  token.start = cursor;
  return NextExpressionToken(cursor, token.text, capacity, &token.kind);
}

NumberReading ReadNumber(const Token& token) {
  // A number token holds only ASCII digits, '.', 'e', 'E', '+' and '-'.
  char narrow[limits::kExpressionTokenCapacity];
  size_t n = 0;
  while (token.text[n]) {
    narrow[n] = static_cast<char>(token.text[n]);
    ++n;
  }
  NumberReading reading;
  std::from_chars_result r = std::from_chars(narrow, narrow + n, reading.value);
  // from_chars leaves the value untouched on overflow, so "1e999" gives inRange false and value
  // 0.0.
  reading.inRange = r.ec != std::errc::result_out_of_range;
  reading.whole = r.ec == std::errc() && r.ptr == narrow + n;
  return reading;
}

bool EqualsIgnoringAsciiCase(const char16_t* a, const char16_t* b) {
  while (*a && FoldAscii(*a) == FoldAscii(*b)) ++a, ++b;
  return FoldAscii(*a) == FoldAscii(*b);
}

bool IsConstantName(const char16_t* name) {
  return EqualsIgnoringAsciiCase(name, u"s") || EqualsIgnoringAsciiCase(name, u"e") ||
         EqualsIgnoringAsciiCase(name, u"pi");
}

}  // namespace expr

bool NextExpressionToken(const char16_t*& cursor, char16_t* buffer, size_t capacity, int* kind) {
  if (!cursor) return false;
  const char16_t* c = cursor;
  while (IsBlank(*c)) ++c;
  if (!*c) {
    cursor = c;
    return false;
  }
  const char16_t* start = c;
  int tokenKind;
  if (IsOperatorChar(*c)) {
    tokenKind = EXPRESSION_TOKEN_OPERATOR;
    ++c;
  } else if (IsDigit(*c)) {
    tokenKind = EXPRESSION_TOKEN_NUMBER;
    while (IsDigit(*c) || *c == u'.' || *c == u'e' || *c == u'E') {
      const bool exponent = *c == u'e' || *c == u'E';
      ++c;
      // A sign belongs to the number only right after the exponent letter: "2e-3" is one token,
      // "2-3" is three.
      if (exponent && (*c == u'+' || *c == u'-')) ++c;
    }
  } else {
    tokenKind = EXPRESSION_TOKEN_IDENTIFIER;
    while (*c && !IsBlank(*c) && !IsOperatorChar(*c)) ++c;
  }
  if (buffer && capacity > 0) {
    // A token too long for the buffer is cut, but the cursor still passes the whole of it.
    const size_t stored = std::min(static_cast<size_t>(c - start), capacity - 1);
    std::copy(start, start + stored, buffer);
    buffer[stored] = 0;
  }
  if (kind) *kind = tokenKind;
  cursor = c;
  return true;
}
