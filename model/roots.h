// The root finder's working type and the measure of a root's quality.
#pragma once
#include <complex>
#include <vector>

#include "model/transfer_function.h"

// A polynomial with complex coefficients, s^0 first: the root finder deflates in it.
class ComplexPolynomial {
 public:
  ComplexPolynomial() = default;
  explicit ComplexPolynomial(const Polynomial& p);

  // Σ c_i z^i with z^i in polar form, |z|^i·(cos iθ + j sin iθ); 0 for an empty polynomial.
  std::complex<double> Evaluate(std::complex<double> z) const;

  int degree = -1;
  std::vector<std::complex<double>> coefficients;
};

// |p(z)| / Σ|a_i||z|^i: how far p must be perturbed, relatively, for z to be an exact root
// (0 when both are 0).
double RootBackwardError(const Polynomial& p, std::complex<double> z);
