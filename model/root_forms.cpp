// Root and zero-pole forms of a transfer function, the cancellation of common roots and W(jω).
#include "model/root_forms.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Turns a transfer function's polynomials into gains and root arrays, then evaluates the response
// at s = jw as a product of root factors. Assignment finds both root sets, copies the delay and
// cancels matching pairs, so evaluation works on the reduced form. The evaluation multiplies
// moduli and adds angles for zeros, and divides and subtracts for poles. Each root array belongs
// to its form and is resized through realloc, so pointers into it don't survive a count change.
constexpr double kOriginTolerance = 1e-11;   // a root this close to 0 is at the origin
constexpr double kRelativeMatch = 1e-5;      // a pole matching a zero, relatively
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

bool AtOrigin(std::complex<double> r) {
  return std::fabs(r.real()) < kOriginTolerance && std::fabs(r.imag()) < kOriginTolerance;
}

// The contribution of the factor (s − r) at s = jw: its modulus and its angle in [0, 2π).
void FactorAt(std::complex<double> r, double w, double& modulus, double& angle) {
  if (AtOrigin(r)) {
    modulus = w;
    angle = kHalfPi;
    return;
  }
  const double x = -r.real(), y = w - r.imag();
  modulus = std::sqrt(y * y + x * x);
  // A negative angle gains a full turn: for r = −1 + 2j at w = 1, x = 1 and y = −1 give −π/4,
  // returned as 7π/4.
  angle = std::atan2(y, x);
  while (angle < 0.0) angle += kTwoPi;
}

}  // namespace

// ---- RootForm

RootForm::RootForm(const RootForm& other) { *this = other; }

RootForm& RootForm::operator=(const RootForm& other) {
  if (this == &other) return *this;
  // When memory runs out the old roots are dropped too, so the new gain is never paired with them.
  if (!SetCount(other.count)) SetCount(0);
  gain = other.gain;
  if (count > 0) std::memcpy(static_cast<void*>(roots), other.roots, sizeof(roots[0]) * count);
  return *this;
}

RootForm::~RootForm() { std::free(roots); }

bool RootForm::SetCount(int n) {
  if (n <= 0) {
    std::free(roots);
    roots = nullptr;
    count = 0;
    return true;
  }
  void* grown = std::realloc(static_cast<void*>(roots), sizeof(roots[0]) * static_cast<size_t>(n));
  if (!grown) return false;
  roots = static_cast<std::complex<double>*>(grown);
  // realloc keeps the existing roots but leaves the added tail uninitialized.
  for (int i = count; i < n; ++i) roots[i] = 0.0;
  count = n;
  return true;
}

void RootForm::RemoveRoot(int index) {
  if (index < 0 || index >= count) return;
  std::memmove(static_cast<void*>(roots + index), roots + index + 1, sizeof(roots[0]) * (count - index - 1));
  if (count == 1) {
    SetCount(0);
  } else if (!SetCount(count - 1)) {
    --count;  // shrinking in place cannot fail in practice; keep the array then
  }
}

void RootForm::AssignPolynomial(const Polynomial& p) {
  if (p.degree < 0) {
    SetCount(0);
    gain = 0.0;
    return;
  }
  if (p.degree == 0) {
    SetCount(0);
    gain = p.coefficients[0];
    return;
  }
  // Roots go into a separate buffer, so the old array stays intact if this allocation fails.
  void* room = std::malloc(sizeof(roots[0]) * static_cast<size_t>(p.degree));
  if (!room) return;
  std::complex<double>* found = static_cast<std::complex<double>*>(room);
  for (int i = 0; i < p.degree; ++i) new (&found[i]) std::complex<double>();
  p.FindRoots(found);
  std::free(roots);
  roots = found;
  count = p.degree;
  gain = p.coefficients[p.degree];
}

// ---- ZeroPoleForm

void ZeroPoleForm::AssignTransferFunction(const TransferFunction& w) {
  numerator.AssignPolynomial(w.numerator);
  denominator.AssignPolynomial(w.denominator);
  delay = w.delay;
  CancelCommonRoots();
}

void ZeroPoleForm::CancelCommonRoots() {
  // Walking down is safe because a removal shifts only zeros already examined.
  for (int i = numerator.count - 1; i >= 0; --i) {
    const std::complex<double> z = numerator.roots[i];
    // Origin zeros need the absolute test, since the ratio below would divide by about 0.
    const bool origin = !(std::fabs(z.real()) > kOriginTolerance || std::fabs(z.imag()) > kOriginTolerance);
    for (int j = denominator.count - 1; j >= 0; --j) {
      const std::complex<double> p = denominator.roots[j];
      bool match;
      if (origin) {
        match = std::fabs(p.real() - z.real()) < kOriginTolerance && std::fabs(p.imag() - z.imag()) < kOriginTolerance;
      } else {
        const std::complex<double> ratio = p / z;
        // For z = −2, p = −2.00001 gives a ratio of 1.000005 and matches; p = −2.001 gives 1.0005
        // and does not.
        match = std::fabs(ratio.real() - 1.0) < kRelativeMatch && std::fabs(ratio.imag()) < kRelativeMatch;
      }
      if (match) {
        denominator.RemoveRoot(j);
        numerator.RemoveRoot(i);
        // One zero cancels one pole, so a double pole keeps its other copy.
        break;
      }
    }
  }
  // Gains 6 and 2 become 3 and 1, keeping the quotient.
  if (denominator.gain != 1.0 && denominator.gain != 0.0) {
    numerator.gain /= denominator.gain;
    denominator.gain = 1.0;
  }
}

double* ZeroPoleForm::GetFrequencyResponse(double out[2], double w) const {
  double amplitude = numerator.gain / denominator.gain;
  // A pure delay has modulus 1, so it changes only the phase.
  double phase = -w * delay;
  double modulus, angle;
  for (int i = 0; i < numerator.count; ++i) {
    FactorAt(numerator.roots[i], w, modulus, angle);
    amplitude *= modulus;
    phase += angle;
  }
  // For 1/(s + 1) at w = 1 the factor is √2 at π/4, giving amplitude 0.707 and phase −π/4.
  for (int i = 0; i < denominator.count; ++i) {
    FactorAt(denominator.roots[i], w, modulus, angle);
    amplitude /= modulus;
    phase -= angle;
  }
  out[0] = amplitude;
  out[1] = phase;
  return out;
}
