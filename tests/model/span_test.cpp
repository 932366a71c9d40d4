// Spans beyond a double: each formula gives the plain formula's bits on ordinary numbers, finite
// answers where only its steps leave a double, and the plain result beyond a double or for
// infinite inputs.
#include "model/span.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

uint64_t SpanBits(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Ordinary numbers of either sign from 1e-6 to 1e6, a tenth of them small whole numbers or 0.
class OrdinarySpanNumbers {
 public:
  double Next() {
    if (std::uniform_int_distribution<int>(0, 9)(engine_) == 0)
      return std::uniform_int_distribution<int>(-4, 4)(engine_);
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-6, 6)(engine_));
    return std::uniform_int_distribution<int>(0, 1)(engine_) ? magnitude : -magnitude;
  }

 private:
  std::mt19937_64 engine_{20260117};
};

constexpr double kSpanInf = std::numeric_limits<double>::infinity();

}  // namespace

// The plain formulas as the blocks and plots wrote them before: where these are finite the
// helpers must give the same bits, or every ordinary run and picture would shift.
TEST(Spans, OrdinaryNumbersGiveThePlainFormulasBits) {
  OrdinarySpanNumbers numbers;
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    const double a = numbers.Next(), b = numbers.Next(), c = numbers.Next(), d = numbers.Next(),
                 e = numbers.Next();
    const struct {
      const char* name;
      double helper, plain;
    } results[] = {
        {"PartOfSpan", spans::PartOfSpan(a, b, c, d), (b - a) * c / d},
        {"Along", spans::Along(a, b, c, d), (b - a) * c / d + a},
        {"Interpolated", spans::Interpolated(a, b, c, d, e), (e - c) * (a - b) / (d - b) + c},
        {"ScaledFraction", spans::ScaledFraction(a, b, c, d), (a - b) * d / (c - b)},
        {"Shifted", spans::Shifted(a, b, c), a + (c - b)},
        {"ProductOver", spans::ProductOver(a, b, c), a * b / c},
    };
    for (const auto& r : results) {
      if (!std::isfinite(r.plain)) continue;  // a zero divisor: not ordinary
      ASSERT_EQ(SpanBits(r.helper), SpanBits(r.plain)) << r.name << " of " << a << ", " << b << ", " << c << ", " << d
                                               << ", " << e;
      ++compared;
    }
  }
  EXPECT_GT(compared, 1100000);
}

TEST(Spans, StepsBeyondADoubleWithFiniteAnswers) {
  struct Case {
    const char* name;
    double actual, expected;
  };
  const Case cases[] = {
      {"a quarter of the way from -1e308 to 1e308", spans::Along(-1e308, 1e308, 1, 4), -5e307},
      {"three quarters of the way", spans::Along(-1e308, 1e308, 3, 4), 5e307},
      {"half way back", spans::Along(1e308, -1e308, 1, 2), 0},
      {"a ramp whose product leaves a double", spans::Along(0, 1e308, 2.5e11, 1e12), 2.5e307},
      {"half the span", spans::PartOfSpan(-1e308, 1e308, 1, 2), 1e308},
      {"a step of the span", spans::PartOfSpan(1e308, -1e308, 1e12, 1e13), -2e307},
      {"the line through the ends at 0", spans::Interpolated(0, -1e308, -1e308, 1e308, 1e308), 0},
      {"the line beyond its last point", spans::Interpolated(1.5e308, -1e308, -1e308, 1e308, 1e308), 1.5e308},
      {"a wide x onto a narrow y", spans::Interpolated(1e308, -1e308, 0, 1e308, 1), 1},
      {"the middle pixel", spans::ScaledFraction(0, -1e308, 1e308, 400), 200},
      {"the last pixel", spans::ScaledFraction(1e308, -1e308, 1e308, 400), 400},
      {"moved by the span", spans::Shifted(-1e308, -1e308, 1e308), 1e308},
      {"a product over", spans::ProductOver(1e308, 10, 100), 1e307},
      {"a sum through 2e308", spans::Evaluated([](auto n) { return n(1e308) + n(1e308) - n(1e308); }), 1e308},
      {"a product through 1e400", spans::Evaluated([](auto n) { return n(1e200) * 1e200 * 1e-200; }), 1e200},
      {"a length through 2.5e401",
       spans::Evaluated([](auto n) { return spans::SquareRoot(n(3e200) * 3e200 + n(4e200) * 4e200); }), 5e200},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(std::isfinite(c.actual)) << c.name;
    EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;
  }
}

TEST(Spans, AnswersBeyondADoubleAndInfiniteInputsKeepThePlainResult) {
  EXPECT_EQ(spans::Along(0, 1e308, 4, 1), kSpanInf);
  EXPECT_EQ(spans::Along(-1e308, 1e308, 3, 1), kSpanInf);
  EXPECT_EQ(spans::ScaledFraction(1e308, 0, 1e-10, 1), kSpanInf);
  EXPECT_EQ(spans::Shifted(1e308, -1e308, 1e308), kSpanInf);
  EXPECT_EQ(spans::ProductOver(1e308, 1e308, -1e10), -kSpanInf);
  EXPECT_EQ(spans::Along(0, kSpanInf, 1, 2), kSpanInf);
  EXPECT_TRUE(std::isnan(spans::Along(-kSpanInf, kSpanInf, 1, 2)));
  EXPECT_TRUE(std::isnan(spans::Interpolated(0, 0, 0, 0, 1)));  // 0/0 as before
  EXPECT_EQ(spans::SquareRoot(spans::Wide(0.0)).mantissa, 0.0);
}
