// Factor forms of polynomials and transfer functions, built from roots and simplified.
#include "model/factor_forms.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Rewrites the roots of a transfer function's two sides as products of typical factors, then
// reduces the fraction. InitFromTransferFunction fills both FactorForms through AssignRoots and
// ends with Simplify, whose steps rely on their order: cancel first, then make the denominator
// real, then convert what complex factors the numerator has left. Whenever a factor is normalized
// to a constant term of 1, the constant taken out goes into that side's gain, so the product keeps
// its value.
constexpr double kTolerance = 1e-11;     // origin, pairing and equal factors
constexpr double kRealRatio = 1e-5;      // |Im r / Re r| below this: a real root
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// ---- FactorForm

FactorForm::FactorForm(const FactorForm& other) { *this = other; }

FactorForm& FactorForm::operator=(const FactorForm& other) {
  // The old factors go first, which is why self-assignment has to return before this point: it
  // would empty its own source.
  if (this == &other) return *this;
  while (count > 0) RemoveFactor(count - 1);
  gain = other.gain;
  for (int i = 0; i < other.count; ++i) AppendFactor(other.factors[i].kind, other.factors[i].a, other.factors[i].b);
  return *this;
}

FactorForm::~FactorForm() { std::free(factors); }

bool FactorForm::AppendFactor(int kind, double a, double b) {
  // With a null array realloc acts as malloc, so the first factor needs no special case. On
  // failure the old block stays valid and owned, and count is unchanged.
  void* grown = std::realloc(factors, sizeof(TypicalFactor) * (static_cast<size_t>(count) + 1));
  if (!grown) return false;
  factors = static_cast<TypicalFactor*>(grown);
  factors[count++] = TypicalFactor{kind, a, b};
  return true;
}

void FactorForm::RemoveFactor(int index) {
  if (index < 0 || index >= count) return;
  std::memmove(factors + index, factors + index + 1, sizeof(TypicalFactor) * (count - index - 1));
  // Removing the last factor frees the array and nulls the pointer, so an empty form holds no
  // memory.
  if (--count == 0) {
    std::free(factors);
    factors = nullptr;
  }
}

void FactorForm::AssignRoots(const RootForm& roots) {
  while (count > 0) RemoveFactor(count - 1);
  gain = roots.gain;
  const int n = roots.count;
  std::vector<bool> taken(n, false);

  int atOrigin = 0;
  for (int i = 0; i < n; ++i) {
    const std::complex<double> r = roots.roots[i];
    if (std::fabs(r.real()) < kTolerance && std::fabs(r.imag()) < kTolerance) {
      taken[i] = true;
      ++atOrigin;
    }
  }
  if (atOrigin > 0) AppendFactor(FACTOR_POWER_OF_S, atOrigin, 0.0);

  // Real roots: s − r = −r·(−s/r + 1). For r = −2 the gain is multiplied by 2 and b is 0.5, as
  // 2·(0.5·s + 1) = s + 2. The modulus with the real part's sign stands in for r, absorbing a tiny
  // imaginary part.
  for (int i = 0; i < n; ++i) {
    const std::complex<double> r = roots.roots[i];
    if (taken[i] || !(std::fabs(r.real()) > kTolerance) || !(std::fabs(r.imag() / r.real()) < kRealRatio)) continue;
    taken[i] = true;
    const double real = std::copysign(std::abs(r), r.real());
    gain *= -real;
    AppendFactor(FACTOR_FIRST_ORDER, 0.0, -1.0 / real);
  }

  // Conjugate pairs: for −1 ± 2j, m is 5, so a = 0.4 and b = 0.2, and 5·(0.2·s² + 0.4·s + 1) = s²
  // + 2·s + 5. Marking both roots as taken keeps the partner from being used again.
  for (int j = 0; j < n; ++j) {
    const std::complex<double> r = roots.roots[j];
    if (taken[j] || !(std::fabs(r.imag()) >= kTolerance)) continue;
    for (int k = 0; k < n; ++k) {
      const std::complex<double> q = roots.roots[k];
      if (k == j || taken[k]) continue;
      if (!(std::fabs(r.real() - q.real()) < kTolerance && std::fabs(r.imag() + q.imag()) < kTolerance)) continue;
      taken[j] = taken[k] = true;
      const double m = r.real() * r.real() + r.imag() * r.imag();
      gain *= m;
      AppendFactor(FACTOR_SECOND_ORDER, -2.0 * r.real() / m, 1.0 / m);
      break;
    }
  }

  // What is left found no partner and stays a complex factor; its leading coefficient is 1, so the
  // gain does not change.
  for (int i = 0; i < n; ++i)
    if (!taken[i]) AppendFactor(FACTOR_COMPLEX, -roots.roots[i].real(), -roots.roots[i].imag());
}

