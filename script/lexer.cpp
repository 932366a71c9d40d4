// The token reader of the script language (see lexer.h).
#include "script/lexer.h"

#include <cstring>

#include "script/limits.h"
#include "script/numbers.h"

using script_numbers::IsDigit;
using script_numbers::IsHexDigit;
using script_numbers::IsLatinLetter;

namespace {

// Indexed by the ScriptPunct value, so the strings must stay in the enum's order, with the empty
// one standing for PUNCT_NONE. A string left out shifts every later text by one and leaves a null
// pointer in the last slot, and the compiler accepts that.
const char* const kPunctText[PUNCT_COUNT] = {
    "",
    "(", ")", ",", ".", ":", ";", "?", "[", "]", "{", "}",
    "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "<<<=", ">>>=", "&=", "^=", "|=",
    "||", "&&", "|", "^", "&",
    "==", "!=", "<>", "===", "!==",
    "<", "<=", ">", ">=",
    "<<", ">>", "<<<", ">>>",
    "+", "-", "*", "/", "%",
    "!", "~", "++", "--",
    "->", "~=",
};

inline bool IsBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// Letters of names: Latin, '_' and the Windows-1251 letters from 0xC0 on (not Ё and ё).
inline bool IsNameStart(unsigned char c) { return IsLatinLetter(c) || c == '_' || c == '#' || c >= 0xC0; }
// '#' may only open a name: a#b reads as the name a and then the name #b.
inline bool IsNamePart(unsigned char c) { return IsLatinLetter(c) || c == '_' || c >= 0xC0 || IsDigit(c); }
// Deliberately wider than a valid number: 12ab stays one token, which ScriptParseInteger then
// rejects as a whole. The prefix letters b and d already count as hexadecimal digits, so only o
// and x are added.
inline bool IsNumberPart(unsigned char c) { return IsHexDigit(c) || c == 'o' || c == 'x' || c == '.'; }

// Whether a sign at `sign` belongs to the number [first, sign): the number so far is a decimal
// mantissa (digits with at most one point) and its exponent mark, and a digit follows the sign, so
// that 1.5e-3 is 0.0015, as every C-like language reads it, and not 1.5 minus 3. Hexadecimal
// texts keep "0x1e-5" a subtraction.
bool IsExponentSign(const char* first, const char* sign) {
  if ((*sign != '-' && *sign != '+') || !IsDigit(static_cast<unsigned char>(sign[1]))) return false;
  // At least one character must stand before the exponent mark. For 1.5e-3 the sign is at offset
  // 4, sign[-1] is the e, and the loop below checks "1.5".
  if (sign - first < 2 || (sign[-1] != 'e' && sign[-1] != 'E')) return false;
  int points = 0;
  for (const char* c = first; c < sign - 1; ++c) {
    if (*c == '.') ++points;
    else if (!IsDigit(static_cast<unsigned char>(*c))) return false;
  }
  return points <= 1;
}

// Operator starting at p: its id and length (longest match).
ScriptPunct ReadOperator(const char* p, int& length) {
  // p[2] is read only when p[1] is not the terminating NUL, and p[3] below only after three equal
  // characters, so no read passes the end of the text.
  const char c = p[0], c1 = p[1], c2 = c1 ? p[2] : 0;
  length = 1;
  switch (c) {
    case '(': return PUNCT_LPAREN;
    case ')': return PUNCT_RPAREN;
    case ',': return PUNCT_COMMA;
    case '.': return PUNCT_DOT;
    case ':': return PUNCT_COLON;
    case ';': return PUNCT_SEMICOLON;
    case '?': return PUNCT_QUESTION;
    case '[': return PUNCT_LBRACKET;
    case ']': return PUNCT_RBRACKET;
    case '{': return PUNCT_LBRACE;
    case '}': return PUNCT_RBRACE;
    case '=':
      if (c1 == '=' && c2 == '=') { length = 3; return PUNCT_SEQ; }
      if (c1 == '=') { length = 2; return PUNCT_EQ; }
      return PUNCT_ASSIGN;
    case '!':
      if (c1 == '=' && c2 == '=') { length = 3; return PUNCT_SNE; }
      if (c1 == '=') { length = 2; return PUNCT_NE; }
      return PUNCT_NOT;
    case '<':
      // Longer operators are tested before their own prefixes: with the order reversed, <<<= would
      // come out as << followed by <=.
      if (c1 == '<' && c2 == '<') {
        if (p[3] == '=') { length = 4; return PUNCT_SHL3_ASSIGN; }
        length = 3;
        return PUNCT_SHL3;
      }
      if (c1 == '<') {
        if (c2 == '=') { length = 3; return PUNCT_SHL_ASSIGN; }
        length = 2;
        return PUNCT_SHL;
      }
      if (c1 == '=') { length = 2; return PUNCT_LE; }
      if (c1 == '>') { length = 2; return PUNCT_LTGT; }
      return PUNCT_LT;
    case '>':
      if (c1 == '>' && c2 == '>') {
        if (p[3] == '=') { length = 4; return PUNCT_SHR3_ASSIGN; }
        length = 3;
        return PUNCT_SHR3;
      }
      if (c1 == '>') {
        if (c2 == '=') { length = 3; return PUNCT_SHR_ASSIGN; }
        length = 2;
        return PUNCT_SHR;
      }
      if (c1 == '=') { length = 2; return PUNCT_GE; }
      return PUNCT_GT;
    case '&':
      if (c1 == '&') { length = 2; return PUNCT_ANDAND; }
      if (c1 == '=') { length = 2; return PUNCT_AND_ASSIGN; }
      return PUNCT_AND;
    case '|':
      if (c1 == '|') { length = 2; return PUNCT_OROR; }
      if (c1 == '=') { length = 2; return PUNCT_OR_ASSIGN; }
      return PUNCT_OR;
    case '+':
      if (c1 == '+') { length = 2; return PUNCT_INC; }
      if (c1 == '=') { length = 2; return PUNCT_ADD_ASSIGN; }
      return PUNCT_PLUS;
    case '-':
      if (c1 == '-') { length = 2; return PUNCT_DEC; }
      if (c1 == '=') { length = 2; return PUNCT_SUB_ASSIGN; }
      if (c1 == '>') { length = 2; return PUNCT_ARROW; }
      return PUNCT_MINUS;
    case '%': if (c1 == '=') { length = 2; return PUNCT_REM_ASSIGN; } return PUNCT_PERCENT;
    case '*': if (c1 == '=') { length = 2; return PUNCT_MUL_ASSIGN; } return PUNCT_STAR;
    case '/': if (c1 == '=') { length = 2; return PUNCT_DIV_ASSIGN; } return PUNCT_SLASH;
    case '^': if (c1 == '=') { length = 2; return PUNCT_XOR_ASSIGN; } return PUNCT_XOR;
    case '~': if (c1 == '=') { length = 2; return PUNCT_TILDE_ASSIGN; } return PUNCT_TILDE;
    // Zero length with PUNCT_NONE tells ScriptNextToken that no token starts here.
    default: length = 0; return PUNCT_NONE;
  }
}

}  // namespace

