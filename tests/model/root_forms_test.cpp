// Root and zero-pole forms: cancellation of common roots and the frequency response, the latter
// against scipy.signal.freqs (tools/gen_algebra_reference.py).
#include "model/root_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fixtures.h"

namespace {

using Complex = std::complex<double>;
const double kPi = 3.141592653589793;

// SetCount comes before the roots are written, since it sets how many the form holds. A failed
// ASSERT returns from this helper only; the calling test goes on.
void SetRoots(RootForm& form, double gain, std::initializer_list<Complex> roots) {
  ASSERT_TRUE(form.SetCount(static_cast<int>(roots.size())));
  int i = 0;
  for (const Complex& r : roots) form.roots[i++] = r;
  form.gain = gain;
}

// The text holds the number of coefficients, one more than the degree, and then the coefficients
// from the constant term up: "3 6 5 1" gives degree 2 and s^2 + 5s + 6.
Polynomial ReadPolynomial(std::istream& in) {
  int n = 0;
  in >> n;
  Polynomial p;
  p.SetDegree(n - 1);
  for (int i = 0; i < n; ++i) in >> p.coefficients[i];
  return p;
}

}  // namespace

TEST(RootForm, CountsCopiesAndRemoval) {
  RootForm form;
  form.AssignPolynomial(Polynomial({6, 5, 1}));  // (s + 2)(s + 3)
  ASSERT_EQ(form.count, 2);
  EXPECT_EQ(form.gain, 1.0);
  RootForm copy(form);
  EXPECT_EQ(copy.count, 2);
  EXPECT_EQ(copy.roots[1], form.roots[1]);
  // An index past the end is ignored and leaves the form as it was.
  copy.RemoveRoot(5);
  EXPECT_EQ(copy.count, 2);
  const Complex second = copy.roots[1];
  // Removing a root moves the later ones down, so the former second root is now at index 0.
  copy.RemoveRoot(0);
  ASSERT_EQ(copy.count, 1);
  EXPECT_EQ(copy.roots[0], second);
  copy.RemoveRoot(0);
  EXPECT_EQ(copy.count, 0);
  // Taking out the last root leaves a null array, so callers must go by count before reading
  // roots.
  EXPECT_EQ(copy.roots, nullptr);
  // The form still holds two roots here; assigning a constant drops them and keeps the constant as
  // the gain.
  form.AssignPolynomial(Polynomial({-4}));
  EXPECT_EQ(form.count, 0);
  EXPECT_EQ(form.gain, -4.0);
  form.AssignPolynomial(Polynomial());
  EXPECT_EQ(form.gain, 0.0);
}

TEST(ZeroPoleForm, CancelCommonRoots) {
  ZeroPoleForm w;  // (s + 1) / ((s + 1)(s + 2)) from the unreduced polynomials
  w.numerator.AssignPolynomial(Polynomial({1, 1}));
  w.denominator.AssignPolynomial(Polynomial({2, 3, 1}));
  w.CancelCommonRoots();
  // The denominator s^2 + 3s + 2 has the roots -1 and -2; -1 cancels against the numerator's. The
  // survivor comes from the numeric root finder, hence the tolerance.
  EXPECT_EQ(w.numerator.count, 0);
  ASSERT_EQ(w.denominator.count, 1);
  EXPECT_NEAR(w.denominator.roots[0].real(), -2.0, 1e-14);

  ZeroPoleForm lag;  // 3 / (2s + 2)
  lag.AssignTransferFunction(TransferFunction(Polynomial({3}), Polynomial({2, 2})));
  ASSERT_EQ(lag.denominator.count, 1);
  EXPECT_NEAR(lag.denominator.roots[0].real(), -1.0, 1e-15);
  // The leading coefficients are divided into the numerator's gain, 3 / 2 = 1.5, and the
  // denominator is left with a gain of 1.
  EXPECT_EQ(lag.numerator.gain, 1.5);
  EXPECT_EQ(lag.denominator.gain, 1.0);

  ZeroPoleForm origin;  // absolute rule at the origin, relative elsewhere
  // 0 and 1e-12 cancel by their absolute distance. 1e-3 and 1.00002e-3 are just 2e-8 apart, but
  // that is 2e-5 of their size, too much for the relative rule, so both stay.
  SetRoots(origin.numerator, 1.0, {Complex(0, 0), Complex(1e-3, 0)});
  SetRoots(origin.denominator, 1.0, {Complex(1.00002e-3, 0), Complex(1e-12, 0)});
  origin.CancelCommonRoots();
  ASSERT_EQ(origin.numerator.count, 1);
  EXPECT_EQ(origin.numerator.roots[0], Complex(1e-3, 0));
  ASSERT_EQ(origin.denominator.count, 1);
  EXPECT_EQ(origin.denominator.roots[0], Complex(1.00002e-3, 0));
}

