// The token reader of the script language: blanks and comments, numbers, names, strings and
// operators over 8-bit (Windows-1251) text terminated by a NUL byte, and the integer constants.
#pragma once
#include <cstdint>
#include <string>

enum ScriptTokenKind : int {
  SCRIPT_TOKEN_END = 0,  // end of text, or a character that starts no token
  SCRIPT_TOKEN_INTEGER = 1,
  SCRIPT_TOKEN_FLOAT = 2,
  SCRIPT_TOKEN_STRING = 3,
  SCRIPT_TOKEN_NAME = 4,
  SCRIPT_TOKEN_PUNCT = 5,
};

// Every punctuation and operator token.
enum ScriptPunct : uint8_t {
  PUNCT_NONE,
  PUNCT_LPAREN, PUNCT_RPAREN, PUNCT_COMMA, PUNCT_DOT, PUNCT_COLON, PUNCT_SEMICOLON, PUNCT_QUESTION,
  PUNCT_LBRACKET, PUNCT_RBRACKET, PUNCT_LBRACE, PUNCT_RBRACE,
  PUNCT_ASSIGN, PUNCT_ADD_ASSIGN, PUNCT_SUB_ASSIGN, PUNCT_MUL_ASSIGN, PUNCT_DIV_ASSIGN, PUNCT_REM_ASSIGN,
  PUNCT_SHL_ASSIGN, PUNCT_SHR_ASSIGN, PUNCT_SHL3_ASSIGN, PUNCT_SHR3_ASSIGN, PUNCT_AND_ASSIGN,
  PUNCT_XOR_ASSIGN, PUNCT_OR_ASSIGN,
  PUNCT_OROR, PUNCT_ANDAND, PUNCT_OR, PUNCT_XOR, PUNCT_AND,
  PUNCT_EQ, PUNCT_NE, PUNCT_LTGT, PUNCT_SEQ, PUNCT_SNE,
  PUNCT_LT, PUNCT_LE, PUNCT_GT, PUNCT_GE,
  PUNCT_SHL, PUNCT_SHR, PUNCT_SHL3, PUNCT_SHR3,
  PUNCT_PLUS, PUNCT_MINUS, PUNCT_STAR, PUNCT_SLASH, PUNCT_PERCENT,
  PUNCT_NOT, PUNCT_TILDE, PUNCT_INC, PUNCT_DEC,
  PUNCT_ARROW, PUNCT_TILDE_ASSIGN,
  PUNCT_COUNT
};

// The text of a punctuation token ("<<<=", "(" ...).
const char* ScriptPunctText(ScriptPunct punct);

// One token as read from the text.
struct ScriptLexeme {
  ScriptTokenKind kind = SCRIPT_TOKEN_END;
  ScriptPunct punct = PUNCT_NONE;
  const char* start = nullptr;  // first character of the token
  const char* end = nullptr;    // just after it
  // The token's text: a number or a name as written, a string's characters with its escapes
  // applied (its first 4096 only), an operator's characters; empty at the end.
  std::string text;
};

// Whether a byte stands inside a name after its first: a Latin letter, a digit, '_' or a
// Windows-1251 letter from 0xC0 on.
bool ScriptNamePart(unsigned char c);

// Position of the next character that is neither blank (TAB, LF, CR, space) nor in a comment.
const char* ScriptSkipSpace(const char* position);
// Reads the next token after blanks and comments into `token` and returns the position just after
// it; a null position, the end of the text or a character that starts no token give null with
// the kind SCRIPT_TOKEN_END and an empty text.
const char* ScriptNextToken(const char* position, ScriptLexeme& token);

// Value of an integer constant's text ("0x1F", "0b101", "0o17", "0d12", "17"): the digits wrap in
// 32 bits. A character that is not a digit of the base, or a base prefix without digits, gives 0
// and sets `error` to the message the engine raises ("Error in hex constant" ...); otherwise
// `error` becomes null.
int32_t ScriptParseInteger(const char* text, const char*& error);
// Value of a float constant's text ("1.5", "2.", "1.5e-3"), the C decimal reading. A text that
// reading does not take to its end ("1.5.5", "2.5a", "1.5e", "0x1.8") gives 0 and sets `error` to
// "Error in float constant"; otherwise `error` becomes null.
double ScriptParseFloat(const char* text, const char*& error);
// A decimal digit string wrapping in 32 bits; `ok` false (and 0) on any other character.
int32_t ScriptParseDecimal(const char* text, bool& ok);

// The messages of malformed constants, numbered from 1 as a token keeps them (0: none).
int ScriptConstantErrorIndex(const char* message);
const char* ScriptConstantErrorText(int index);
