// Texts a user types as a whole (a parameter, a table cell, a W(s)): read to their end by the rules
// of ordinary arithmetic, and taken only where the evaluator groups them as arithmetic does.
#include <string>
#include <utility>
#include <vector>

#include "model/expression.h"
#include "model/expression_shape.h"
#include "model/expression_tokens.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"

using namespace expr;

const char16_t kGroupedOtherwiseMessage[] = u"Порядок действий отличается от обычного: поставьте скобки";
const char16_t kPointNameMessage[] = u"Имя не может начинаться с точки";
const char16_t kForeignCharacterMessage[] = u"Символ не может стоять в выражении";
const char16_t kInfinitySignMessage[] = u"Значение не является конечным числом";

namespace {

CompleteReadingHint g_hint;

// Sets the error of a text typed as a whole; always false.
bool Refuse(const char16_t* message, const char16_t* position) {
  g_expressionErrorText = message;
  g_expressionErrorPos = position;
  return false;
}

// The text read by ordinary arithmetic, token by token, into its shape:
//   sum     = product {("+" | "-") product}
//   product = signed {("*" | "/") signed}
//   signed  = ("+" | "-") signed | power
//   power   = operand ["^" signed]
//   operand = number | name | function "(" sum {"," sum} ")" | "(" sum ")"
// Only a sign may stand where an operand begins. The first place that breaks the rules is
// refused with the evaluator's message: two operands in a row, an operator where an operand must
// begin, an operator before ")" or "," or at the end, empty brackets, an empty argument, a call with
// more arguments than its function takes, a number with characters after its end, a bracket
// without its pair, a name that begins with a point.
class ArithmeticReading {
 public:
  explicit ArithmeticReading(const char16_t* text) : cursor_(text) { Advance(); }

  // False with the error set. `operands` receives the texts of the operands and called functions.
  bool Read(ExpressionShape& shape) {
    if (!has_) return true;  // an empty text reads as 0, as the evaluator reads it
    if (!Sum(shape, 0)) return false;
    if (has_) return Refuse(kUnknownOperation, token_.start);  // ")" without "(", or a second operand
    return true;
  }

  std::vector<std::u16string> operands;

 private:
  void Advance() {
    if (has_) previous_ = {token_.start, token_.kind, token_.text[0]};
    has_ = ReadToken(cursor_, token_);
  }
  bool AtOperator(char16_t op) const { return has_ && token_.Is(op); }

  bool Sum(ExpressionShape& shape, int depth) {
    return Chain(shape, depth, {u'+', ExpressionShape::kAdd}, {u'-', ExpressionShape::kSubtract},
                 &ArithmeticReading::Product);
  }

  bool Product(ExpressionShape& shape, int depth) {
    return Chain(shape, depth, {u'*', ExpressionShape::kMultiply}, {u'/', ExpressionShape::kDivide},
                 &ArithmeticReading::Signed);
  }

  struct Operator {
    char16_t symbol;
    ExpressionShape::Kind kind;
  };

  // Operands of the next level joined by the two operators of this one, grouped to the left.
  bool Chain(ExpressionShape& shape, int depth, Operator one, Operator other,
             bool (ArithmeticReading::*next)(ExpressionShape&, int)) {
    if (!(this->*next)(shape, depth)) return false;
    while (AtOperator(one.symbol) || AtOperator(other.symbol)) {
      const ExpressionShape::Kind kind = token_.Is(one.symbol) ? one.kind : other.kind;
      Advance();
      ExpressionShape right;
      if (!(this->*next)(right, depth)) return false;
      Join(shape, kind, std::move(right));
    }
    return true;
  }

  bool Signed(ExpressionShape& shape, int depth) {
    if (depth > limits::kMaxExpressionDepth) return Refuse(kCannotEvaluate, token_.start);
    if (!AtOperator(u'+') && !AtOperator(u'-')) return Power(shape, depth);
    const ExpressionShape::Kind kind = token_.Is(u'+') ? ExpressionShape::kAdd : ExpressionShape::kSubtract;
    Advance();
    ExpressionShape operand;
    if (!Signed(operand, depth + 1)) return false;
    shape = ExpressionShape();
    Join(shape, kind, std::move(operand));
    return true;
  }

  bool Power(ExpressionShape& shape, int depth) {
    if (!Operand(shape, depth)) return false;
    if (!AtOperator(u'^')) return true;
    Advance();
    ExpressionShape exponent;
    if (!Signed(exponent, depth + 1)) return false;
    Join(shape, ExpressionShape::kPower, std::move(exponent));
    return true;
  }

  bool Operand(ExpressionShape& shape, int depth) {
    if (!has_) {
      if (open_ > 0) return Refuse(kMissingParenthesis, cursor_);
      return Refuse(kCannotEvaluate, previous_.start);  // an operator at the end
    }
    if (token_.kind == EXPRESSION_TOKEN_NUMBER) {
      if (cursor_ - token_.start >= limits::kExpressionTokenCapacity || !ReadNumber(token_).whole)
        return Refuse(kBadNumber, token_.start);
      return TakeOperand(shape);
    }
    if (token_.kind == EXPRESSION_TOKEN_IDENTIFIER) {
      if (token_.text[0] == u'.') {
        // ".5" would be a variable of that name; the user meant the number 0.5.
        const std::u16string number = u"0" + std::u16string(token_.start, cursor_);
        g_hint = {};
        if (ReadTypedNumber(number.c_str()).kind == TypedNumberKind::kNumber) g_hint.writeAs = number;
        return Refuse(kPointNameMessage, token_.start);
      }
      if (const ExpressionFunction* function = FindExpressionFunction(token_.text)) {
        if (!TakeOperand(shape)) return false;
        return Call(shape, *function, depth);
      }
      return TakeOperand(shape);
    }
    if (token_.Is(u'(')) {
      Advance();
      ++open_;
      const char16_t* opening = previous_.start;
      if (AtOperator(u')')) return Refuse(kCannotEvaluate, opening);  // empty brackets
      if (!Sum(shape, depth + 1)) return false;
      return Close();
    }
    return MissingOperand();
  }

