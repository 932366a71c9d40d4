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
// As EvaluateExpression, for a text typed as a whole W(s): the text must read to its end as
// ordinary arithmetic reads it, and the evaluator must group it alike. One that stops inside its
// expression (an open parenthesis, a closing one without its opening, a trailing operator, as
// "5*(s+"), two operands in a row ("2 3", "1/(s+1) abc"), an operand missing in the middle ("2**3",
// "(2*)", "2*()", "pow(2,)"), a number with characters after its end ("1.5.7"), a call with more
// arguments than its function takes, or a name that begins with a point sets the evaluator's
// error, where the evaluator would pass over the rest or read an empty side as 0. So does a text
// that the evaluator groups otherwise (its chains group to the right: "8-2-1" is 8-(2-1), "2*-3" is
// 2*0-3), with kGroupedOtherwiseMessage; chains that only regroup ("1+2-3", "2*3/4") and a sign
// taken out of a bracketed operand of * and / ("-(2+3)*4") are taken. Before all that, a character
// the text cannot hold is refused (kForeignCharacterMessage, kInfinitySignMessage).
// The result is then 0, and a refused text leaves the variable table as it was.
void EvaluateCompleteExpression(TransferFunction& result, const char16_t* text, SchemeVariableTable* variables);
// As EvaluateCompleteExpression, for a text typed as a whole parameter: read to its end and reduced
// to a real number (else the error text is set and the result is 0). A refused text leaves the
// variable table as it was.
double EvaluateCompleteRealExpression(const char16_t* text, SchemeVariableTable* variables);
// The messages of a complete reading beyond the evaluator's own: a text the evaluator groups
// otherwise than arithmetic does ("8-2-1" is 8-(2-1) there), and a name that begins with a point
// (".5" would be a variable).
extern const char16_t kGroupedOtherwiseMessage[];
extern const char16_t kPointNameMessage[];
// Before anything is evaluated: a character a typed text cannot hold (a name is letters of any
// alphabet, then letters, marks, digits, "_" and "."; numbers, operators and blanks are ASCII), and
// "∞", which asks for a value that is not finite.
extern const char16_t kForeignCharacterMessage[];
extern const char16_t kInfinitySignMessage[];
// What the user needs beyond the message of the last refused complete reading: for a grouping,
// the text as the evaluator reads it and as it is written to mean what it reads ("8-(2-1)",
// "(8-2)-1"); for a name that begins with a point, the number it stands for ("0.5", empty when
// there is none); for a character the text cannot hold, the character and the text written with
// what the user meant by it ("−5" is -5; empty when there is no such text).
struct CompleteReadingHint {
  std::u16string readsAs;
  std::u16string writeAs;
  char32_t character = 0;
};
const CompleteReadingHint& LastCompleteReadingHint();
// The first name of the text that would read as a scheme variable (not s, e, PI or a function
// name) and that `variables` does not hold (every such name when it is null); empty when none.
std::u16string FirstUnheldName(const char16_t* text, const SchemeVariableTable* variables);
// The value of a text that must reduce to a real number; 0 with the error text otherwise.
double EvaluateRealExpression(const char16_t* text, SchemeVariableTable* variables);
// As EvaluateRealExpression, but a quiet NaN whenever an error text is set afterwards.
double EvaluateRealOrNaN(const char16_t* text, SchemeVariableTable* variables);
// True when an identifier of the text not followed by "(" equals name exactly (null name as "").
bool ExpressionUsesName(const char16_t* text, const char16_t* name);
