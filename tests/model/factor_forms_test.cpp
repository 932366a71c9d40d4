// Factor forms: typical factors from roots, the simplification of a factored W(s), and the
// expansion of the factors back into the original coefficients.
#include "model/factor_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/expression.h"
#include "support/fixtures.h"

namespace {

using Complex = std::complex<double>;

// Builds gain · Π(s − root), so Roots(2.0, {−4}) stands for 2(s + 4). SetCount has to run before
// the loop, because the loop writes straight into roots[i] and relies on the count matching the
// list.
RootForm Roots(double gain, std::initializer_list<Complex> roots) {
  RootForm form;
  form.SetCount(static_cast<int>(roots.size()));
  int i = 0;
  for (const Complex& r : roots) form.roots[i++] = r;
  form.gain = gain;
  return form;
}

// The ASSERT guards the read of factors[index], but it leaves only this helper: the calling test
// goes on after a bad index. The streamed index tells which factor failed.
void ExpectFactor(const FactorForm& f, int index, int kind, double a, double b) {
  ASSERT_LT(index, f.count);
  EXPECT_EQ(f.factors[index].kind, kind) << index;
  EXPECT_NEAR(f.factors[index].a, a, 1e-12) << index;
  EXPECT_NEAR(f.factors[index].b, b, 1e-12) << index;
}

// gain · Π factors at s.
Complex Expand(const FactorForm& f, Complex s) {
  // Starting from the gain means a form without factors evaluates to the gain alone.
  Complex v = f.gain;
  for (int i = 0; i < f.count; ++i) {
    const TypicalFactor& x = f.factors[i];
    switch (x.kind) {
      // Here a is the exponent and b is unused; 1/s has a denominator factor with a = 1.
      case FACTOR_POWER_OF_S: v *= std::pow(s, x.a); break;
      // First and second order factors equal 1 at s = 0, so any constant pulled out of them must
      // sit in the gain.
      case FACTOR_FIRST_ORDER: v *= x.b * s + 1.0; break;
      case FACTOR_SECOND_ORDER: v *= x.b * s * s + x.a * s + 1.0; break;
      case FACTOR_COMPLEX: v *= s + Complex(x.a, x.b); break;
      // The constant term has modulus a and angle −b, so the sign of b is opposite to the angle's.
      case FACTOR_POLAR: v *= s + std::polar(x.a, -x.b); break;
    }
  }
  return v;
}

}  // namespace

TEST(FactorForm, AssignRoots) {
  FactorForm f;
  // The pair ±j merges into one factor 1·s² + 0·s + 1, so three roots give two factors, with the
  // power of s first.
  f.AssignRoots(Roots(1.0, {Complex(0, 0), Complex(0, 1), Complex(0, -1)}));  // s^3 + s
  EXPECT_EQ(f.gain, 1.0);
  ASSERT_EQ(f.count, 2);
  ExpectFactor(f, 0, FACTOR_POWER_OF_S, 1, 0);
  ExpectFactor(f, 1, FACTOR_SECOND_ORDER, 0, 1);

  // s + 4 = 4(0.25s + 1), hence gain 2 · 4 = 8 and b = 0.25. Reusing f also shows that a new
  // assignment replaces the former factors.
  f.AssignRoots(Roots(2.0, {Complex(-4, 0)}));  // 2(s + 4)
  EXPECT_EQ(f.gain, 8.0);
  ASSERT_EQ(f.count, 1);
  ExpectFactor(f, 0, FACTOR_FIRST_ORDER, 0, 0.25);

  // A lone complex root and a NaN root become kind 3.
  f.AssignRoots(Roots(1.0, {Complex(-1, 2), Complex(NAN, NAN)}));
  ASSERT_EQ(f.count, 2);
  // The factor holds the negated root: s − (−1 + 2j) = s + (1 − 2j), so a = 1 and b = −2.
  ExpectFactor(f, 0, FACTOR_COMPLEX, 1, -2);
  // Only the kind is compared, since EXPECT_NEAR fails on NaN.
  EXPECT_EQ(f.factors[1].kind, FACTOR_COMPLEX);
  FactorForm copy(f);
  copy.RemoveFactor(0);
  // One factor is left by now, so index 3 is out of range and must change nothing. The counts
  // below also show that f does not shrink with its copy.
  copy.RemoveFactor(3);
  EXPECT_EQ(copy.count, 1);
  EXPECT_EQ(f.count, 2);
}

