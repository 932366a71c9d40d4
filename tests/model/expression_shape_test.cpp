// The grouping check of typed texts against an independent reading: random arithmetic texts over
// scheme variables are taken with the value ordinary arithmetic gives them wherever the evaluator's
// own reading agrees with arithmetic, and otherwise refused for their grouping with a way of
// writing them that is taken and gives that value.
#include "model/expression_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "model/expression.h"
#include "model/random.h"
#include "model/typed_expression.h"
#include "support/fixtures.h"

namespace {

// The names of the scheme variables the texts name, each at most once in a text: v0, v1 ... Where
// the evaluator's reading and arithmetic's give one value for random values of names that each
// stand once, they are one reading, not a coincidence of a-a or x^0.
constexpr int kMaxNames = 128;

std::u16string NameOf(int index) {
  std::u16string name = u"v";
  for (char c : std::to_string(index)) name += static_cast<char16_t>(c);
  return name;
}

// Ordinary arithmetic, written here apart from the program's readers: + and - and then * and /
// group to the left, ^ to the right, a sign binds tighter than * and looser than ^.
class ArithmeticValue {
 public:
  ArithmeticValue(const std::u16string& text, const double* values) : text_(text), values_(values) {}
  double Read() { return Sum(); }

 private:
  char16_t Peek() {
    while (at_ < text_.size() && text_[at_] == u' ') ++at_;
    return at_ < text_.size() ? text_[at_] : u'\0';
  }
  double Sum() {
    double value = Product();
    for (char16_t op = Peek(); op == u'+' || op == u'-'; op = Peek()) {
      ++at_;
      const double right = Product();
      value = op == u'+' ? value + right : value - right;
    }
    return value;
  }
  double Product() {
    double value = Signed();
    for (char16_t op = Peek(); op == u'*' || op == u'/'; op = Peek()) {
      ++at_;
      const double right = Signed();
      value = op == u'*' ? value * right : value / right;
    }
    return value;
  }
  double Signed() {
    const char16_t op = Peek();
    if (op == u'-' || op == u'+') {
      ++at_;
      const double value = Signed();
      return op == u'-' ? -value : value;
    }
    const double base = Operand();
    if (Peek() != u'^') return base;
    ++at_;
    return std::pow(base, Signed());
  }
  double Operand() {
    if (Peek() == u'(') {
      ++at_;
      const double value = Sum();
      Peek();
      ++at_;  // ")"
      return value;
    }
    const bool name = at_ < text_.size() && text_[at_] == u'v';
    if (name) ++at_;
    int number = 0;
    while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9') number = number * 10 + (text_[at_++] - u'0');
    return name ? values_[number] : number;
  }

  const std::u16string& text_;
  const double* values_;
  size_t at_ = 0;
};

// Random texts that ordinary arithmetic reads: names, the five operators (an exponent of 1 or 2),
// signs where an operand begins, brackets, often with a sign before them.
class TextMaker {
 public:
  explicit TextMaker(uint32_t seed) : random_(seed) {}
  std::u16string MakeText(int depth) {
    names_ = 0;
    return Make(depth);
  }
  int Names() const { return names_; }

 private:
  std::u16string Make(int depth) {
    std::u16string text = Operand(depth);
    const int more = Below(4);
    for (int i = 0; i < more; ++i) {
      static constexpr char16_t kOperators[] = u"+-*/^+-*/";
      const char16_t op = kOperators[Below(9)];
      text += op;
      // Small exponents keep the values within reach of a comparison.
      text += op == u'^' ? std::u16string(1, static_cast<char16_t>(u'1' + Below(2))) : Operand(depth);
    }
    return text;
  }
  int Below(int n) { return random_.Next() % n; }
  std::u16string Operand(int depth) {
    auto sign = [this](int oneIn) -> std::u16string { return Below(oneIn) == 0 ? (Below(3) ? u"-" : u"+") : u""; };
    if (depth > 0 && Below(3) == 0) return sign(2) + u"(" + Make(depth - 1) + u")";
    return sign(4) + NameOf(names_++);
  }
  RandSequence random_;
  int names_ = 0;
};

bool AlikeInArithmetic(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a == b || (std::isnan(a) && std::isnan(b));
  return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(a) + std::fabs(b));
}

}  // namespace

// Values whose sums are exact (multiples of 1/64 from 0.5 to 2.5), so a sum that regroups is the
// same sum in either grouping.
void SetRandomValues(RandSequence& random, SchemeVariable* const* variables, double* values) {
  for (int i = 0; i < kMaxNames; ++i) variables[i]->value = values[i] = 0.5 + (random.Next() % 128) / 64.0;
}

TEST(ExpressionShape, TakenTextsReadAsArithmeticAndRefusedOnesSayHowToWriteThem) {
  TextMaker maker(20261214);
  RandSequence random(20261215);
  SchemeVariableTable table;
  SchemeVariable* variables[kMaxNames];
  for (int i = 0; i < kMaxNames; ++i) variables[i] = table.Append(NameOf(i).c_str(), 1.0);
  double values[kMaxNames], otherValues[kMaxNames];
  int taken = 0, regrouped = 0, signedBracketsTaken = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::u16string text = maker.MakeText(2);
    ASSERT_LE(maker.Names(), kMaxNames);
    const std::string shown = Utf8(text);
    // Two sets of values: where the evaluator's own reading gives arithmetic's value at both, the
    // two readings agree, and the text must be taken.
    SetRandomValues(random, variables, otherValues);
    const double otherWant = ArithmeticValue(text, otherValues).Read();
    const double otherOwn = EvaluateRealExpression(text.c_str(), &table);
    SetRandomValues(random, variables, values);
    const double want = ArithmeticValue(text, values).Read();
    if (!std::isfinite(want) || !std::isfinite(otherWant)) continue;
    const double own = EvaluateRealExpression(text.c_str(), &table);
    const bool agree = AlikeInArithmetic(own, want) && AlikeInArithmetic(otherOwn, otherWant);
    TransferFunction w;
    EvaluateCompleteExpression(w, text.c_str(), &table);
    // 0/0 along the evaluator's own grouping: refused as no value at all, before any grouping.
    if (g_expressionErrorText && std::u16string(g_expressionErrorText) == u"Выражение не может быть вычислено!")
      continue;
    if (!g_expressionErrorText) {
      ++taken;
      if (text.find(u"-(") != std::u16string::npos) ++signedBracketsTaken;
      EXPECT_TRUE(AlikeInArithmetic(w.GetConstantValue(), want)) << shown << ": " << w.GetConstantValue() << " for " << want;
      continue;
    }
    EXPECT_FALSE(agree) << shown << " is refused, though the evaluator reads it as arithmetic does";
    ASSERT_EQ(std::u16string(g_expressionErrorText), kGroupedOtherwiseMessage) << shown;
    ++regrouped;
    const std::u16string written = LastCompleteReadingHint().writeAs;
    EvaluateCompleteExpression(w, written.c_str(), &table);
    ASSERT_EQ(g_expressionErrorText, nullptr) << shown << " written as " << Utf8(written);
    EXPECT_TRUE(AlikeInArithmetic(w.GetConstantValue(), want)) << shown << " written as " << Utf8(written);
  }
  EXPECT_GT(taken, 1000);
  EXPECT_GT(regrouped, 1000);
  EXPECT_GT(signedBracketsTaken, 300);
  EXPECT_EQ(table.Count(), kMaxNames) << "no text brought in a variable";
}
