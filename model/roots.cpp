// Polynomial::FindRoots: Newton's method with deflation, then polishing against the undeflated
// polynomial, merging of multiple roots and exact conjugate pairs.
#include "model/roots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/limits.h"
#include "model/trig.h"

namespace {

using Complex = std::complex<double>;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Relative distance within which two roots are taken as one conjugate pair and made exact.
constexpr double kConjugateTolerance = 1e-7;

bool Finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// Horner's scheme for the value, the derivative and Σ|c_i||z|^i, the scale of the rounding error.
template <typename Coefficient>
void Horner(const Coefficient* c, int degree, Complex z, Complex& value, Complex& derivative, double& scale) {
  value = derivative = 0.0;
  scale = 0.0;
  const double r = std::abs(z);
  for (int i = degree; i >= 0; --i) {
    derivative = derivative * z + value;
    value = value * z + c[i];
    scale = scale * r + std::abs(c[i]);
  }
}

double BackwardError(const double* c, int degree, Complex z) {
  Complex value, derivative;
  double scale;
  Horner(c, degree, z, value, derivative, scale);
  const double v = std::abs(value);
  if (v == 0.0) return 0.0;
  return scale > 0.0 ? v / scale : std::numeric_limits<double>::infinity();
}

// One root of the deflated polynomial by Newton's method from 1 + 1j: stops at rounding level, on
// stagnation, on NaN or at the iteration limit, and returns the best iterate seen.
Complex NewtonRoot(const Complex* c, int degree, int& iterations) {
  Complex z(1.0, 1.0), best = z;
  double bestError = std::numeric_limits<double>::infinity();
  int restarts = 0;
  for (iterations = 0; iterations < limits::kMaxRootIterations; ++iterations) {
    Complex value, derivative;
    double scale;
    Horner(c, degree, z, value, derivative, scale);
    if (!Finite(value) || !Finite(derivative)) break;
    const double error = scale > 0.0 ? std::abs(value) / scale : 0.0;
    if (error < bestError) {
      bestError = error;
      best = z;
    }
    if (std::abs(value) <= 4.0 * kEpsilon * scale) break;
    if (derivative == 0.0) {
      // A flat point: start again elsewhere on a larger circle.
      if (++restarts > limits::kMaxRootRestarts) break;
      const double radius = 1.0 + restarts, angle = 0.785 + 2.1 * restarts;
      z = Complex(radius * trig::Cos(angle), radius * trig::Sin(angle));
      continue;
    }
    const Complex step = value / derivative;
    const Complex next = z - step;
    if (!Finite(next)) break;
    z = next;
    if (std::abs(step) <= 4.0 * kEpsilon * std::abs(z)) {
      Horner(c, degree, z, value, derivative, scale);
      if (Finite(value) && scale > 0.0 && std::abs(value) / scale < bestError) best = z;
      break;
    }
  }
  return bestError == std::numeric_limits<double>::infinity() ? Complex(NAN, NAN) : best;
}

// Newton steps on the undeflated polynomial; a step is kept only while it lowers the backward
// error and stays near the root, so a root never jumps to a neighbour's.
Complex Polish(const double* c, int degree, Complex z) {
  if (!Finite(z)) return z;
  double error = BackwardError(c, degree, z);
  for (int i = 0; i < limits::kMaxRootPolishIterations && error > 0.0; ++i) {
    Complex value, derivative;
    double scale;
    Horner(c, degree, z, value, derivative, scale);
    if (derivative == 0.0 || !Finite(derivative)) break;
    const Complex next = z - value / derivative;
    if (!Finite(next) || std::abs(next - z) > limits::kRootClusterRadius * std::max(1.0, std::abs(z))) break;
    const double nextError = BackwardError(c, degree, next);
    if (!(nextError < error)) break;
    z = next;
    error = nextError;
  }
  return z;
}

// A multiple root of order m is a simple root of the (m − 1)-th derivative, where Newton's method
// converges fast and to full precision; the mean of a cluster is refined there.
Complex RefineMultipleRoot(const double* c, int degree, int multiplicity, Complex z) {
  std::vector<double> derivative(c, c + degree + 1);
  int d = degree;
  for (int k = 1; k < multiplicity && d > 0; ++k, --d)
    for (int j = 0; j < d; ++j) derivative[j] = derivative[j + 1] * (j + 1);
  const double radius = limits::kRootClusterRadius * std::max(1.0, std::abs(z));
  Complex best = z;
  double bestValue = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= limits::kMaxRootPolishIterations; ++i) {
    Complex value, slope;
    double scale;
    Horner(derivative.data(), d, z, value, slope, scale);
    if (!Finite(value) || std::abs(z - best) > radius) break;
    if (std::abs(value) < bestValue) {
      bestValue = std::abs(value);
      best = z;
    }
    if (slope == 0.0 || bestValue == 0.0) break;
    z -= value / slope;
  }
  return best;
}