  // The arguments of a call whose name has been read; `shape` becomes the call.
  bool Call(ExpressionShape& shape, const ExpressionFunction& function, int depth) {
    if (!AtOperator(u'(')) return Refuse(kNeedsArguments, has_ ? token_.start : cursor_);
    Advance();
    ++open_;
    const char16_t* opening = previous_.start;
    shape = ExpressionShape{ExpressionShape::kCall, {}};
    for (;;) {
      // An empty argument; refused at the "(", as a "," there would read as a decimal comma.
      if (AtOperator(u')') || AtOperator(u',')) return Refuse(kWrongArgumentCount, opening);
      ExpressionShape argument;
      if (!Sum(argument, depth + 1)) return false;
      shape.parts.push_back(std::move(argument));
      if (!AtOperator(u',')) break;
      Advance();
    }
    if (static_cast<int>(shape.parts.size()) > function.argumentCount && AtOperator(u')'))
      return Refuse(kWrongArgumentCount, opening + 1);  // where the evaluator points: the list's start
    return Close();
  }

  bool Close() {
    if (!has_) return Refuse(kMissingParenthesis, cursor_);
    if (!token_.Is(u')')) return Refuse(kUnknownOperation, token_.start);  // a second operand
    --open_;
    Advance();
    return true;
  }

  // What stands where an operand must begin is an operator other than a sign or "(".
  bool MissingOperand() {
    const bool afterOperator = previous_.kind == EXPRESSION_TOKEN_OPERATOR && previous_.symbol != u'(' &&
                               previous_.symbol != u',' && previous_.start;
    if ((token_.Is(u')') || token_.Is(u',')) && afterOperator)
      return Refuse(kCannotEvaluate, previous_.start);  // (2*) and pow(2-,3)
    return Refuse(kUnknownOperation, token_.start);     // 2**3, *5
  }

  bool TakeOperand(ExpressionShape& shape) {
    operands.emplace_back(token_.start, cursor_);
    shape = ExpressionShape{ExpressionShape::kOperand, {}};
    Advance();
    return true;
  }

  static void Join(ExpressionShape& left, ExpressionShape::Kind kind, ExpressionShape right) {
    ExpressionShape joined{kind, {}};
    joined.parts.push_back(std::move(left));
    joined.parts.push_back(std::move(right));
    left = std::move(joined);
  }

  struct Previous {
    const char16_t* start = nullptr;
    int kind = EXPRESSION_TOKEN_OPERATOR;
    char16_t symbol = 0;
  };

  const char16_t* cursor_;
  Token token_;
  bool has_ = false;
  Previous previous_;
  int open_ = 0;  // brackets opened and not yet closed
};

// Whether `text` reads to its end by ordinary arithmetic and the evaluator groups it alike; the
// error and hint set otherwise.
bool ReadsAsArithmetic(const char16_t* text) {
  ArithmeticReading reading(text);
  ExpressionShape arithmetic;
  if (!reading.Read(arithmetic)) return false;
  const ExpressionShape evaluator = EvaluatorShape(text);
  if (SameArithmetic(arithmetic, evaluator)) return true;
  g_hint.readsAs = WriteExpressionShape(evaluator, reading.operands, false);
  g_hint.writeAs = WriteExpressionShape(arithmetic, reading.operands, true);
  return Refuse(kGroupedOtherwiseMessage, text);
}

// Whether every character of `text` is one a typed expression holds; the error and hint set
// otherwise. A "∞" anywhere asks for a value that is not finite.
bool HoldsOnlyTypedCharacters(const char16_t* text) {
  const ForeignCharacter foreign = FindForeignCharacter(text);
  if (!foreign.at) return true;
  for (const char16_t* c = text; *c; ++c)
    if (*c == kInfinitySign) return Refuse(kInfinitySignMessage, c);
  g_hint.character = foreign.character;
  g_hint.writeAs = foreign.writeAs;
  return Refuse(kForeignCharacterMessage, foreign.at);
}

// EvaluateCompleteExpression, and when `mustBeReal` the value must also be a real number.
void EvaluateWholeText(TransferFunction& result, const char16_t* text, SchemeVariableTable* variables,
                       bool mustBeReal) {
  g_hint = {};
  if (text && !HoldsOnlyTypedCharacters(text)) {
    result.SetConstant(0.0);
    return;
  }
  SchemeVariable* lastKnown = variables ? variables->last : nullptr;
  EvaluateExpression(result, text, variables);
  if (!text) return;
  if (!g_expressionErrorText && ReadsAsArithmetic(text)) {
    if (!mustBeReal || result.IsConstant()) return;
    Refuse(kNotReal, text);
  }
  result.SetConstant(0.0);
  // A refused text leaves the table as it was: the names it brought in go again.
  while (variables && variables->last && variables->last != lastKnown) variables->Remove(variables->last);
}

}  // namespace

void EvaluateCompleteExpression(TransferFunction& result, const char16_t* text, SchemeVariableTable* variables) {
  EvaluateWholeText(result, text, variables, false);
}

double EvaluateCompleteRealExpression(const char16_t* text, SchemeVariableTable* variables) {
  TransferFunction value;
  EvaluateWholeText(value, text ? text : u"", variables, true);
  return g_expressionErrorText ? 0.0 : value.GetConstantValue();
}

const CompleteReadingHint& LastCompleteReadingHint() { return g_hint; }