bool ScriptNamePart(unsigned char c) { return IsNamePart(c); }

// An id outside the table gives an empty text instead of a read past the array.
const char* ScriptPunctText(ScriptPunct punct) { return punct < PUNCT_COUNT ? kPunctText[punct] : ""; }

const char* ScriptSkipSpace(const char* position) {
  const char* p = position;
  if (!p) return p;
  for (;;) {
    if (IsBlank(static_cast<unsigned char>(*p))) {
      ++p;
    } else if (p[0] == '/' && p[1] == '/') {
      p += 2;
      while (*p && *p != '\n') ++p;
      if (*p) ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      p += 2;
      while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
      if (*p) p += 2;
    } else {
      return p;
    }
  }
}

const char* ScriptNextToken(const char* position, ScriptLexeme& token) {
  token.kind = SCRIPT_TOKEN_END;
  token.punct = PUNCT_NONE;
  // The string branch appends to the text character by character, so what an earlier token left in
  // it has to go first.
  token.text.clear();
  if (!position) {
    token.start = token.end = nullptr;
    return nullptr;
  }
  const char* p = ScriptSkipSpace(position);
  // Set before any early return: when the result is null, start still points at the NUL or at the
  // character that starts no token, which lets a caller tell the two apart.
  token.start = token.end = p;
  // Unsigned, because Windows-1251 letters are negative where char is signed and would fail the
  // comparison with 0xC0.
  const unsigned char c = static_cast<unsigned char>(*p);
  if (c == 0) return nullptr;
  if (IsDigit(c)) {
    const char* q = p + 1;
    bool isFloat = false;
    // The length limit counts the first digit, and what exceeds it is read as the next token. The
    // exponent sign needs its own test because IsNumberPart takes no signs; the digits after it
    // are taken by the ordinary test.
    while (q - p < script_limits::kMaxNumberLength &&
           (IsNumberPart(static_cast<unsigned char>(*q)) || IsExponentSign(p, q))) {
      if (*q == '.') isFloat = true;
      ++q;
    }
    token.kind = isFloat ? SCRIPT_TOKEN_FLOAT : SCRIPT_TOKEN_INTEGER;
    token.text.assign(p, q);
    token.end = q;
    return q;
  }
  if (IsNameStart(c)) {
    const char* q = p + 1;
    while (q - p < script_limits::kMaxNameLength && IsNamePart(static_cast<unsigned char>(*q))) ++q;
    token.kind = SCRIPT_TOKEN_NAME;
    token.text.assign(p, q);
    token.end = q;
    return q;
  }
  // Either quote opens a string and only the same one closes it, so the other kind can stand
  // inside unescaped.
  if (c == '"' || c == '\'') {
    const char* q = p + 1;
    for (;;) {
      char ch = *q;
      // Without a closing quote the string ends at the NUL, which is not consumed, and is still
      // returned as a string token.
      if (ch == 0) break;
      ++q;
      if (ch == static_cast<char>(c)) break;
      if (ch == '\\') {
        ch = *q;
        if (ch == 0) break;
        ++q;
        switch (ch) {
          case 't': ch = '\t'; break;
          case 'n': ch = '\n'; break;
          case 'r': ch = '\r'; break;
          case 'b': ch = '\b'; break;
          default: break;
        }
      }
      // Characters over the limit are dropped but still read, so the token ends after its closing
      // quote and the next one starts in the right place.
      if (token.text.size() < static_cast<size_t>(script_limits::kMaxStringConstant)) token.text.push_back(ch);
    }
    token.kind = SCRIPT_TOKEN_STRING;
    token.end = q;
    return q;
  }
  int length = 0;
  ScriptPunct punct = ReadOperator(p, length);
  if (punct == PUNCT_NONE) return nullptr;
  token.kind = SCRIPT_TOKEN_PUNCT;
  token.punct = punct;
  token.text.assign(p, p + length);
  token.end = p + length;
  return token.end;
}

