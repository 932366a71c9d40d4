// Polynomial and transfer-function algebra: the arithmetic, the normal form and powers.
#include "model/transfer_function.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/limits.h"

namespace {

// 10^(−6(i+1)) as decimal literals: pow() differs in the last bit between the C libraries, and a
// borderline coefficient must count the same way in every build.
constexpr double kZeroThresholds[] = {
    1e-6,   1e-12,  1e-18,  1e-24,  1e-30,  1e-36,  1e-42,  1e-48,  1e-54,  1e-60,  1e-66,
    1e-72,  1e-78,  1e-84,  1e-90,  1e-96,  1e-102, 1e-108, 1e-114, 1e-120, 1e-126, 1e-132,
    1e-138, 1e-144, 1e-150, 1e-156, 1e-162, 1e-168, 1e-174, 1e-180, 1e-186, 1e-192, 1e-198,
    1e-204, 1e-210, 1e-216, 1e-222, 1e-228, 1e-234, 1e-240, 1e-246, 1e-252, 1e-258, 1e-264,
    1e-270, 1e-276, 1e-282, 1e-288, 1e-294, 1e-300, 1e-306, 1e-312, 1e-318,
};
// The table covers indices 0 to 52. Its last entries are already denormal doubles, so it cannot be
// usefully carried further.
constexpr int kZeroThresholdCount = sizeof(kZeroThresholds) / sizeof(kZeroThresholds[0]);

constexpr double kDelayTolerance = 1e-11;       // delays that agree in a sum
constexpr double kDivisorTolerance = 1e-8;      // exact division: leading coefficient and remainder
// Normalize rescales only when the constant term exceeds 1 by more than this, so a constant that
// is 1 apart from rounding is not divided again.
constexpr double kNormalConstantTolerance = 1e-6;
constexpr double kPowerIntegerTolerance = 1e-11;
constexpr double kE = 2.718281828459045;

// The limit shrinks a millionfold per power: 1e-7 does not count as a constant term (limit 1e-6)
// but does count as the coefficient of s (limit 1e-12). The index is not checked here, so it must
// lie in 0..degree.
bool Counts(const Polynomial& p, int i) { return std::fabs(p.coefficients[i]) > ZeroThreshold(i); }

void ScaleInPlace(Polynomial& p, double divisor) {
  for (int i = 0; i <= p.degree; ++i) p.coefficients[i] /= divisor;
}

void DivideBoth(TransferFunction& w, double divisor) {
  ScaleInPlace(w.numerator, divisor);
  ScaleInPlace(w.denominator, divisor);
}

// Cuts the polynomial at its highest coefficient above one power more than the zero test; keeps
// the degree when no coefficient passes.
void Trim(Polynomial& p) {
  // The limit is one index further on than in Counts, so Trim is more reluctant to drop a term:
  // 1e-15 at s^1 fails Counts (1e-12) but is kept here (1e-18).
  for (int i = p.degree; i >= 0; --i) {
    if (std::fabs(p.coefficients[i]) > ZeroThreshold(i + 1)) {
      p.SetDegree(i);
      return;
    }
  }
}

Polynomial Constant(double x) {
  Polynomial p;
  p.SetConstant(x);
  return p;
}

}  // namespace

// Outside the table the limit is 0, and because the callers compare with a strict >, a nonzero
// coefficient of a very high power still counts.
double ZeroThreshold(int i) { return i >= 0 && i < kZeroThresholdCount ? kZeroThresholds[i] : 0.0; }

// ---- Polynomial

Polynomial::Polynomial(std::initializer_list<double> lowestFirst) {
  // An empty list asks for degree -1, which the new object already has, so nothing is allocated or
  // copied.
  if (!SetDegree(static_cast<int>(lowestFirst.size()) - 1)) return;
  std::copy(lowestFirst.begin(), lowestFirst.end(), coefficients);
}

Polynomial::Polynomial(const Polynomial& other) { Assign(other); }

// The source is left empty, so its destructor frees a null pointer and the array has a single
// owner.
Polynomial::Polynomial(Polynomial&& other) noexcept : degree(other.degree), coefficients(other.coefficients) {
  other.degree = -1;
  other.coefficients = nullptr;
}

Polynomial& Polynomial::operator=(const Polynomial& other) {
  if (this != &other) Assign(other);
  return *this;
}

Polynomial& Polynomial::operator=(Polynomial&& other) noexcept {
  // Without this test a self-move would free the array and then lose the coefficients.
  if (this != &other) {
    std::free(coefficients);
    degree = other.degree;
    coefficients = other.coefficients;
    other.degree = -1;
    other.coefficients = nullptr;
  }
  return *this;
}

Polynomial::~Polynomial() { std::free(coefficients); }