TEST(FactoredTransferFunction, Simplify) {
  FactoredTransferFunction w;
  // Coefficients run from the constant term upward: {0, 1} is s and {0, 0, 1} is s². The next two
  // lines then set both forms by roots, so Simplify works on exactly 1/s.
  w.InitFromTransferFunction(TransferFunction(Polynomial({0, 1}), Polynomial({0, 0, 1})));  // 1/s after Normalize
  w.numerator.AssignRoots(Roots(1.0, {}));
  w.denominator.AssignRoots(Roots(1.0, {Complex(0, 0)}));
  w.Simplify();
  EXPECT_EQ(w.numerator.count, 0);
  ASSERT_EQ(w.denominator.count, 1);
  ExpectFactor(w.denominator, 0, FACTOR_POWER_OF_S, 1, 0);

  TransferFunction normal(Polynomial({1, 1}), Polynomial({0, 1, 1}));  // (s + 1)/(s(s + 1))
  normal.Normalize();
  w.InitFromTransferFunction(normal);
  EXPECT_EQ(w.numerator.gain, 1.0);
  EXPECT_EQ(w.numerator.count, 0);
  ASSERT_EQ(w.denominator.count, 1);
  ExpectFactor(w.denominator, 0, FACTOR_POWER_OF_S, 1, 0);

  // Powers of s cancel by subtracting exponents: 3 − 1 = 2 stays in the numerator and the
  // denominator is left empty.
  FactoredTransferFunction cube;  // s^3 / s
  cube.numerator.AssignRoots(Roots(1.0, {0.0, 0.0, 0.0}));
  cube.denominator.AssignRoots(Roots(1.0, {0.0}));
  EXPECT_EQ(cube.Simplify(), 1.0);
  ASSERT_EQ(cube.numerator.count, 1);
  ExpectFactor(cube.numerator, 0, FACTOR_POWER_OF_S, 2, 0);
  EXPECT_EQ(cube.denominator.count, 0);

  // A complex denominator root without its conjugate: the denominator becomes real and the
  // numerator takes the compensating factor, in polar form; the value does not change.
  FactoredTransferFunction complex;
  complex.numerator.AssignRoots(Roots(3.0, {Complex(-2, 0)}));
  // Multiplying above and below by s + 1 + 2j makes the denominator 2(s² + 2s + 5) = 10(0.2s² +
  // 0.4s + 1). The 10 must move into the numerator's gain, as the denominator's gain is expected
  // to be 1.
  complex.denominator.AssignRoots(Roots(2.0, {Complex(-1, 2)}));
  const Complex s(0.3, 0.7);
  const Complex before = Expand(complex.numerator, s) / Expand(complex.denominator, s);
  complex.Simplify();
  EXPECT_EQ(complex.denominator.gain, 1.0);
  ASSERT_EQ(complex.denominator.count, 1);
  EXPECT_EQ(complex.denominator.factors[0].kind, FACTOR_SECOND_ORDER);
  ASSERT_EQ(complex.numerator.count, 2);
  EXPECT_EQ(complex.numerator.factors[1].kind, FACTOR_POLAR);
  // The compensating factor's constant is 1 + 2j, whose modulus is √(1 + 4) = √5.
  EXPECT_NEAR(complex.numerator.factors[1].a, std::sqrt(5.0), 1e-15);
  const Complex after = Expand(complex.numerator, s) / Expand(complex.denominator, s);
  EXPECT_LE(std::abs(after - before), 1e-14 * std::abs(before));
}

// Repeated real roots are real factors: 1/(0.1s+1)^4 is four (0.1s + 1) factors, and the factors
// expand back into the polynomials.
TEST(FactoredTransferFunction, RepeatedRootsAndExpansion) {
  SchemeVariableTable variables;
  // Counts cover numerator and denominator together: (s+1)/(s+2)^3 gives 1 + 3 = 4. A bare s is a
  // power factor and enters neither count.
  struct Case {
    const char16_t* text;
    int firstOrder, secondOrder;
  } cases[] = {
      {u"1/(0.1*s+1)^4", 4, 0},
      {u"(s+1)/(s+2)^3", 4, 0},
      {u"2*(s^2+s+1)^2/(s*(s+100)^2)", 2, 2},
      {u"(s-3)/((s^2+0.2*s+1)*(s+5))", 2, 1},
  };
  for (const Case& c : cases) {
    TransferFunction w;
    EvaluateExpression(w, c.text, &variables);
    ASSERT_EQ(g_expressionErrorText, nullptr);
    FactoredTransferFunction f;
    f.InitFromTransferFunction(w);
    int first = 0, second = 0, other = 0;
    for (const FactorForm* form : {&f.numerator, &f.denominator})
      for (int i = 0; i < form->count; ++i) {
        const int kind = form->factors[i].kind;
        first += kind == FACTOR_FIRST_ORDER;
        second += kind == FACTOR_SECOND_ORDER;
        other += kind == FACTOR_COMPLEX || kind == FACTOR_POLAR;
      }
    EXPECT_EQ(first, c.firstOrder) << Utf8(c.text);
    EXPECT_EQ(second, c.secondOrder) << Utf8(c.text);
    // Repeated roots that drifted off the real axis would show up here or as second order factors.
    EXPECT_EQ(other, 0) << Utf8(c.text);
    for (Complex s : {Complex(0.5, 0.25), Complex(-0.3, 2.0), Complex(3.0, -1.0)}) {
      Complex want = 0.0, num = 0.0, den = 0.0;
      // Horner's scheme from the highest degree down; coefficients[i] belongs to s^i.
      for (int i = w.numerator.degree; i >= 0; --i) num = num * s + w.numerator.coefficients[i];
      for (int i = w.denominator.degree; i >= 0; --i) den = den * s + w.denominator.coefficients[i];
      want = num / den;
      const Complex got = Expand(f.numerator, s) / Expand(f.denominator, s);
      EXPECT_LE(std::abs(got - want), 1e-9 * std::abs(want)) << Utf8(c.text) << " at " << s;
    }
  }
  TransferFunction lag;
  EvaluateExpression(lag, u"1/(0.1*s+1)^4", &variables);
  FactoredTransferFunction f;
  f.InitFromTransferFunction(lag);
  ASSERT_EQ(f.denominator.count, 4);
  // The 1e-12 tolerance is strict for a fourfold root: rounding near 1e-16 in the coefficients can
  // typically move such a root by about its fourth root, 1e-4.
  for (int i = 0; i < 4; ++i) ExpectFactor(f.denominator, i, FACTOR_FIRST_ORDER, 0, 0.1);
  EXPECT_NEAR(f.numerator.gain, 1.0, 1e-12);
}