// Roots closer than the cluster radius are replaced by their mean when the mean is a root to
// working precision: a multiple root spreads by ε^(1/m), its mean does not.
void MergeMultipleRoots(const double* c, int degree, Complex* roots, int count) {
  std::vector<bool> done(count, false);
  std::vector<int> members;
  for (int i = 0; i < count; ++i) {
    if (done[i] || !Finite(roots[i])) continue;
    members.assign(1, i);
    Complex sum = roots[i];
    const double radius = limits::kRootClusterRadius * std::max(1.0, std::abs(roots[i]));
    for (int j = i + 1; j < count; ++j)
      if (!done[j] && Finite(roots[j]) && std::abs(roots[j] - roots[i]) <= radius) {
        members.push_back(j);
        sum += roots[j];
      }
    if (members.size() < 2) continue;
    Complex mean = sum / static_cast<double>(members.size());
    if (!(BackwardError(c, degree, mean) <= limits::kRootClusterBackwardError)) continue;
    const Complex refined = RefineMultipleRoot(c, degree, static_cast<int>(members.size()), mean);
    if (BackwardError(c, degree, refined) <= limits::kRootClusterBackwardError) mean = refined;
    for (int m : members) {
      roots[m] = mean;
      done[m] = true;
    }
  }
}

// A root whose real part is as good a root as itself becomes real.
void MakeRealWhereExact(const double* c, int degree, Complex* roots, int count) {
  for (int i = 0; i < count; ++i) {
    if (!Finite(roots[i]) || roots[i].imag() == 0.0) continue;
    const Complex real(roots[i].real(), 0.0);
    const double error = BackwardError(c, degree, roots[i]);
    if (BackwardError(c, degree, real) <= std::max(2.0 * error, limits::kRootClusterBackwardError)) roots[i] = real;
  }
}

// Nearly conjugate pairs become exact conjugates (a real polynomial has them exactly).
void MakeConjugatesExact(const double* c, int degree, Complex* roots, int count) {
  std::vector<bool> paired(count, false);
  for (int i = 0; i < count; ++i) {
    if (paired[i] || !Finite(roots[i]) || roots[i].imag() <= 0.0) continue;
    const double tolerance = kConjugateTolerance * std::max(1.0, std::abs(roots[i]));
    for (int j = 0; j < count; ++j) {
      if (j == i || paired[j] || !Finite(roots[j]) || roots[j].imag() >= 0.0) continue;
      if (std::abs(roots[j] - std::conj(roots[i])) > tolerance) continue;
      const Complex mean((roots[i].real() + roots[j].real()) / 2, (roots[i].imag() - roots[j].imag()) / 2);
      const double limit = std::max({BackwardError(c, degree, roots[i]), BackwardError(c, degree, roots[j]),
                                     limits::kRootClusterBackwardError});
      if (BackwardError(c, degree, mean) <= limit) {
        roots[i] = mean;
        roots[j] = std::conj(mean);
      }
      paired[i] = paired[j] = true;
      break;
    }
  }
}

}  // namespace

ComplexPolynomial::ComplexPolynomial(const Polynomial& p) : degree(p.degree) {
  for (int i = 0; i <= p.degree; ++i) coefficients.emplace_back(p.coefficients[i], 0.0);
}

Complex ComplexPolynomial::Evaluate(Complex z) const {
  Complex sum = 0.0;
  const double modulus = std::abs(z), angle = std::atan2(z.imag(), z.real());
  for (int i = 0; i <= degree; ++i) {
    const double r = std::pow(modulus, i);
    sum += coefficients[i] * Complex(r * trig::Cos(i * angle), r * trig::Sin(i * angle));
  }
  return sum;
}

double RootBackwardError(const Polynomial& p, Complex z) {
  return p.degree < 0 ? 0.0 : BackwardError(p.coefficients, p.degree, z);
}

bool Polynomial::FindRoots(Complex* roots, int* iterations) const {
  if (iterations) *iterations = 0;
  if (degree <= 0) return true;
  // Exactly zero leading coefficients leave roots at infinity (NaN, at the end); exactly zero
  // trailing ones are roots at the origin, exact.
  int top = degree;
  while (top > 0 && coefficients[top] == 0.0) --top;
  int low = 0;
  while (low < top && coefficients[low] == 0.0) ++low;
  int found = 0;
  for (; found < low; ++found) roots[found] = 0.0;

  const double* c = coefficients + low;
  const int n = top - low;
  std::vector<Complex> work(c, c + n + 1);
  for (int m = n; m >= 1; --m) {
    int spent = 0;
    const Complex z = NewtonRoot(work.data(), m, spent);
    if (iterations) *iterations = std::max(*iterations, spent);
    roots[found + (n - m)] = z;
    // Deflate by z: the quotient of the division by (s − z), the remainder dropped.
    for (int k = m - 1; k >= 0; --k) work[k] += z * work[k + 1];
    work.erase(work.begin());
  }
  Complex* own = roots + found;
  for (int i = 0; i < n; ++i) own[i] = Polish(c, n, own[i]);
  MergeMultipleRoots(c, n, own, n);
  MakeRealWhereExact(c, n, own, n);
  MakeConjugatesExact(c, n, own, n);
  for (int i = low + n; i < degree; ++i) roots[i] = Complex(NAN, NAN);
  return true;
}
