// The expression evaluator: the recursive split parser, the function table and the scan for
// variable names.
#include "model/expression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "model/expression_shape.h"
#include "model/expression_tokens.h"
#include "model/limits.h"
#include "model/trig.h"

using namespace expr;

namespace {

bool EqualsExactly(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

const char16_t* g_expressionErrorText = nullptr;
const char16_t* g_expressionErrorPos = nullptr;

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

// ---- Function table

double Frac(double x) { return x - std::ceil(x); }
double LogBase(double x, double base) { return std::log(x) / std::log(base); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
double Round(double x) { return std::round(x); }
double Pow(double x, double y) { return std::pow(x, y); }
double Abs(double x) { return std::fabs(x); }
double Exp(double x) { return std::exp(x); }
double Exp2(double x) { return std::exp2(x); }
double Lg(double x) { return std::log10(x); }
double Ln(double x) { return std::log(x); }
double Log2(double x) { return std::log2(x); }

constexpr ExpressionFunction kFunctions[] = {
    {u"sin", 1, trig::Sin, nullptr}, {u"cos", 1, trig::Cos, nullptr},  {u"tan", 1, trig::Tan, nullptr},
    {u"tg", 1, trig::Tan, nullptr},        {u"atan", 1, Atan, nullptr},      {u"arctan", 1, Atan, nullptr},
    {u"arctg", 1, Atan, nullptr},    {u"atan2", 2, nullptr, Atan2},    {u"arctan2", 2, nullptr, Atan2},
    {u"arctg2", 2, nullptr, Atan2},  {u"asin", 1, Asin, nullptr},      {u"arcsin", 1, Asin, nullptr},
    {u"acos", 1, Acos, nullptr},     {u"arccos", 1, Acos, nullptr},    {u"sqrt", 1, Sqrt, nullptr},
    {u"ceil", 1, Ceil, nullptr},     {u"floor", 1, Floor, nullptr},    {u"round", 1, Round, nullptr},
    {u"frac", 1, Frac, nullptr},     {u"pow", 2, nullptr, Pow},        {u"abs", 1, Abs, nullptr},
    {u"fabs", 1, Abs, nullptr},      {u"exp", 1, Exp, nullptr},        {u"exp2", 1, Exp2, nullptr},
    {u"log", 2, nullptr, LogBase},   {u"lg", 1, Lg, nullptr},          {u"ln", 1, Ln, nullptr},
    {u"log10", 1, Lg, nullptr},      {u"log2", 1, Log2, nullptr},
};

// ---- Parser

// The parser runs over one of two value kinds: a TransferFunction where the text holds the Laplace
// variable (or a delay, which needs it), and a plain double everywhere else, so that a constant
// never passes through the algebra's normal form and its zero thresholds. A third kind,
// ExpressionShape, keeps only how the parser groups the operands (EvaluatorShape).
void SetConstant(TransferFunction& value, double x) { value.SetConstant(x); }
void SetConstant(double& value, double x) { value = x; }
void SetConstant(ExpressionShape& shape, double) { shape = ExpressionShape{ExpressionShape::kOperand, {}}; }

// An empty range, or one of opening brackets alone: the parser reads 0 there.
void SetNothing(TransferFunction& value) { value.SetConstant(0.0); }
void SetNothing(double& value) { value = 0.0; }
void SetNothing(ExpressionShape& shape) { shape = ExpressionShape(); }

template <typename Value>
void Fail(Value& result, const char16_t* message, const char16_t* position) {
  SetConstant(result, 0.0);
  if (!g_expressionErrorText) {
    g_expressionErrorText = message;
    g_expressionErrorPos = position;
  }
}

bool Failed() { return g_expressionErrorText != nullptr; }

template <typename Value>
void Parse(Value& result, const char16_t* begin, const char16_t* end, SchemeVariableTable* variables, int depth);

// The largest degree the combination of two values can reach.
int CombinedDegree(const TransferFunction& a, const TransferFunction& b) {
  const int an = std::max(a.numerator.degree, 0), ad = std::max(a.denominator.degree, 0);
  const int bn = std::max(b.numerator.degree, 0), bd = std::max(b.denominator.degree, 0);
  return std::max({an + bd, bn + ad, an + bn, ad + bd});
}

// Combines two values of the algebra by the operation class of the split (0 + 1 - 2 * 3 / 4 ^).
void Apply(TransferFunction& result, unsigned operation, const char16_t* at, TransferFunction& left,
           TransferFunction& right) {
  left.Normalize();
  right.Normalize();
  if (operation != 4 && CombinedDegree(left, right) > limits::kMaxTransferFunctionDegree) {
    Fail(result, kCannotEvaluate, at);
    return;
  }
  switch (operation) {
    case 0: result = AddTransferFunctions(left, right); break;
    case 1: result = SubtractTransferFunctions(left, right); break;
    case 2: result = MultiplyTransferFunctions(left, right); break;
    case 3: result = DivideTransferFunctions(left, right); break;
    case 4:
      if (!left.Power(right)) {
        Fail(result, kCannotRaise, at);
        result = left;
        return;
      }
      result = left;
      break;
    default: Fail(result, kUnknownOperation, at); break;
  }
}

// The grouping alone: the operation with its two sides.
void Apply(ExpressionShape& result, unsigned operation, const char16_t* at, ExpressionShape& left,
           ExpressionShape& right) {
  static constexpr ExpressionShape::Kind kKinds[] = {ExpressionShape::kAdd, ExpressionShape::kSubtract,
                                                     ExpressionShape::kMultiply, ExpressionShape::kDivide,
                                                     ExpressionShape::kPower};
  if (operation >= sizeof kKinds / sizeof kKinds[0]) {
    Fail(result, kUnknownOperation, at);
    return;
  }
  ExpressionShape combined{kKinds[operation], {}};
  combined.parts.push_back(std::move(left));
  combined.parts.push_back(std::move(right));
  result = std::move(combined);
}

// The same operations on plain doubles, in IEEE arithmetic (x/0 is infinite, 0/0 NaN).
void Apply(double& result, unsigned operation, const char16_t* at, double left, double right) {
  switch (operation) {
    case 0: result = left + right; break;
    case 1: result = left - right; break;
    case 2: result = left * right; break;
    case 3: result = left / right; break;
    case 4: result = std::pow(left, right); break;
    default: Fail(result, kUnknownOperation, at); break;
  }
}

template <typename Value>
void Combine(Value& result, unsigned operation, const char16_t* at, const char16_t* begin, const char16_t* split,
             const char16_t* end, SchemeVariableTable* variables, int depth) {
  Value left{}, right{};
  Parse(left, begin, split, variables, depth + 1);
  if (Failed()) {
    result = left;
    return;
  }
  Parse(right, split + 1, end, variables, depth + 1);
  if (Failed()) {
    result = left;
    return;
  }
  Apply(result, operation, at, left, right);
}

// Token buffers stay out of the frames that recurse: the helpers that read tokens return first.
#define EXPRESSION_NOINLINE __attribute__((noinline))

struct ArgumentList {
  const char16_t* listStart = nullptr;  // just after "("
  const char16_t* begin[2] = {};
  const char16_t* end[2] = {};
  int read = 0;  // at most two are read; later ones are ignored
};

// Reads "(" and the argument ranges up to the matching ")"; false with the error set.
template <typename Value>
EXPRESSION_NOINLINE bool ScanArguments(Value& result, const char16_t* cursor, const char16_t* end,
                                       ArgumentList& list) {
  Token token;
  const char16_t* sought = cursor;
  if (!ReadToken(cursor, token) || token.start >= end || !token.Is(u'(')) {
    Fail(result, kNeedsArguments, token.start ? token.start : sought);
    return false;
  }
  list.listStart = cursor;
  const char16_t* currentBegin = cursor;
  int count = 0, level = 0;
  for (;;) {
    if (!ReadToken(cursor, token)) {
      Fail(result, kMissingParenthesis, cursor);
      return false;
    }
    const bool closes = token.Is(u')') && level == 0;
    if (closes || (token.Is(u',') && level == 0)) {
      if (count < 2) {
        list.begin[count] = currentBegin;
        list.end[count] = token.start;
      }
      ++count;
      currentBegin = token.start + 1;
      if (closes) break;
    } else if (token.Is(u'(')) {
      ++level;
    } else if (token.Is(u')')) {
      --level;
    }
  }
  list.read = std::min(count, 2);
  return true;
}

// A function argument as a real number; false when it is not one (only the algebra's values).
bool ArgumentValue(TransferFunction& argument, double& value) {
  argument.Normalize();
  if (!argument.IsConstant()) return false;
  value = argument.GetConstantValue();
  return true;
}

bool ArgumentValue(double argument, double& value) {
  value = argument;
  return true;
}

bool ArgumentValue(const ExpressionShape&, double& value) {
  value = 0.0;
  return true;
}

// The call's value from its arguments' values; for the grouping, the call with its arguments.
template <typename Value>
void SetCallValue(Value& result, const ExpressionFunction& function, const double* values, Value*, int) {
  SetConstant(result, function.argumentCount == 1 ? function.one(values[0]) : function.two(values[0], values[1]));
}

void SetCallValue(ExpressionShape& result, const ExpressionFunction&, const double*, ExpressionShape* arguments,
                  int count) {
  ExpressionShape call{ExpressionShape::kCall, {}};
  for (int i = 0; i < count; ++i) call.parts.push_back(std::move(arguments[i]));
  result = std::move(call);
}

template <typename Value>
void CallFunction(Value& result, const ExpressionFunction& function, const char16_t* cursor, const char16_t* end,
                  SchemeVariableTable* variables, int depth) {
  ArgumentList list;
  if (!ScanArguments(result, cursor, end, list)) return;
  double values[2] = {0.0, 0.0};
  Value arguments[2] = {Value(), Value()};
  for (int i = 0; i < list.read; ++i) {
    Parse(arguments[i], list.begin[i], list.end[i], variables, depth + 1);
    if (Failed()) {
      SetConstant(result, 0.0);
      return;
    }
    if (!ArgumentValue(arguments[i], values[i])) {
      Fail(result, kBadArgument, list.begin[i]);
      return;
    }
  }
  if (list.read != function.argumentCount) {
    Fail(result, kWrongArgumentCount, list.listStart);
    return;
  }
  SetCallValue(result, function, values, arguments, list.read);
}

// Evaluates a range without a split, except a function call, which it returns for the caller.
void SetLaplaceVariable(TransferFunction& value) { value = TransferFunction(Polynomial{0.0, 1.0}, Polynomial{1.0}); }
// Texts with s never take the double path (see TextNeedsAlgebra); this only keeps it total.
void SetLaplaceVariable(double& value) { Fail(value, kNotReal, nullptr); }
void SetLaplaceVariable(ExpressionShape& shape) { SetConstant(shape, 0.0); }

template <typename Value>
EXPRESSION_NOINLINE const ExpressionFunction* PrimaryValue(Value& result, const char16_t* begin, const char16_t* end,
                                                           SchemeVariableTable* variables, const char16_t*& cursor) {
  cursor = begin;
  Token token;
  bool found;
  while ((found = ReadToken(cursor, token)) && token.start < end && token.Is(u'(')) {
  }
  if (!found || token.start >= end || token.kind == EXPRESSION_TOKEN_OPERATOR) {
    SetNothing(result);
    return nullptr;
  }
  if (token.kind == EXPRESSION_TOKEN_NUMBER) {
    const NumberReading number = ReadNumber(token);
    if (!number.inRange)
      Fail(result, kBadNumber, token.start);
    else
      SetConstant(result, number.value);
    return nullptr;
  }
  if (const ExpressionFunction* function = FindExpressionFunction(token.text)) return function;
  if (EqualsIgnoringAsciiCase(token.text, u"s")) {
    SetLaplaceVariable(result);
  } else if (EqualsIgnoringAsciiCase(token.text, u"e")) {
    SetConstant(result, kE);
  } else if (EqualsIgnoringAsciiCase(token.text, u"pi")) {
    SetConstant(result, kPi);
  } else if (!variables) {
    SetConstant(result, 1.0);
  } else {
    SchemeVariable* variable = variables->Find(token.text);
    if (!variable) variable = variables->Append(token.text, 1.0);
    if (variable)
      SetConstant(result, variable->value);
    else
      Fail(result, kCannotAddVariable, token.start);
  }
  return nullptr;
}

// The first pass: the operator of the lowest rank outside parentheses and function calls; false
// with the error set. The rank arithmetic is 32-bit unsigned on purpose: a negative depth (more
// ')' than '(') wraps.
template <typename Value>
EXPRESSION_NOINLINE bool FindSplit(Value& result, const char16_t* begin, const char16_t* end,
                                   uint32_t& best, const char16_t*& split) {
  const char16_t* cursor = begin;
  Token token;
  int previousKind = EXPRESSION_TOKEN_OPERATOR;
  uint32_t level = 0;
  best = 0xFFFFFFFFu;
  split = nullptr;
  while (ReadToken(cursor, token) && token.start < end) {
    if (token.Is(u'(') && previousKind == EXPRESSION_TOKEN_IDENTIFIER) {
      // A function call contributes nothing to this level.
      int open = 1;
      while (open > 0) {
        if (!ReadToken(cursor, token)) {
          Fail(result, kMissingParenthesis, cursor);
          return false;
        }
        if (token.start >= end) return true;
        if (token.Is(u'(')) ++open;
        if (token.Is(u')')) --open;
      }
      previousKind = EXPRESSION_TOKEN_OPERATOR;
      continue;
    }
    if (token.kind == EXPRESSION_TOKEN_OPERATOR) {
      uint32_t operation = 0;
      switch (token.text[0]) {
        case u'(': ++level; break;
        case u')': --level; break;
        case u'+': operation = 0; break;
        case u'-': operation = 1; break;
        case u'*': operation = 2; break;
        case u'/': operation = 3; break;
        case u'^': operation = 4; break;
        default:  // ',' outside a call, '=' and '?'
          Fail(result, kUnknownOperation, token.start);
          return false;
      }
      if (!token.Is(u'(') && !token.Is(u')')) {
        const uint32_t rank = operation + 8u * level;
        if ((rank & ~1u) < (best & ~1u)) {
          best = rank;
          split = token.start;
        }
      }
    }
    previousKind = token.kind;
  }
  return true;
}

template <typename Value>
void Parse(Value& result, const char16_t* begin, const char16_t* end, SchemeVariableTable* variables, int depth) {
  if (depth > limits::kMaxExpressionDepth) {
    Fail(result, kCannotEvaluate, begin);
    return;
  }
  if (begin >= end) {
    SetNothing(result);
    return;
  }
  uint32_t best;
  const char16_t* split;
  if (!FindSplit(result, begin, end, best, split)) return;
  if (split) {
    Combine(result, best & 7u, split, begin, split, end, variables, depth);
    return;
  }
  const char16_t* cursor;
  if (const ExpressionFunction* function = PrimaryValue(result, begin, end, variables, cursor))
    CallFunction(result, *function, cursor, end, variables, depth);
}

// True when the text holds the Laplace variable: only such a text (a delay is written with s too)
// is evaluated in the algebra.
bool TextNeedsAlgebra(const char16_t* text) {
  Token token;
  while (ReadToken(text, token))
    if (token.kind == EXPRESSION_TOKEN_IDENTIFIER && EqualsIgnoringAsciiCase(token.text, u"s")) return true;
  return false;
}

}  // namespace

const ExpressionFunction* GetExpressionFunctions(int* count) {
  if (count) *count = static_cast<int>(sizeof(kFunctions) / sizeof(kFunctions[0]));
  return kFunctions;
}

const ExpressionFunction* FindExpressionFunction(const char16_t* name) {
  if (!name) return nullptr;
  for (const ExpressionFunction& f : kFunctions)
    if (EqualsIgnoringAsciiCase(f.name, name)) return &f;
  return nullptr;
}

void ExpressionParser(TransferFunction& result, const char16_t* begin, const char16_t* end,
                      SchemeVariableTable* variables) {
  Parse(result, begin, end, variables, 0);
}

ExpressionShape EvaluatorShape(const char16_t* text) {
  ExpressionShape shape;
  if (!text) return shape;
  const char16_t* end = text;
  while (*end) ++end;
  // The grouping pass reads no variable and goes the way the value pass went; the error state it
  // could set is the caller's.
  const char16_t* errorText = g_expressionErrorText;
  const char16_t* errorPos = g_expressionErrorPos;
  Parse(shape, text, end, nullptr, 0);
  g_expressionErrorText = errorText;
  g_expressionErrorPos = errorPos;
  return shape;
}

void EvaluateExpression(TransferFunction& result, const char16_t* text, SchemeVariableTable* variables) {
  if (!text) {
    result.SetConstant(0.0);
    return;
  }
  g_expressionErrorText = nullptr;
  g_expressionErrorPos = nullptr;
  try {
    const char16_t* end = text;
    while (*end) ++end;
    if (TextNeedsAlgebra(text)) {
      TransferFunction value;
      Parse(value, text, end, variables, 0);
      value.Normalize();
      result = value;
    } else {
      double value = 0.0;
      Parse(value, text, end, variables, 0);
      // An infinite value goes on to the parameter's range check; NaN has no meaning anywhere.
      if (!g_expressionErrorText && std::isnan(value)) Fail(value, kCannotEvaluate, text);
      result.SetConstant(value);
    }
  } catch (...) {
    // The algebra's unequal delays, or memory that cannot be had.
    g_expressionErrorText = kCannotEvaluate;
    if (!g_expressionErrorPos) g_expressionErrorPos = text;
    result.SetConstant(0.0);
  }
}

std::u16string FirstUnheldName(const char16_t* text, const SchemeVariableTable* variables) {
  const char16_t* cursor = text;
  Token token, next;
  bool hasToken = cursor && ReadToken(cursor, token);
  while (hasToken) {
    const bool hasNext = ReadToken(cursor, next);
    const bool called = hasNext && next.Is(u'(');
    if (token.kind == EXPRESSION_TOKEN_IDENTIFIER && !called && !IsConstantName(token.text) &&
        !FindExpressionFunction(token.text) && !(variables && variables->Find(token.text)))
      return token.text;
    token = next;
    hasToken = hasNext;
  }
  return u"";
}

double EvaluateRealExpression(const char16_t* text, SchemeVariableTable* variables) {
  TransferFunction value;
  EvaluateExpression(value, text, variables);
  if (g_expressionErrorText) return 0.0;
  if (value.IsConstant()) return value.GetConstantValue();
  g_expressionErrorText = kNotReal;
  g_expressionErrorPos = text;
  return 0.0;
}

double EvaluateRealOrNaN(const char16_t* text, SchemeVariableTable* variables) {
  const double value = EvaluateRealExpression(text, variables);
  return g_expressionErrorText ? std::numeric_limits<double>::quiet_NaN() : value;
}

bool ExpressionUsesName(const char16_t* text, const char16_t* name) {
  if (!text) return false;
  if (!name) name = u"";
  const char16_t* cursor = text;
  Token token, next;
  if (!ReadToken(cursor, token)) return false;
  for (;;) {
    if (token.kind == EXPRESSION_TOKEN_IDENTIFIER) {
      const bool hasNext = ReadToken(cursor, next, limits::kExpressionLookaheadCapacity);
      if ((!hasNext || !next.Is(u'(')) && EqualsExactly(token.text, name)) return true;
      if (!hasNext) return false;
    }
    if (!ReadToken(cursor, token)) return false;
  }
}