int32_t ScriptParseDecimal(const char* text, bool& ok) {
  // Unsigned, so that overflow wraps with defined behaviour: 4294967295 gives -1 and 4294967297
  // gives 1. An empty text gives 0 with ok true.
  uint32_t value = 0;
  ok = true;
  for (const char* p = text; *p; ++p) {
    if (!IsDigit(static_cast<unsigned char>(*p))) {
      ok = false;
      return 0;
    }
    value = value * 10u + static_cast<uint32_t>(*p - '0');
  }
  return static_cast<int32_t>(value);
}

int32_t ScriptParseInteger(const char* text, const char*& error) {
  error = nullptr;
  // Only these lower-case letters make a prefix. A plain leading zero does not mean octal: 017
  // goes to the decimal reading below and gives 17.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'b' || text[1] == 'o' || text[1] == 'd')) {
    const char kind = text[1];
    if (kind == 'd') {
      bool ok = false;
      int32_t value = ScriptParseDecimal(text + 2, ok);
      // ScriptParseDecimal accepts an empty text, so a bare 0d has to be caught here.
      if (!ok || !text[2]) {
        error = "Error in integer constant";
        return 0;
      }
      return value;
    }
    const uint32_t base = kind == 'x' ? 16u : kind == 'b' ? 2u : 8u;
    // These texts must equal the entries of kConstantErrors exactly, since
    // ScriptConstantErrorIndex finds the number by comparing them.
    const char* const message = kind == 'x'   ? "Error in hex constant"
                                : kind == 'b' ? "Error in binary contant"
                                              : "Error in octal constant";
    // A prefix alone names no number.
    if (!text[2]) {
      error = message;
      return 0;
    }
    uint32_t value = 0;
    for (const char* p = text + 2; *p; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      // 99 lies above every base, so a character that is no digit fails the same test as a digit
      // too large for the base, such as the 2 in 0b12.
      uint32_t digit = 99;
      if (IsDigit(c)) digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit >= base) {
        error = message;
        return 0;
      }
      // 0b101 goes 1, 2, 5. Digits beyond 32 bits push the highest ones out, and 0xFFFFFFFF comes
      // back as -1.
      value = value * base + digit;
    }
    return static_cast<int32_t>(value);
  }
  bool ok = false;
  int32_t value = ScriptParseDecimal(text, ok);
  if (!ok) error = "Error in integer constant";
  return value;
}

double ScriptParseFloat(const char* text, const char*& error) {
  error = nullptr;
  const char* end = text;
  // TextToDouble takes an exponent only when digits follow its mark, so for 1.5e it stops at the e
  // and the test below refuses the text. A value too large for a double becomes infinity without
  // an error.
  const double value = script_numbers::TextToDouble(text, &end);
  // What the reading leaves over would otherwise be dropped unseen: 1.5.5 is no 1.5.
  if (*end) {
    error = "Error in float constant";
    return 0.0;
  }
  return value;
}

namespace {
// The position in this table is the number a token keeps, and 0 is reserved for no error.
const char* const kConstantErrors[] = {"", "Error in hex constant", "Error in binary contant", "Error in octal constant",
                                       "Error in integer constant", "Error in float constant"};
constexpr int kConstantErrorCount = static_cast<int>(sizeof kConstantErrors / sizeof kConstantErrors[0]);
}  // namespace

// Null and a message not in the table both give 0, so an unlisted message is indistinguishable
// from none.
int ScriptConstantErrorIndex(const char* message) {
  if (!message) return 0;
  for (int i = 1; i < kConstantErrorCount; ++i)
    if (!std::strcmp(message, kConstantErrors[i])) return i;
  return 0;
}

// Any index outside the table, negative ones included, gives an empty text, never null.
const char* ScriptConstantErrorText(int index) {
  return index > 0 && index < kConstantErrorCount ? kConstantErrors[index] : "";
}
