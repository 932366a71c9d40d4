// Polynomial and transfer-function algebra: products, normal form, sums with delays and powers.
#include "model/transfer_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/limits.h"
#include "support/fixtures.h"

namespace {

// The array holds degree + 1 values with the constant term first. As vectors, a different degree
// shows up as a different size.
std::vector<double> Coefficients(const Polynomial& p) {
  return std::vector<double>(p.coefficients, p.coefficients + (p.degree + 1));
}

TransferFunction Tf(Polynomial num, Polynomial den, double delay = 0.0) { return TransferFunction(num, den, delay); }

// Lists run from the constant upward, so {0, 1} over {1} is 0 + 1·s.
TransferFunction S() { return Tf({0, 1}, {1}); }

// The degree must match too, so a leftover leading zero fails. That check comes first and returns,
// which keeps the loop from comparing coefficients beyond the degree; it leaves only this helper,
// and the calling test goes on.
void ExpectPolynomial(const Polynomial& p, std::vector<double> want, const char* what) {
  ASSERT_EQ(p.degree, static_cast<int>(want.size()) - 1) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(p.coefficients[i], want[i], 1e-12) << what << " [" << i << "]";
}

using Complex = std::complex<double>;

// The text gives the number of coefficients, then the coefficients from the constant upward. That
// number is one more than the degree: n = 3 sets degree 2 and reads indices 0 to 2.
Polynomial ReadPolynomial(std::istream& in) {
  int n = 0;
  in >> n;
  Polynomial p;
  p.SetDegree(n - 1);
  for (int i = 0; i < n; ++i) in >> p.coefficients[i];
  return p;
}

TransferFunction ReadTransferFunction(std::istream& in) {
  double delay = 0;
  in >> delay;
  // The stream holds delay, numerator, denominator in that order. Separate statements fix the
  // order of the reads, which the arguments of a single constructor call would not.
  Polynomial num = ReadPolynomial(in);
  Polynomial den = ReadPolynomial(in);
  return TransferFunction(num, den, delay);
}

// Horner's scheme from the top coefficient down: {2, 3, 1} at z = 1 gives 1, then 1 + 3 = 4, then
// 4 + 2 = 6.
Complex ValueAt(const Polynomial& p, Complex z) {
  Complex v = 0.0;
  for (int i = p.degree; i >= 0; --i) v = v * z + p.coefficients[i];
  return v;
}

// The delay enters as the factor exp(-delay·z). Two forms that differ only by a common factor in
// numerator and denominator give the same value, so results can be compared without a fixed normal
// form.
Complex ValueAt(const TransferFunction& w, Complex z) {
  return ValueAt(w.numerator, z) / ValueAt(w.denominator, z) * std::exp(-w.delay * z);
}

}  // namespace

TEST(Polynomial, ZeroTestAndProducts) {
  // A factor of 1e-7 is under the constant term's threshold of 1e-6, so the product collapses to
  // [0] with degree 0. With 2e-6 the product is kept, small as it is.
  EXPECT_EQ(Coefficients(MultiplyPolynomials({1e-7}, {1, 1})), std::vector<double>{0});
  EXPECT_EQ(Coefficients(MultiplyPolynomials({2e-6}, {1, 1})), (std::vector<double>{2e-6, 2e-6}));
  // The thresholds are decimal literals: the borderline value counts as zero in every build.
  EXPECT_TRUE(Polynomial({1e-6, 1e-12}).IsZero());
  // One coefficient above the threshold of its own power is enough to make the polynomial
  // non-zero.
  EXPECT_FALSE(Polynomial({0, 0, 1.0000001e-18}).IsZero());
  EXPECT_TRUE(Polynomial().IsZero());
  // The threshold shrinks by 1e-6 with each power: 1e-6, 1e-12, 1e-18 and so on. Index 52 gives
  // 1e-318, still a subnormal double, while 1e-324 for index 53 is too small and rounds to 0.
  EXPECT_EQ(ZeroThreshold(52), 1e-318);
  EXPECT_EQ(ZeroThreshold(53), 0.0);
  EXPECT_EQ(Coefficients(ScalePolynomial(0.0, {1, 2})), std::vector<double>{0});
  // Sums keep the degree even when the top coefficients cancel.
  EXPECT_EQ(SubtractPolynomials({1, 2}, {0, 2}).degree, 1);
  Polynomial p{1, 2, 3};
  // The division drops the lowest coefficients even when they are not zero: 1 and 2 go, and 3
  // becomes the constant. Dividing by a higher power than the degree leaves [0].
  p.DivideByPowerOfS(2);
  EXPECT_EQ(Coefficients(p), std::vector<double>{3});
  p.DivideByPowerOfS(4);
  EXPECT_EQ(Coefficients(p), std::vector<double>{0});
  // The middle term equals its threshold of 1e-12 and so counts as zero, leaving two terms.
  EXPECT_EQ(Polynomial({0.5, 1e-12, -2}).CountTerms(), 2);
}

