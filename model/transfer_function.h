// The symbolic algebra of the system: real polynomials in the Laplace variable s and transfer
// functions W(s) = N(s)/D(s)·e^(−delay·s), kept in one normal form.
#pragma once
#include <complex>
#include <initializer_list>

// The one failure the algebra throws: a pointer to the constant UTF-16 message text.
struct TransferFunctionError {
  const char16_t* message;
};

// Coefficient i counts as zero when |c_i| <= ZeroThreshold(i) = 10^(−6(i+1)) (0 from i = 53 on,
// where the power underflows).
double ZeroThreshold(int i);

// A real polynomial: degree −1 is the empty polynomial (no coefficients); coefficients[0] is the
// coefficient of s^0. The polynomial owns its array.
class Polynomial {
 public:
  Polynomial() = default;
  Polynomial(std::initializer_list<double> lowestFirst);
  Polynomial(const Polynomial& other);
  Polynomial(Polynomial&& other) noexcept;
  Polynomial& operator=(const Polynomial& other);
  Polynomial& operator=(Polynomial&& other) noexcept;
  ~Polynomial();

  // Resizes to n + 1 coefficients keeping the existing ones (new ones 0); n < 0 empties it.
  // False (nothing changed) when memory cannot be had.
  bool SetDegree(int n);
  void Assign(const Polynomial& other);
  void SetConstant(double x);
  // Drops the n lowest coefficients (divides by s^n); a shorter polynomial becomes [0].
  void DivideByPowerOfS(int n);

  // Coefficient i, 0 outside the array (so an empty polynomial counts as 0).
  double Coefficient(int i) const { return i >= 0 && i <= degree ? coefficients[i] : 0.0; }
  bool IsZero() const;
  // Index of the lowest coefficient above the zero test; the degree when none is.
  int LowestNonzero() const;
  // Number of coefficients of magnitude 1e-11 or more.
  int CountTerms() const;

  // All `degree` complex roots into the caller's room (roots.cpp). `iterations`, when given,
  // receives the most Newton iterations spent on one root. Always true.
  bool FindRoots(std::complex<double>* roots, int* iterations = nullptr) const;

  int degree = -1;
  double* coefficients = nullptr;
};

// Long division of dividend by divisor; when nothing remains, dividend := quotient and
// divisor := [1]; otherwise neither changes.
void CancelExactDivisor(Polynomial& dividend, Polynomial& divisor);
Polynomial AddPolynomials(const Polynomial& a, const Polynomial& b);
Polynomial SubtractPolynomials(const Polynomial& a, const Polynomial& b);
// [0] when either is zero.
Polynomial MultiplyPolynomials(const Polynomial& a, const Polynomial& b);
// [0] when x is exactly 0 or p is zero.
Polynomial ScalePolynomial(double x, const Polynomial& p);

// W(s) = numerator / denominator · e^(−delay·s). A zero numerator means the value 0.
class TransferFunction {
 public:
  explicit TransferFunction(double k = 0.0);
  TransferFunction(const Polynomial& num, const Polynomial& den, double delaySeconds = 0.0);
  TransferFunction(const TransferFunction&) = default;
  TransferFunction(TransferFunction&&) noexcept = default;
  TransferFunction& operator=(const TransferFunction&) = default;
  TransferFunction& operator=(TransferFunction&&) noexcept = default;

  void Assign(const TransferFunction& other) { *this = other; }
  void SetConstant(double x);
  TransferFunction Negate() const;
  // numerator[0] / denominator[0], empty polynomials counting as 0.
  double GetConstantValue() const;
  // Delay exactly 0 and numerator and denominator of degree 0 or less.
  bool IsConstant() const;
  // Brings the value into the normal form in place; the delay is not touched.
  void Normalize();
  // Raises this value to `exponent` in place; false when the power cannot be formed (this value
  // is then normalised but otherwise unchanged).
  bool Power(const TransferFunction& exponent);

  Polynomial numerator;
  Polynomial denominator;
  double delay = 0.0;
};

// Throw TransferFunctionError when both operands are nonzero and their delays differ.
TransferFunction AddTransferFunctions(const TransferFunction& a, const TransferFunction& b);
TransferFunction SubtractTransferFunctions(const TransferFunction& a, const TransferFunction& b);
TransferFunction MultiplyTransferFunctions(const TransferFunction& a, const TransferFunction& b);
// a over b; dividing by zero leaves the denominator [0] without a failure.
TransferFunction DivideTransferFunctions(const TransferFunction& a, const TransferFunction& b);
