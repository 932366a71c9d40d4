// The grouping check of typed texts against an independent reading: random arithmetic texts are
// either taken with the value ordinary arithmetic gives them, or refused for their grouping with a
// way of writing them that is taken and gives that value.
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

// Ordinary arithmetic, written here apart from the program's readers: + and - and then * and /
// group to the left, ^ to the right, a sign binds tighter than * and looser than ^.
class ArithmeticValue {
 public:
  explicit ArithmeticValue(const std::u16string& text) : text_(text) {}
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
    double value = 0;
    while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9') value = value * 10 + (text_[at_++] - u'0');
    return value;
  }

  const std::u16string& text_;
  size_t at_ = 0;
};

// Random texts that ordinary arithmetic reads: digits, the five operators, signs where an operand
// begins, brackets.
class TextMaker {
 public:
  explicit TextMaker(uint32_t seed) : random_(seed) {}
  std::u16string Make(int depth) {
    std::u16string text = Operand(depth);
    const int more = Below(4);
    for (int i = 0; i < more; ++i) {
      static constexpr char16_t kOperators[] = u"+-*/^+-*/";
      const char16_t op = kOperators[Below(9)];
      text += op;
      // Small exponents keep the values within reach of a comparison.
      text += op == u'^' ? std::u16string(1, static_cast<char16_t>(u'0' + Below(3))) : Operand(depth);
    }
    return text;
  }

 private:
  int Below(int n) { return random_.Next() % n; }
  std::u16string Operand(int depth) {
    std::u16string sign = Below(4) == 0 ? (Below(2) ? u"-" : u"+") : u"";
    if (depth > 0 && Below(3) == 0) return sign + u"(" + Make(depth - 1) + u")";
    return sign + std::u16string(1, static_cast<char16_t>(u'1' + Below(9)));
  }
  RandSequence random_;
};

bool AlikeInArithmetic(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a == b || (std::isnan(a) && std::isnan(b));
  return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(a) + std::fabs(b));
}

}  // namespace

TEST(ExpressionShape, TakenTextsReadAsArithmeticAndRefusedOnesSayHowToWriteThem) {
  TextMaker maker(20261214);
  int taken = 0, regrouped = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::u16string text = maker.Make(2);
    const double want = ArithmeticValue(text).Read();
    if (!std::isfinite(want)) continue;
    TransferFunction w;
    EvaluateCompleteExpression(w, text.c_str(), nullptr);
    const std::string shown = Utf8(text);
    // 0/0 along the evaluator's own grouping: refused as no value at all, before any grouping.
    if (g_expressionErrorText && std::u16string(g_expressionErrorText) == u"Выражение не может быть вычислено!")
      continue;
    if (!g_expressionErrorText) {
      ++taken;
      EXPECT_TRUE(AlikeInArithmetic(w.GetConstantValue(), want)) << shown << ": " << w.GetConstantValue() << " for " << want;
      continue;
    }
    ASSERT_EQ(std::u16string(g_expressionErrorText), kGroupedOtherwiseMessage) << shown;
    ++regrouped;
    const std::u16string written = LastCompleteReadingHint().writeAs;
    EvaluateCompleteExpression(w, written.c_str(), nullptr);
    ASSERT_EQ(g_expressionErrorText, nullptr) << shown << " written as " << Utf8(written);
    EXPECT_TRUE(AlikeInArithmetic(w.GetConstantValue(), want)) << shown << " written as " << Utf8(written);
  }
  EXPECT_GT(taken, 1000);
  EXPECT_GT(regrouped, 1000);
}
