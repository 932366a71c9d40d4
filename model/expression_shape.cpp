// Shapes of expression readings: their comparison in exact arithmetic and their text.
#include "model/expression_shape.h"

#include <utility>

namespace {

using Kind = ExpressionShape::Kind;

bool IsSign(const ExpressionShape& shape) {
  return (shape.kind == ExpressionShape::kAdd || shape.kind == ExpressionShape::kSubtract) &&
         shape.parts[0].kind == ExpressionShape::kNothing;
}

// ---- Comparison: both shapes flattened into a sum of signed products of factors, each written as
// a short text; sums and products that only regroup flatten alike.

struct Factor {
  bool divides;
  std::u16string atom;
};
struct Term {
  bool negative;
  std::vector<Factor> factors;
};
using Sum = std::vector<Term>;

std::u16string Encode(const Sum& sum) {
  std::u16string text;
  for (const Term& term : sum) {
    text += term.negative ? u'-' : u'+';
    for (const Factor& factor : term.factors) text += (factor.divides ? u'/' : u'*') + factor.atom;
  }
  return text;
}

Sum Atom(std::u16string atom) { return Sum{Term{false, {Factor{false, std::move(atom)}}}}; }

// A sum of several terms is one factor of a product, in brackets. A sign comes out of the brackets
// to the product, so that a sum begins with a positive term: -(a+b)*c and (-(a+b))*c, (-a+b)*c and
// -(a-b)*c are one product (negation is exact, so both readings give the same value to the bit).
Term AsTerm(Sum sum) {
  if (sum.size() == 1) return std::move(sum[0]);
  const bool negative = sum[0].negative;
  if (negative)
    for (Term& term : sum) term.negative = !term.negative;
  return Term{negative, {Factor{false, u"(" + Encode(sum) + u")"}}};
}

Sum Flatten(const ExpressionShape& shape) {
  switch (shape.kind) {
    case ExpressionShape::kNothing:
      return Atom(u"0");
    case ExpressionShape::kOperand:
      return Atom(u"o");
    case ExpressionShape::kAdd:
    case ExpressionShape::kSubtract: {
      Sum sum = IsSign(shape) ? Sum() : Flatten(shape.parts[0]);
      for (Term& term : Flatten(shape.parts[1])) {
        if (shape.kind == ExpressionShape::kSubtract) term.negative = !term.negative;
        sum.push_back(std::move(term));
      }
      return sum;
    }
    case ExpressionShape::kMultiply:
    case ExpressionShape::kDivide: {
      Term product = AsTerm(Flatten(shape.parts[0]));
      Term right = AsTerm(Flatten(shape.parts[1]));
      product.negative = product.negative != right.negative;
      for (Factor& factor : right.factors) {
        if (shape.kind == ExpressionShape::kDivide) factor.divides = !factor.divides;
        product.factors.push_back(std::move(factor));
      }
      return Sum{std::move(product)};
    }
    case ExpressionShape::kPower:
      return Atom(u"^{" + Encode(Flatten(shape.parts[0])) + u"}{" + Encode(Flatten(shape.parts[1])) + u"}");
    case ExpressionShape::kCall: {
      std::u16string call = u"f{";
      for (const ExpressionShape& argument : shape.parts) call += Encode(Flatten(argument)) + u";";
      return Atom(call + u"}");
    }
  }
  return Atom(u"?");
}

// ---- Text

// Binding levels as ordinary arithmetic reads them: a sign binds tighter than * and /, looser
// than ^ (-2^2 is -(2^2), 2*-3 is 2*(-3)).
enum Level { kSumLevel, kProductLevel, kSignLevel, kPowerLevel, kAtomLevel };

Level LevelOf(const ExpressionShape& shape) {
  switch (shape.kind) {
    case ExpressionShape::kAdd:
    case ExpressionShape::kSubtract:
      return IsSign(shape) ? kSignLevel : kSumLevel;
    case ExpressionShape::kMultiply:
    case ExpressionShape::kDivide:
      return kProductLevel;
    case ExpressionShape::kPower:
      return kPowerLevel;
    default:
      return kAtomLevel;
  }
}

class ShapeWriter {
 public:
  ShapeWriter(const std::vector<std::u16string>& operands, bool forTheEvaluator)
      : operands_(operands), forTheEvaluator_(forTheEvaluator) {}

  std::u16string Write(const ExpressionShape& shape) {
    switch (shape.kind) {
      case ExpressionShape::kNothing:
        return u"0";
      case ExpressionShape::kOperand:
        return NextOperand();
      case ExpressionShape::kCall: {
        std::u16string call = NextOperand() + u"(";
        for (size_t i = 0; i < shape.parts.size(); ++i) call += (i ? u"," : u"") + Write(shape.parts[i]);
        return call + u")";
      }
      default:
        break;
    }
    static constexpr char16_t kSymbols[] = u"  +-*/^";
    const char16_t symbol = kSymbols[shape.kind];
    if (IsSign(shape)) return symbol + Child(shape, 1);
    std::u16string left = Child(shape, 0);
    return left + symbol + Child(shape, 1);
  }

 private:
  std::u16string NextOperand() { return next_ < operands_.size() ? operands_[next_++] : u"?"; }

  std::u16string Child(const ExpressionShape& parent, size_t side) {
    const ExpressionShape& child = parent.parts[side];
    const bool bracketed = NeedsBrackets(parent, child, side == 0);
    const std::u16string text = Write(child);
    return bracketed ? u"(" + text + u")" : text;
  }

  bool NeedsBrackets(const ExpressionShape& parent, const ExpressionShape& child, bool left) const {
    const Level parentLevel = LevelOf(parent), childLevel = LevelOf(child);
    if (childLevel == kSignLevel) return parentLevel != kSignLevel;  // 2*(-3), (-2)+3, 2^(-3)
    if (childLevel != parentLevel) return childLevel < parentLevel;
    if (parentLevel == kPowerLevel) return left;  // ^ groups to the right
    if (!left) return true;
    // A left side of the same level: an ordinary reader needs no brackets; the evaluator would
    // group a-b-c as a-(b-c) and a/b*c as a/(b*c), while a+b-c and a*b/c only regroup.
    return forTheEvaluator_ && (child.kind == ExpressionShape::kSubtract || child.kind == ExpressionShape::kDivide);
  }

  const std::vector<std::u16string>& operands_;
  const bool forTheEvaluator_;
  size_t next_ = 0;
};

}  // namespace

bool SameArithmetic(const ExpressionShape& a, const ExpressionShape& b) {
  return Encode(Flatten(a)) == Encode(Flatten(b));
}

std::u16string WriteExpressionShape(const ExpressionShape& shape, const std::vector<std::u16string>& operands,
                                    bool forTheEvaluator) {
  return ShapeWriter(operands, forTheEvaluator).Write(shape);
}