// ---- FactoredTransferFunction

void FactoredTransferFunction::InitFromTransferFunction(const TransferFunction& w) {
  // Through the zero/pole form, so that roots that cancel only within the root tolerance are gone
  // before the factors are formed (the factor tolerance is absolute and much finer).
  ZeroPoleForm roots;
  roots.AssignTransferFunction(w);
  numerator.AssignRoots(roots.numerator);
  denominator.AssignRoots(roots.denominator);
  delay = roots.delay;
  Simplify();
}

double FactoredTransferFunction::Simplify() {
  // 1. Common factors.
  for (int i = numerator.count - 1; i >= 0; --i) {
    // Both loops run downwards because RemoveFactor shifts only the later factors, which have been
    // visited already.
    for (int j = denominator.count - 1; j >= 0; --j) {
      TypicalFactor& n = numerator.factors[i];
      TypicalFactor& d = denominator.factors[j];
      if (n.kind == d.kind && std::fabs(n.a - d.a) < kTolerance && std::fabs(n.b - d.b) < kTolerance) {
        denominator.RemoveFactor(j);
        numerator.RemoveFactor(i);
        break;
      }
      // Unequal powers of s cancel partly: s over s³ leaves s² below. The exponent is subtracted
      // before the removal, since the removal invalidates the reference it is read from.
      if (n.kind == FACTOR_POWER_OF_S && d.kind == FACTOR_POWER_OF_S) {
        if (n.a < d.a) {
          d.a -= n.a;
          numerator.RemoveFactor(i);
        } else {
          n.a -= d.a;
          denominator.RemoveFactor(j);
        }
        break;
      }
    }
  }

  // 2. A complex denominator factor (s − r) becomes (s − r)(s − r̄); the numerator takes (s − r̄).
  for (int j = 0; j < denominator.count; ++j) {
    TypicalFactor& d = denominator.factors[j];
    if (d.kind != FACTOR_COMPLEX) continue;
    const std::complex<double> r(-d.a, -d.b), conjugate = std::conj(r);
    const double m = std::norm(r);
    d = TypicalFactor{FACTOR_SECOND_ORDER, -2.0 * r.real() / m, 1.0 / m};
    denominator.gain *= m;
    bool merged = false;
    for (int i = 0; i < numerator.count && !merged; ++i) {
      TypicalFactor& n = numerator.factors[i];
      if (n.kind != FACTOR_COMPLEX) continue;
      const std::complex<double> q(-n.a, -n.b);
      // The test holds when q equals r, so (s − q)(s − r̄) is a real quadratic and needs no
      // separate conjugate factor.
      if (std::fabs(q.real() - conjugate.real()) < kTolerance && std::fabs(q.imag() + conjugate.imag()) < kTolerance) {
        const double mq = std::norm(q);
        n = TypicalFactor{FACTOR_SECOND_ORDER, -2.0 * q.real() / mq, 1.0 / mq};
        numerator.gain *= mq;
        merged = true;
      }
    }
    if (!merged) numerator.AppendFactor(FACTOR_COMPLEX, -conjugate.real(), -conjugate.imag());
  }

  // 3. Complex numerator factors in polar form.
  for (int i = 0; i < numerator.count; ++i) {
    TypicalFactor& n = numerator.factors[i];
    if (n.kind != FACTOR_COMPLEX) continue;
    // The angle is negated because the polar form is a·e^(−j·b): s + j has modulus 1 and atan2 of
    // π/2, giving −π/2, which is moved to 3π/2.
    double angle = -std::atan2(n.b, n.a);
    if (angle < 0.0) angle += kTwoPi;
    n = TypicalFactor{FACTOR_POLAR, std::sqrt(n.a * n.a + n.b * n.b), angle};
  }

  // 4. The whole gain in the numerator.
  numerator.gain /= denominator.gain;
  denominator.gain = 1.0;
  return numerator.gain;
}