bool Polynomial::SetDegree(int n) {
  if (n == degree) return true;
  if (n < 0) {
    std::free(coefficients);
    coefficients = nullptr;
    degree = -1;
    return true;
  }
  // The same call grows, shrinks and, from the empty state with its null pointer, makes the first
  // allocation.
  double* grown = static_cast<double*>(std::realloc(coefficients, (static_cast<size_t>(n) + 1) * sizeof(double)));
  // A failed realloc leaves the old block valid, so the members must stay untouched until this
  // test has passed.
  if (!grown) return false;
  // Going from degree 1 to 3 clears indices 2 and 3; when shrinking, the loop does not run.
  // MultiplyPolynomials relies on these zeros for its running sums.
  for (int i = degree + 1; i <= n; ++i) grown[i] = 0.0;
  coefficients = grown;
  degree = n;
  return true;
}

void Polynomial::Assign(const Polynomial& other) {
  if (this == &other) return;
  if (other.degree < 0) {
    SetDegree(-1);
    return;
  }
  // Out of memory leaves this polynomial as it was.
  double* copy = static_cast<double*>(std::malloc((static_cast<size_t>(other.degree) + 1) * sizeof(double)));
  if (!copy) return;
  std::memcpy(copy, other.coefficients, (static_cast<size_t>(other.degree) + 1) * sizeof(double));
  // The old array is released only once the copy is complete.
  std::free(coefficients);
  coefficients = copy;
  degree = other.degree;
}

void Polynomial::SetConstant(double x) {
  // Emptying first discards the old coefficients; if the allocation then fails, the polynomial
  // stays empty and Coefficient(0) reads 0.
  SetDegree(-1);
  if (SetDegree(0)) coefficients[0] = x;
}

void Polynomial::DivideByPowerOfS(int n) {
  if (n < 1 || degree < 0) return;
  if (degree < n) {
    SetConstant(0.0);
    return;
  }
  // The ranges may overlap, hence memmove. The shift must come before SetDegree, which cuts off
  // the top: [0, 0, 3, 4] with n = 2 becomes [3, 4] of degree 1.
  std::memmove(coefficients, coefficients + n, (static_cast<size_t>(degree - n) + 1) * sizeof(double));
  SetDegree(degree - n);
}

bool Polynomial::IsZero() const {
  for (int i = 0; i <= degree; ++i)
    if (Counts(*this, i)) return false;
  return true;
}

// An empty polynomial gives -1, so Normalize finds no common power to remove from it.
int Polynomial::LowestNonzero() const {
  for (int i = 0; i <= degree; ++i)
    if (Counts(*this, i)) return i;
  return degree;
}

// Unlike Counts, the limit here is the same for each power.
int Polynomial::CountTerms() const {
  int n = 0;
  for (int i = 0; i <= degree; ++i)
    if (std::fabs(coefficients[i]) >= 1e-11) ++n;
  return n;
}

// With dividend [2, 3, 1] and divisor [1, 1], the quotient terms are 1 and then 2, the remainder
// is 0, and the pair becomes [2, 1] and [1]. A constant divisor has no remainder to test, so [2,
// 4] over [2] becomes [1, 2] over [1].
void CancelExactDivisor(Polynomial& dividend, Polynomial& divisor) {
  const int dd = dividend.degree, dv = divisor.degree;
  if (dd < dv || dv < 0) return;
  const double lead = divisor.coefficients[dv];
  // Written as a negated >= so that a NaN leading coefficient is turned away too.
  if (!(std::fabs(lead) >= kDivisorTolerance)) return;
  Polynomial work(dividend), quotient;
  // Copying can run out of memory without an error and leave `work` empty, so its degree is
  // checked before it is indexed.
  if (work.degree != dd || !quotient.SetDegree(dd - dv)) return;
  for (int k = dd - dv; k >= 0; --k) {
    const double q = work.coefficients[k + dv] / lead;
    quotient.coefficients[k] = q;
    for (int j = 0; j <= dv; ++j) work.coefficients[k + j] -= q * divisor.coefficients[j];
  }
  // Only the lowest dv coefficients form the remainder; those above were eliminated by the loop.
  // Both arguments stay unchanged until this test has passed.
  for (int i = 0; i < dv; ++i)
    if (!(std::fabs(work.coefficients[i]) <= kDivisorTolerance)) return;
  dividend = std::move(quotient);
  divisor.SetConstant(1.0);
}

Polynomial AddPolynomials(const Polynomial& a, const Polynomial& b) {
  Polynomial r;
  // The degree is the larger of the two even if the leading terms cancel; Normalize trims such
  // leftovers later.
  if (!r.SetDegree(std::max(a.degree, b.degree))) return r;
  for (int i = 0; i <= r.degree; ++i) r.coefficients[i] = a.Coefficient(i) + b.Coefficient(i);
  return r;
}