TEST(Polynomial, CancelExactDivisor) {
  Polynomial dividend{2, 3, 1}, divisor{1, 1};  // (s+1)(s+2) / (s+1)
  // Both arguments are changed: the dividend becomes the quotient and the divisor becomes 1, so
  // the pair still stands for the same fraction.
  CancelExactDivisor(dividend, divisor);
  ExpectPolynomial(dividend, {2, 1}, "quotient");
  ExpectPolynomial(divisor, {1}, "divisor");
  // The remainder is the dividend's value at s = -1, which is 2, so neither argument may change.
  Polynomial rest{1, 0, 1}, by{1, 1};  // s^2 + 1 leaves a remainder
  CancelExactDivisor(rest, by);
  ExpectPolynomial(rest, {1, 0, 1}, "unchanged dividend");
  ExpectPolynomial(by, {1, 1}, "unchanged divisor");
}

TEST(TransferFunction, NormalForm) {
  // Common factors and powers of s cancel, then both lists are divided by the largest remaining
  // coefficient. In the first row 2(s+2) over (s+1)(s+2) becomes 2/(1+s), and dividing by 2 gives
  // 1/(0.5+0.5s). A negligible numerator becomes 0/1, as in the last row.
  struct Case {
    Polynomial num, den, wantNum, wantDen;
  } cases[] = {
      {{4, 2}, {2, 3, 1}, {1}, {0.5, 0.5}},
      {{20}, {10, 1}, {1}, {0.5, 0.05}},
      {{1, 1}, {1, 1}, {1}, {1}},
      {{0, 1}, {0, 0, 1}, {1}, {0, 1}},
      {{-1}, {-1, -1}, {1}, {1, 1}},
      {{1}, {2, 1}, {0.5}, {1, 0.5}},
      {{1e-9, 0}, {1, 1}, {0}, {1}},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    TransferFunction w = Tf(cases[i].num, cases[i].den, 0.25);
    w.Normalize();
    SCOPED_TRACE(i);
    ExpectPolynomial(w.numerator, Coefficients(cases[i].wantNum), "numerator");
    ExpectPolynomial(w.denominator, Coefficients(cases[i].wantDen), "denominator");
    // The delay must pass through unchanged in the first six rows. The last row has a zero
    // numerator, and its delay is not checked.
    if (i < 6) {
      EXPECT_EQ(w.delay, 0.25);
    }
  }
}

TEST(TransferFunction, CoefficientsSpanningMoreThanSixDecadesLoseTheirLowTerms) {
  // K = 1e7 over (s+1)(s+2): after scaling by the largest coefficient the denominator's terms count
  // as zero, the common power of s divides them away and the static gain changes. Pinned as the
  // normal form behaves, for whoever relies on it.
  TransferFunction w = DivideTransferFunctions(TransferFunction(1e7), Tf({2, 3, 1}, {1}));
  ExpectPolynomial(w.denominator, {2e-7, 3e-7, 1e-7}, "scaled denominator");
  // The product's numerator is {5e-7, 1} over {2e-7, 3e-7, 1e-7}. Both constants are below 1e-6
  // and count as zero, so one s is divided out and 1/3e-7 remains as the static gain, where the
  // full coefficients would give 5e-7/2e-7 = 2.5.
  TransferFunction v = MultiplyTransferFunctions(w, Tf({5e-7, 1}, {1}));
  EXPECT_NEAR(v.GetConstantValue(), 1.0 / 3e-7, 1.0);
}