TEST(ZeroPoleForm, FrequencyResponseCases) {
  // A third argument of TransferFunction is the delay: 1.0 at frequency 3 gives the phase -3. A
  // negative gain shows in the amplitude's sign, not in the phase. In the last case the poles are
  // -0.5 ± 2j, whose angles at zero frequency, about 284° and 76°, add up to a full turn.
  struct Case {
    TransferFunction w;
    double frequency, amplitude, phase;
  } cases[] = {
      {TransferFunction(Polynomial({1}), Polynomial({1, 1})), 1.0, 1 / std::sqrt(2.0), -kPi / 4},
      {TransferFunction(Polynomial({1}), Polynomial({0, 1})), 2.0, 0.5, -kPi / 2},
      {TransferFunction(Polynomial({1}), Polynomial({1}), 1.0), 3.0, 1.0, -3.0},
      {TransferFunction(Polynomial({-1}), Polynomial({1, 1})), 0.0, -1.0, 0.0},
      // The phase is a sum of angles in [0, 2π): −2π at ω = 0 for a pair with Im p > 0.
      {TransferFunction(Polynomial({1}), Polynomial({4.25, 1, 1})), 0.0, 1 / 4.25, -2 * kPi},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    ZeroPoleForm form;
    form.AssignTransferFunction(cases[i].w);
    double out[2];
    // The result is the caller's own buffer, amplitude first and phase second.
    EXPECT_EQ(form.GetFrequencyResponse(out, cases[i].frequency), out);
    EXPECT_NEAR(out[0], cases[i].amplitude, 1e-12) << i;
    EXPECT_NEAR(out[1], cases[i].phase, 1e-12) << i;
  }
}

// scipy.signal.freqs with the delay multiplied in: amplitude relative 1e-9, phase modulo 2π (and π
// for a negative gain, which the system keeps in the amplitude's sign).
TEST(ZeroPoleForm, FrequencyResponseAgreesWithScipy) {
  std::ifstream file(Utf8(FixturePath("algebra/freqresp.txt")));
  ASSERT_TRUE(file.good());
  ZeroPoleForm form;
  int tf = -1, points = 0;
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    // A "tf" line sets the transfer function that the "w" lines after it are checked against, so
    // the order of lines in the file matters.
    if (key == "tf") {
      double delay;
      in >> delay;
      Polynomial num = ReadPolynomial(in);
      Polynomial den = ReadPolynomial(in);
      form = ZeroPoleForm();
      form.AssignTransferFunction(TransferFunction(num, den, delay));
      ++tf;
    } else if (key == "w") {
      double w, amplitude, phase;
      in >> w >> amplitude >> phase;
      double out[2];
      form.GetFrequencyResponse(out, w);
      EXPECT_LE(std::fabs(std::fabs(out[0]) - amplitude), 1e-9 * amplitude) << "tf " << tf << " w " << w;
      // A negative amplitude is half a turn: {-1, 0} becomes the phase π before the comparison.
      const double ours = out[1] + (out[0] < 0 ? kPi : 0.0);
      // The remainder lies within ±π, so phases a whole number of turns apart, such as -2π and 0,
      // count as equal.
      const double difference = std::remainder(ours - phase, 2 * kPi);
      EXPECT_LE(std::fabs(difference), 1e-9) << "tf " << tf << " w " << w << ": " << ours << " vs " << phase;
      ++points;
    }
  }
  // Without this count, a file whose lines were not recognised would pass with nothing compared.
  EXPECT_EQ(points, 8 * 36);
}
