// Parameter expressions: UTF-16 texts over numbers, functions, scheme variables and the Laplace
// variable s, evaluated into a TransferFunction; failures are reported through one error text.
#pragma once
#include <cstddef>
#include <string>

#include "model/transfer_function.h"
#include "model/variables.h"

// One entry of the function table: argumentCount 1 uses `one`, 2 uses `two`.
struct ExpressionFunction {
  const char16_t* name;
  int argumentCount;
  double (*one)(double);
  double (*two)(double, double);
};

// The table is constant data, so no start-up step builds it. `count` receives its length.
const ExpressionFunction* GetExpressionFunctions(int* count);
// The entry whose name equals `name` ignoring ASCII letter case, or null.
const ExpressionFunction* FindExpressionFunction(const char16_t* name);

// The last expression error: the message (null after a successful evaluation) and where in the
// evaluated text it was found. Process-wide; evaluation is single-threaded.
extern const char16_t* g_expressionErrorText;
extern const char16_t* g_expressionErrorPos;

// Token kinds of NextExpressionToken.
enum { EXPRESSION_TOKEN_NUMBER = 0, EXPRESSION_TOKEN_IDENTIFIER = 1, EXPRESSION_TOKEN_OPERATOR = 2 };

// Reads one token after blanks into buffer (at most capacity − 1 characters and a terminator; a
// longer token is consumed whole), advances cursor past it and stores its kind when kind is not
// null. False at the end of the text (cursor then at the terminator). '=' and '?' are one-character
// operator tokens, so every call that returns true advances the cursor.
bool NextExpressionToken(const char16_t*& cursor, char16_t* buffer, size_t capacity, int* kind);

// Evaluates the characters [begin, end) into result. Does not clear the error state; stops at the
// first error. Unknown names become variables of `variables` with the value 1.0 (with a null table
// they read as 1.0 and nothing is stored).
void ExpressionParser(TransferFunction& result, const char16_t* begin, const char16_t* end,
                      SchemeVariableTable* variables);
// Clears the error state, evaluates the whole text and normalises the value; never throws. A null
// text gives 0 and leaves the error state as it was.
void EvaluateExpression(TransferFunction& result, const char16_t* text, SchemeVariableTable* variables);
// As EvaluateExpression, for a text typed as a whole W(s): the text must be read to its end. One
// that stops inside its expression (an open parenthesis, a closing one without its opening, a
// trailing operator, as "5*(s+"), two operands in a row ("2 3", "1/(s+1) abc"), a number with
// characters after its end ("1.5.7") or a call with more arguments than its function takes sets
// the parser's error and gives 0 where the parser would pass over the rest. A refused text leaves
// the variable table as it was.
void EvaluateCompleteExpression(TransferFunction& result, const char16_t* text, SchemeVariableTable* variables);
// As EvaluateCompleteExpression, for a text typed as a whole parameter: read to its end and reduced
// to a real number (else the error text is set and the result is 0). A refused text leaves the
// variable table as it was.
double EvaluateCompleteRealExpression(const char16_t* text, SchemeVariableTable* variables);
// The first name of the text that would read as a scheme variable (not s, e, PI or a function
// name) and that `variables` does not hold (every such name when it is null); empty when none.
std::u16string FirstUnheldName(const char16_t* text, const SchemeVariableTable* variables);
// The value of a text that must reduce to a real number; 0 with the error text otherwise.
double EvaluateRealExpression(const char16_t* text, SchemeVariableTable* variables);
// As EvaluateRealExpression, but a quiet NaN whenever an error text is set afterwards.
double EvaluateRealOrNaN(const char16_t* text, SchemeVariableTable* variables);
// True when an identifier of the text not followed by "(" equals name exactly (null name as "").
bool ExpressionUsesName(const char16_t* text, const char16_t* name);