Polynomial SubtractPolynomials(const Polynomial& a, const Polynomial& b) {
  Polynomial r;
  if (!r.SetDegree(std::max(a.degree, b.degree))) return r;
  for (int i = 0; i <= r.degree; ++i) r.coefficients[i] = a.Coefficient(i) - b.Coefficient(i);
  return r;
}

Polynomial MultiplyPolynomials(const Polynomial& a, const Polynomial& b) {
  // This also catches empty operands, whose degree of -1 would spoil the sum of degrees below.
  if (a.IsZero() || b.IsZero()) return Constant(0.0);
  Polynomial r;
  if (!r.SetDegree(a.degree + b.degree)) return r;
  for (int i = 0; i <= a.degree; ++i)
    for (int j = 0; j <= b.degree; ++j) r.coefficients[i + j] += a.coefficients[i] * b.coefficients[j];
  return r;
}

Polynomial ScalePolynomial(double x, const Polynomial& p) {
  // The zero test comes before scaling, so a large factor cannot lift negligible coefficients
  // above the limit.
  if (x == 0.0 || p.IsZero()) return Constant(0.0);
  Polynomial r(p);
  for (int i = 0; i <= r.degree; ++i) r.coefficients[i] *= x;
  return r;
}

// ---- TransferFunction

TransferFunction::TransferFunction(double k) : numerator(Constant(k)), denominator(Constant(1.0)) {}

TransferFunction::TransferFunction(const Polynomial& num, const Polynomial& den, double delaySeconds)
    : numerator(num), denominator(den), delay(delaySeconds) {}

void TransferFunction::SetConstant(double x) {
  numerator.SetConstant(x);
  denominator.SetConstant(1.0);
  delay = 0.0;
}

// Only the numerator changes sign, which keeps the denominator's leading coefficient positive if
// it was so before.
TransferFunction TransferFunction::Negate() const {
  TransferFunction r(*this);
  for (int i = 0; i <= r.numerator.degree; ++i) r.numerator.coefficients[i] = -r.numerator.coefficients[i];
  return r;
}

double TransferFunction::GetConstantValue() const { return numerator.Coefficient(0) / denominator.Coefficient(0); }

bool TransferFunction::IsConstant() const { return delay == 0.0 && numerator.degree <= 0 && denominator.degree <= 0; }

// The order matters: scaling comes before the threshold tests, and the constant term is set after
// exact cancellation, which can change it. For example, 0.5/(s + 1) becomes 1/(2s + 2) in step 6
// and returns to 0.5/(s + 1) in step 7, while 2/(s + 1) ends as 1/(0.5s + 0.5).
void TransferFunction::Normalize() {
  // 1. Bring the largest coefficient near 1, so the absolute zero tests keep their meaning.
  double largest = 0.0;
  for (const Polynomial* p : {&numerator, &denominator})
    for (int i = 0; i <= p->degree; ++i) largest = std::max(largest, std::fabs(p->coefficients[i]));
  if (largest > 1e-6 && (largest < 0.1 || largest > 10.0)) DivideBoth(*this, largest);

  // 2. A denominator of one term becomes 1 in that term.
  int counted = 0, single = -1;
  for (int i = 0; i <= denominator.degree; ++i)
    if (Counts(denominator, i)) {
      ++counted;
      single = i;
    }
  // The divisor is passed by value, so it keeps its value while its own coefficient is
  // overwritten. Here 3/(2s) becomes 1.5/s.
  if (counted == 1) DivideBoth(*this, denominator.coefficients[single]);

  // 3. Drop negligible top coefficients.
  Trim(numerator);
  Trim(denominator);

  // 4. A common power of s.
  const int common = std::min(numerator.LowestNonzero(), denominator.LowestNonzero());
  // A common factor s^n is removed from both: (s^2 + s)/s becomes s + 1 over 1.
  if (common > 0) {
    numerator.DivideByPowerOfS(common);
    denominator.DivideByPowerOfS(common);
  }

  // 5. Zero.
  if (numerator.IsZero()) {
    numerator.SetConstant(0.0);
    denominator.SetConstant(1.0);
    return;
  }

  // 6. An exact factor relation between the two.
  if (numerator.degree < denominator.degree)
    CancelExactDivisor(denominator, numerator);
  else
    CancelExactDivisor(numerator, denominator);

  // 7. A constant term above 1 in the denominator becomes 1.
  const double d0 = denominator.Coefficient(0);
  if (d0 - 1.0 > kNormalConstantTolerance) DivideBoth(*this, d0);

  // 8. A positive leading denominator coefficient.
  if (denominator.degree >= 0 && denominator.coefficients[denominator.degree] < 0.0) DivideBoth(*this, -1.0);
}

