// The expression evaluator's tokens and messages, shared by its parser (expression.cpp) and the
// complete reading of typed texts (complete_expression.cpp); nothing else uses them.
#pragma once
#include <cstddef>

#include "model/expression.h"
#include "model/limits.h"

namespace expr {

// The evaluator's messages, as the user reads them.
inline constexpr const char16_t* kMissingParenthesis = u"Не найдена \")\"";
inline constexpr const char16_t* kUnknownOperation = u"Неизвестная операция";
inline constexpr const char16_t* kCannotRaise = u"Невозможно возвести в указанную степень";
inline constexpr const char16_t* kBadNumber = u"Невозможно разобрать число";
inline constexpr const char16_t* kNeedsArguments = u"Требуются аргументы функции";
inline constexpr const char16_t* kBadArgument = u"Невозможно вычислить функцию от этого аргумента";
inline constexpr const char16_t* kWrongArgumentCount = u"Неверное число аргументов функции";
inline constexpr const char16_t* kCannotAddVariable = u"Неудалось добавить переменную";
inline constexpr const char16_t* kCannotEvaluate = u"Выражение не может быть вычислено!";
inline constexpr const char16_t* kNotReal = u"Выражение должно приводиться к вещественному числу (не содержать s)!";

struct Token {
  const char16_t* start = nullptr;  // first character, after the blanks
  int kind = EXPRESSION_TOKEN_OPERATOR;
  char16_t text[limits::kExpressionTokenCapacity];

  bool Is(char16_t op) const { return kind == EXPRESSION_TOKEN_OPERATOR && text[0] == op; }
};

// Reads the next token of the text into `token`; false at the end of the text.
bool ReadToken(const char16_t*& cursor, Token& token, size_t capacity = limits::kExpressionTokenCapacity);

struct NumberReading {
  double value = 0.0;
  bool inRange = true;
  bool whole = true;  // every character of the token belongs to the number ("1.5.7" and "2e" do not)
};
NumberReading ReadNumber(const Token& token);

// Names compare with ASCII letters folded, never by the C library's locale.
bool EqualsIgnoringAsciiCase(const char16_t* a, const char16_t* b);
// The names that read as a value of their own, never as a scheme variable: s, e and PI.
bool IsConstantName(const char16_t* name);

}  // namespace expr
