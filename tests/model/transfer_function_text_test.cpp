// Text forms of transfer functions: the coefficient format, polynomials and factor forms.
#include "model/transfer_function_text.h"

#include <gtest/gtest.h>

#include <string>

#include "model/expression.h"
#include "support/fixtures.h"

namespace {

// Checks the exact text written for coefficients, polynomials and factor forms. Two helpers each
// run a writer into a fresh memory stream and read it back as a string, so no case sees another's
// output. Three tests are tables of values and expected texts; the last goes from an expression
// through factoring to text, so it also depends on the evaluator and on how the roots are found.
std::u16string PolynomialText(const Polynomial& p) {
  CMemoryStream stream;
  WritePolynomialText(&stream, p);
  return StreamText(stream);
}

std::u16string FactorsText(const FactorForm& f) {
  CMemoryStream stream;
  WriteFactorsText(&stream, f);
  return StreamText(stream);
}

// The meaning of a and b depends on the kind: first order {0, 0.5} is 0.5s + 1, second order
// {-0.2, 0.25} is 0.25s^2 - 0.2s + 1, complex {1, -2} is s + 1 - j*2.
FactorForm Factors(double gain, std::initializer_list<TypicalFactor> factors) {
  FactorForm f;
  f.gain = gain;
  for (const TypicalFactor& x : factors) f.AppendFactor(x.kind, x.a, x.b);
  return f;
}

}  // namespace

// Larger values keep fewer decimals: 1.23456789 keeps six, 123.4567 three and 777.77 one. Exactly
// 1e-5 and 1e5 already take the exponent form, while 0.0000123 stays fixed.
TEST(TransferFunctionText, FormatCoefficient) {
  struct Case {
    double x;
    const char16_t* want;
  } cases[] = {
      {0.25, u"0.25"},        {12.5, u"12.5"},         {123.4567, u"123.457"}, {777.77, u"777.8"},
      {0, u"0"},              {2e-6, u"2.000000e-06"}, {1e5, u"1.000000e+05"}, {-0.0000123, u"-0.0000123"},
      {3, u"3"},              {0.05, u"0.05"},         {4.9999999, u"5"},      {-99999.94, u"-99999.9"},
      {1e-5, u"1.000000e-05"}, {1.23456789, u"1.234568"}, {49.99996, u"50"},
  };
  for (const Case& c : cases) {
    char16_t buffer[kCoefficientBufferSize];
    EXPECT_EQ(std::u16string(FormatCoefficient(c.x, buffer)), c.want) << c.x;
  }
}

TEST(TransferFunctionText, Polynomials) {
  struct Case {
    Polynomial p;
    const char16_t* want;
  } cases[] = {
      {Polynomial({-0.5, 1, 0, -2}), u"-2* s^3 + s - 0.5"},
      {Polynomial({1, 1}), u"s + 1"},
      {Polynomial({3, -1}), u"-s + 3"},
      {Polynomial({1e-12, 5e-12}), u"0"},
      {Polynomial(), u"0"},
      {Polynomial({0, 0, 1}), u"s^2"},
      {Polynomial({2, 1e-12, 0.5}), u"0.5* s^2 + 2"},
      {Polynomial({-1}), u"-1"},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) EXPECT_EQ(PolynomialText(cases[i].p), cases[i].want) << i;
  // Coefficients run from the constant upwards and nearly zero ones are no terms, so only 2 s^2
  // counts here.
  EXPECT_EQ(Polynomial({1e-12, 5e-12, 2}).CountTerms(), 1);
}

TEST(TransferFunctionText, Factors) {
  struct Case {
    FactorForm f;
    const char16_t* want;
  } cases[] = {
      {Factors(1, {}), u"1"},
      {Factors(-2.5, {}), u"-2.5"},
      {Factors(-1, {{FACTOR_POWER_OF_S, 1, 0}}), u"-s"},
      {Factors(1, {{FACTOR_POWER_OF_S, 3, 0}, {FACTOR_FIRST_ORDER, 0, 0.5}}), u"s^3 * (0.5s + 1)"},
      {Factors(2, {{FACTOR_FIRST_ORDER, 0, 1}}), u"2 * (s + 1)"},
      {Factors(1, {{FACTOR_SECOND_ORDER, -0.2, 0.25}, {FACTOR_SECOND_ORDER, 1, 1}, {FACTOR_SECOND_ORDER, 0, 2}}),
       u"(0.25s^2 - 0.2s + 1) * (s^2 + s + 1) * (2s^2 + 1)"},
      {Factors(1, {{FACTOR_COMPLEX, 1, -2}, {FACTOR_COMPLEX, -0.5, 0}}), u"(s + 1 - j*2) * (s - 0.5)"},
      {Factors(3, {{FACTOR_POLAR, 2.2360679774997898, 1.1071487177940904}}), u"3 * (s + 2.236068exp(-j * 1.107149))"},
      {Factors(1, {{FACTOR_POLAR, 1, 0.5}}), u"(s + exp(-j * 0.5))"},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) EXPECT_EQ(FactorsText(cases[i].f), cases[i].want) << i;
}

// The denominator has a fourfold root at -10. Small numerical errors could split it into complex
// pairs, which would read as second-order factors.
TEST(TransferFunctionText, FourfoldLagReadsAsRealFactors) {
  SchemeVariableTable variables;
  TransferFunction w;
  EvaluateExpression(w, u"1/(0.1*s+1)^4", &variables);
  FactoredTransferFunction f;
  f.InitFromTransferFunction(w);
  EXPECT_EQ(FactorsText(f.numerator), u"1");
  EXPECT_EQ(FactorsText(f.denominator), u"(0.1s + 1) * (0.1s + 1) * (0.1s + 1) * (0.1s + 1)");
}
