// How a reading groups the operands of an expression text, apart from their values: the
// evaluator's own grouping and that of ordinary arithmetic, compared and written back as text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ExpressionShape {
  enum Kind : uint8_t { kNothing, kOperand, kAdd, kSubtract, kMultiply, kDivide, kPower, kCall };
  Kind kind = kNothing;
  // An operation's two sides, a call's arguments. A sign is an addition or a subtraction whose left
  // side is nothing; nothing anywhere else is an empty side that the evaluator reads as 0.
  std::vector<ExpressionShape> parts;
};

// The evaluator's own grouping of `text`, which it reads without an error: every chain of one
// level grouped at its first operator, an empty side where an operand is missing.
ExpressionShape EvaluatorShape(const char16_t* text);

// Whether two shapes of one text mean the same in exact arithmetic: they differ only in how sums
// and products regroup (a+(b-c) and (a+b)-c, a*(b/c) and (a*b)/c) and in where a sign stands in a
// product, a bracketed sum's too (-(2*3) and (-2)*3, -((2+3)*4) and (-(2+3))*4).
bool SameArithmetic(const ExpressionShape& a, const ExpressionShape& b);

// Writes `shape` as text, its operands (and the names of its calls) taken in order from
// `operands`. `forTheEvaluator`: with the brackets the evaluator needs to read this grouping; else
// with those an ordinary reader needs. An empty side that is no sign is written 0.
std::u16string WriteExpressionShape(const ExpressionShape& shape, const std::vector<std::u16string>& operands,
                                    bool forTheEvaluator);