TEST(TransferFunction, SumsAndDelays) {
  TransferFunction lag = Tf({1}, {1, 1});
  TransferFunction delayed = Tf({1}, {1, 1}, 1.0);
  // A try block is used because the message is compared as well, and EXPECT_THROW checks only the
  // type. ADD_FAILURE is reached only when nothing was thrown.
  try {
    AddTransferFunctions(lag, delayed);
    ADD_FAILURE() << "no throw";
  } catch (const TransferFunctionError& e) {
    EXPECT_EQ(std::u16string(e.message), u"Нельзя складывать символические выражения с разными задержками!");
  }
  try {
    SubtractTransferFunctions(lag, delayed);
    ADD_FAILURE() << "no throw";
  } catch (const TransferFunctionError& e) {
    EXPECT_EQ(std::u16string(e.message), u"Нельзя вычитать символические выражения с разными задержками!");
  }
  // A zero operand skips the delay check; zero minus b is −b with b's delay.
  TransferFunction pureDelay = Tf({1}, {1}, 1.0);
  EXPECT_EQ(AddTransferFunctions(TransferFunction(0.0), pureDelay).delay, 1.0);
  TransferFunction negated = SubtractTransferFunctions(TransferFunction(0.0), pureDelay);
  EXPECT_EQ(negated.numerator.coefficients[0], -1.0);
  EXPECT_EQ(negated.delay, 1.0);
  // x − x is [0]/[1] with delay 0.
  TransferFunction none = SubtractTransferFunctions(delayed, delayed);
  EXPECT_TRUE(none.numerator.IsZero());
  EXPECT_EQ(none.delay, 0.0);
  // A product with zero loses the other factor's delay.
  TransferFunction zero = MultiplyTransferFunctions(TransferFunction(0.0), delayed);
  EXPECT_EQ(zero.delay, 0.0);
  EXPECT_EQ(Coefficients(zero.denominator), std::vector<double>{1});
  // Division by zero leaves a zero denominator and no failure.
  TransferFunction inf = DivideTransferFunctions(TransferFunction(1.0), TransferFunction(0.0));
  EXPECT_TRUE(std::isinf(inf.GetConstantValue()));
  // Division subtracts the delays, here 1.0 - 1.0.
  EXPECT_EQ(DivideTransferFunctions(delayed, pureDelay).delay, 0.0);
}

TEST(TransferFunction, Power) {
  TransferFunction cube = S();
  // Power changes the object in place, takes its exponent as a transfer function and reports
  // refusal through its return value, so each accepted case is asserted before the result is read.
  ASSERT_TRUE(cube.Power(TransferFunction(3.0)));
  ExpectPolynomial(cube.numerator, {0, 0, 0, 1}, "s^3");
  TransferFunction square = Tf({1, 1}, {1});
  ASSERT_TRUE(square.Power(TransferFunction(2.0)));
  ExpectPolynomial(square.numerator, {1, 2, 1}, "(s+1)^2");
  // A base containing s takes neither a negative nor a fractional exponent, and a refused call
  // leaves it as it was. A constant base does accept 0.5.
  TransferFunction inverse = S(), root = S();
  EXPECT_FALSE(inverse.Power(TransferFunction(-1.0)));
  EXPECT_FALSE(root.Power(TransferFunction(0.5)));
  ExpectPolynomial(root.numerator, {0, 1}, "unchanged");
  TransferFunction two(2.0);
  ASSERT_TRUE(two.Power(TransferFunction(0.5)));
  EXPECT_NEAR(two.GetConstantValue(), 1.4142135623730951, 1e-15);
  TransferFunction negative(-2.0);
  // The square root of a negative constant is not refused: the call succeeds and the value is NaN.
  ASSERT_TRUE(negative.Power(TransferFunction(0.5)));
  EXPECT_TRUE(std::isnan(negative.GetConstantValue()));
  TransferFunction e(2.718281828459045);
  // The base is the double nearest to e, and an exponent of -0.5·s turns it into a pure delay:
  // e^(-0.5s) has delay 0.5 and gain 1.
  ASSERT_TRUE(e.Power(Tf({0, -0.5}, {1})));
  EXPECT_EQ(e.delay, 0.5);
  EXPECT_EQ(e.GetConstantValue(), 1.0);
  TransferFunction w = Tf({1}, {1, 1}, 2.0);
  // An exponent of 0 gives the value 1 but keeps the delay of 2, although a delay is multiplied by
  // n for the power 3 below.
  ASSERT_TRUE(w.Power(TransferFunction(0.0)));
  EXPECT_EQ(w.GetConstantValue(), 1.0);
  EXPECT_EQ(w.delay, 2.0);
  // A delayed value raised to n multiplies its delay.
  TransferFunction d = Tf({1}, {1}, 0.5);
  ASSERT_TRUE(d.Power(TransferFunction(3.0)));
  EXPECT_EQ(d.delay, 1.5);
}