bool TransferFunction::Power(const TransferFunction& exponent) {
  // Reducing first lets the constant tests below recognise a value such as 2s/s.
  Normalize();
  const Polynomial& en = exponent.numerator;
  const Polynomial& ed = exponent.denominator;

  // e raised to k·s is a pure delay of −k seconds.
  if (ed.degree <= 0 && en.degree == 1 && en.coefficients[0] == 0.0 && numerator.degree <= 0 &&
      denominator.degree <= 0 && std::fabs(GetConstantValue() - kE) < 1e-11) {
    // An exponent of -0.5s adds 0.5 seconds to the delay already held.
    delay -= en.coefficients[1] / ed.Coefficient(0);
    numerator.SetConstant(1.0);
    denominator.SetConstant(1.0);
    return true;
  }

  if (!exponent.IsConstant()) return false;
  const double f = exponent.GetConstantValue();

  if (IsConstant()) {
    // The old value is read before the numerator is replaced, and the denominator is reset only
    // afterwards. A constant base accepts fractional exponents.
    numerator.SetConstant(std::pow(GetConstantValue(), f));
    denominator.SetConstant(1.0);
    return true;
  }

  const double n = std::round(f);
  // The exponent must be an integer from here on: 2.5 rounds to 3, differs by 0.5 and is refused.
  // The negated test also refuses NaN and infinity.
  if (!(std::fabs(f - n) <= kPowerIntegerTolerance)) return false;
  if (n == 0.0) {
    numerator.SetConstant(1.0);
    denominator.SetConstant(1.0);
    return true;
  }
  // Negative powers are not formed; huge ones would multiply for ever.
  const int highest = std::max(numerator.degree, denominator.degree);
  // n * highest bounds the degree of the result. The range test also comes before n is converted
  // to int.
  if (n < 0.0 || n > limits::kMaxPowerExponent || n * highest > limits::kMaxTransferFunctionDegree) return false;

  TransferFunction product(*this);
  // n - 1 products are formed with *this as the unchanged factor; each adds its delay, so a cube
  // has three times the delay.
  for (int i = 1; i < static_cast<int>(n); ++i) product = MultiplyTransferFunctions(product, *this);
  product.Normalize();
  *this = std::move(product);
  return true;
}

// ---- Transfer-function arithmetic

namespace {

TransferFunction SumOrDifference(const TransferFunction& a, const TransferFunction& b, bool subtract) {
  // Zero operands are handled before the delay check, so adding 0 never fails whatever its delay.
  if (a.numerator.IsZero()) return subtract ? b.Negate() : b;
  if (b.numerator.IsZero()) return a;
  if (std::fabs(a.delay - b.delay) > kDelayTolerance)
    throw TransferFunctionError{subtract ? u"Нельзя вычитать символические выражения с разными задержками!"
                                         : u"Нельзя складывать символические выражения с разными задержками!"};
  // Cross-multiplication: 1/(s + 1) + 1/(s + 2) gives (2s + 3)/(s^2 + 3s + 2).
  Polynomial left = MultiplyPolynomials(a.numerator, b.denominator);
  Polynomial right = MultiplyPolynomials(b.numerator, a.denominator);
  Polynomial num = subtract ? SubtractPolynomials(left, right) : AddPolynomials(left, right);
  // Terms that cancel give a plain 0 over 1, without the operands' delay.
  if (num.IsZero()) return TransferFunction(num, Constant(1.0), 0.0);
  TransferFunction r(num, MultiplyPolynomials(a.denominator, b.denominator), a.delay);
  r.Normalize();
  return r;
}

}  // namespace

TransferFunction AddTransferFunctions(const TransferFunction& a, const TransferFunction& b) {
  return SumOrDifference(a, b, false);
}

TransferFunction SubtractTransferFunctions(const TransferFunction& a, const TransferFunction& b) {
  return SumOrDifference(a, b, true);
}

TransferFunction MultiplyTransferFunctions(const TransferFunction& a, const TransferFunction& b) {
  Polynomial num = MultiplyPolynomials(a.numerator, b.numerator);
  // A zero product drops the delays, so it can be added to a value with any delay.
  if (num.IsZero()) return TransferFunction(0.0);
  TransferFunction r(num, MultiplyPolynomials(a.denominator, b.denominator), a.delay + b.delay);
  r.Normalize();
  return r;
}

TransferFunction DivideTransferFunctions(const TransferFunction& a, const TransferFunction& b) {
  Polynomial num = MultiplyPolynomials(a.numerator, b.denominator);
  if (num.IsZero()) return TransferFunction(0.0);
  // Dividing multiplies by the reciprocal, so the delays subtract and the result can be negative.
  TransferFunction r(num, MultiplyPolynomials(a.denominator, b.numerator), a.delay - b.delay);
  r.Normalize();
  return r;
}
