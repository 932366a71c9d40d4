// The root finder: backward error, multiple and complex roots, the iteration cap, and the
// committed reference set (tools/gen_algebra_reference.py).
#include "model/roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/limits.h"
#include "support/fixtures.h"

namespace {

using Complex = std::complex<double>;

// The caller of FindRoots provides the room, one element per degree; a degree of zero or less
// gives an empty vector. A failed search is recorded by EXPECT and the vector is still returned,
// as ASSERT cannot be used in a function that returns a value.
std::vector<Complex> Roots(const Polynomial& p, int* iterations = nullptr) {
  std::vector<Complex> roots(p.degree > 0 ? p.degree : 0);
  EXPECT_TRUE(p.FindRoots(roots.data(), iterations));
  return roots;
}

struct RootCase {
  std::string name;
  double tolerance = 0;
  Polynomial polynomial;
  std::vector<Complex> roots;
};

// A "polynomial" line opens a case with its name, tolerance and coefficients, and the "root" lines
// after it add to the latest case. An unreadable file gives an empty list, which the caller's
// check of the size catches.
std::vector<RootCase> ReadRootCases() {
  std::vector<RootCase> cases;
  std::ifstream file(Utf8(FixturePath("algebra/roots.txt")));
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "polynomial") {
      RootCase c;
      int n = 0;
      in >> c.name >> c.tolerance >> n;
      c.polynomial.SetDegree(n - 1);
      for (int i = 0; i < n; ++i) in >> c.polynomial.coefficients[i];
      cases.push_back(std::move(c));
    } else if (key == "root" && !cases.empty()) {
      double re, im;
      in >> re >> im;
      cases.back().roots.emplace_back(re, im);
    }
  }
  return cases;
}

}  // namespace

TEST(FindRoots, SmallCases) {
  // A constant has no roots, yet the search must still report success.
  EXPECT_TRUE(Roots(Polynomial({5})).empty());
  EXPECT_TRUE(Roots(Polynomial()).empty());
  std::vector<Complex> origin = Roots(Polynomial({0, 1}));
  ASSERT_EQ(origin.size(), 1u);
  EXPECT_EQ(origin[0], Complex(0, 0));
  std::vector<Complex> unit = Roots(Polynomial({1, 0, 1}));
  ASSERT_EQ(unit.size(), 2u);
  // Either root of the pair may come first, so the size of the imaginary part is compared; the two
  // must still be exact conjugates.
  EXPECT_NEAR(std::abs(unit[0].imag()), 1.0, 1e-15);
  EXPECT_EQ(unit[1], std::conj(unit[0]));
  EXPECT_NEAR(unit[0].real(), 0.0, 1e-15);
  // s^2·(s + 2): two exact roots at the origin first.
  std::vector<Complex> s2 = Roots(Polynomial({0, 0, 2, 1}));
  EXPECT_EQ(s2[0], Complex(0, 0));
  EXPECT_EQ(s2[1], Complex(0, 0));
  EXPECT_NEAR(s2[2].real(), -2.0, 1e-15);
  // A zero leading coefficient leaves a root at infinity, reported as NaN.
  std::vector<Complex> lead = Roots(Polynomial({1, 1, 0}));
  // The degree still counts the zero coefficient, so there are two results: the finite root first,
  // the NaN after it.
  EXPECT_NEAR(lead[0].real(), -1.0, 1e-15);
  EXPECT_TRUE(std::isnan(lead[1].real()));
}

TEST(FindRoots, HostilePolynomialsEndWithinTheIterationCap) {
  struct Case {
    const char* name;
    Polynomial p;
  } cases[] = {
      {"nan coefficient", Polynomial({1, NAN, 1})},
      {"infinite coefficient", Polynomial({1, INFINITY, 1})},
      {"huge range", Polynomial({1e-300, 1, 1e300})},
      {"tiny lead", Polynomial({1, 1, 1e-200})},
      {"flat start", Polynomial({1, 6, -3, 1})},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the check for zero or more shows the counter was written, even for a
    // NaN coefficient.
    int iterations = -1;
    // The roots themselves are dropped: what counts here is that the search ends and reports
    // success.
    Roots(c.p, &iterations);
    EXPECT_GE(iterations, 0) << c.name;
    EXPECT_LE(iterations, limits::kMaxRootIterations) << c.name;
  }
}

// numpy-checked polynomials built from known roots: every root found has a backward error of at
// most 1e-10, each expected root is found within the case's distance, real multiple roots come
// out exactly real, and no root takes more than the iteration cap.
TEST(FindRoots, ReferenceSet) {
  std::vector<RootCase> cases = ReadRootCases();
  ASSERT_EQ(cases.size(), 15u);
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A multiple root has to be listed as many times as its multiplicity.
    ASSERT_EQ(static_cast<size_t>(c.polynomial.degree), c.roots.size());
    int iterations = -1;
    std::vector<Complex> found = Roots(c.polynomial, &iterations);
    EXPECT_LE(iterations, limits::kMaxRootIterations);
    for (const Complex& r : found) EXPECT_LE(RootBackwardError(c.polynomial, r), 1e-10) << r;
    // Each root found can be matched once, so a double root needs two found roots near it, not one
    // counted twice.
    std::vector<bool> used(found.size(), false);
    for (const Complex& want : c.roots) {
      int nearest = -1;
      for (size_t i = 0; i < found.size(); ++i)
        if (!used[i] && (nearest < 0 || std::abs(found[i] - want) < std::abs(found[nearest] - want)))
          nearest = static_cast<int>(i);
      ASSERT_GE(nearest, 0);
      used[nearest] = true;
      // The tolerance is absolute for roots up to size 1 and relative above: with 1e-6, a root of
      // size 100 may be off by 1e-4.
      EXPECT_LE(std::abs(found[nearest] - want), c.tolerance * std::max(1.0, std::abs(want))) << found[nearest] << " vs " << want;
      if (want.imag() == 0.0) {
        EXPECT_EQ(found[nearest].imag(), 0.0) << found[nearest];
      }
      if (want.imag() != 0.0) {
        bool conjugate = false;
        // Searches all the roots found, not just the unmatched ones, since the partner may already
        // have been matched. The comparison is exact.
        for (const Complex& other : found) conjugate = conjugate || other == std::conj(found[nearest]);
        EXPECT_TRUE(conjugate) << "no exact conjugate of " << found[nearest];
      }
    }
  }
}

TEST(ComplexPolynomial, EvaluatesInPolarForm) {
  ComplexPolynomial p(Polynomial({1, -2, 3}));
  const Complex z(0.5, -1.5);
  // By hand: z^2 = -2 - 1.5j, so the value is 3j + (-6 - 4.5j) = -6 - 1.5j.
  const Complex want = 1.0 - 2.0 * z + 3.0 * z * z;
  EXPECT_LE(std::abs(p.Evaluate(z) - want), 1e-14);
  // Zero has no angle of its own in polar form; the result must still be exactly the constant
  // term.
  EXPECT_EQ(p.Evaluate(0.0), Complex(1, 0));
  // A default polynomial evaluates to zero instead of failing.
  EXPECT_EQ(ComplexPolynomial().Evaluate(Complex(2, 2)), Complex(0, 0));
}