TEST(TransferFunction, PowerRefusesHugeExponents) {
  TransferFunction s = S();
  EXPECT_FALSE(s.Power(TransferFunction(1e9)));
  // The limit is inclusive: one above it is refused here, and the limit itself is accepted at the
  // end of the test.
  EXPECT_FALSE(s.Power(TransferFunction(limits::kMaxPowerExponent + 1.0)));
  TransferFunction lag = Tf({1, 1}, {1});
  EXPECT_FALSE(lag.Power(TransferFunction(100000)));
  TransferFunction quadratic = Tf({1, 1, 1}, {1});
  // The base has degree 2, so the result would have twice the exponent as its degree. Half the
  // degree limit plus one is thus the first exponent that goes over it, whether the limit is odd
  // or even.
  EXPECT_FALSE(quadratic.Power(TransferFunction(limits::kMaxTransferFunctionDegree / 2 + 1.0)));
  TransferFunction delayed = Tf({1}, {1}, 1.0);
  // This base has no s in it, so its degree would stay 0 at any power; the size of the exponent
  // alone has to cause the refusal.
  EXPECT_FALSE(delayed.Power(TransferFunction(1e9)));
  TransferFunction ok = S();
  EXPECT_TRUE(ok.Power(TransferFunction(limits::kMaxPowerExponent)));
  EXPECT_EQ(ok.numerator.degree, limits::kMaxPowerExponent);
}

// numpy's polynomial arithmetic (tools/gen_algebra_reference.py) against the algebra: seeded random
// transfer functions, their sums, differences, products, quotients and powers evaluated at complex
// points, relative 1e-9. Sums of values with different delays must throw.
TEST(TransferFunction, AgreesWithNumpyAtComplexPoints) {
  std::ifstream file(Utf8(FixturePath("algebra/algebra.txt")));
  ASSERT_TRUE(file.good());
  // Both operands persist from line to line: a point line uses the a and b read last, so the
  // fixture must give them before the points of their case.
  TransferFunction a, b;
  int caseIndex = -1, points = 0;
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "case") {
      in >> caseIndex;
    } else if (key == "a") {
      a = ReadTransferFunction(in);
    } else if (key == "b") {
      b = ReadTransferFunction(in);
    } else if (key == "point") {
      double re, im;
      in >> re >> im;
      const Complex z(re, im);
      // Power works in place, so the powers are taken on copies and a and b stay intact for the
      // other operations and later points.
      TransferFunction square(a), cube(a);
      ASSERT_TRUE(square.Power(TransferFunction(2.0)));
      ASSERT_TRUE(cube.Power(TransferFunction(3.0)));
      // The order of the names must match both the value pairs on the line and the op numbers
      // tested below.
      const char* names[] = {"add", "sub", "mul", "div", "pow2", "pow3"};
      for (int op = 0; op < 6; ++op) {
        // The values are read as text because the word "throw" may stand in place of a number. Two
        // tokens are taken in either case, so a throwing entry must fill both places to keep the
        // later pairs aligned.
        std::string wantRe, wantIm;
        in >> wantRe >> wantIm;
        SCOPED_TRACE(testing::Message() << "case " << caseIndex << " " << names[op] << " at " << re << "," << im);
        if (wantRe == "throw") {
          // Every op other than 0 lands on subtraction here, so the fixture may mark only the
          // first two operations as throwing.
          EXPECT_THROW(op == 0 ? AddTransferFunctions(a, b) : SubtractTransferFunctions(a, b), TransferFunctionError);
          continue;
        }
        TransferFunction got = op == 0   ? AddTransferFunctions(a, b)
                               : op == 1 ? SubtractTransferFunctions(a, b)
                               : op == 2 ? MultiplyTransferFunctions(a, b)
                               : op == 3 ? DivideTransferFunctions(a, b)
                               : op == 4 ? square
                                         : cube;
        const Complex want(std::stod(wantRe), std::stod(wantIm));
        const Complex value = ValueAt(got, z);
        // The tolerance scales with the expected value: 1e-7 is allowed at a size of 100, and an
        // expected 0 must be met exactly. A NaN result fails, since the comparison is then false.
        EXPECT_LE(std::abs(value - want), 1e-9 * std::abs(want)) << value << " vs " << want;
      }
      ++points;
    }
  }
  // The exact count of point lines makes a shortened fixture fail instead of passing with fewer
  // checks.
  EXPECT_EQ(points, 240);
}
