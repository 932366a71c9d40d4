// W(s) as a product of typical factors: powers of s, first- and second-order factors and complex
// root factors, with the cancellation of common factors.
#pragma once

#include "model/root_forms.h"

// Factor kinds: the factor and the meaning of a and b.
enum {
  FACTOR_POWER_OF_S = 0,  // s^a
  FACTOR_FIRST_ORDER = 1, // b·s + 1 (b the time constant)
  FACTOR_SECOND_ORDER = 2,// b·s² + a·s + 1
  FACTOR_COMPLEX = 3,     // s + a + j·b (one complex root −a − j·b)
  FACTOR_POLAR = 4,       // s + a·e^(−j·b) (a the modulus, b the angle in [0, 2π))
};

struct TypicalFactor {
  int kind;
  double a;
  double b;
};

class FactorForm {
 public:
  FactorForm() = default;
  FactorForm(const FactorForm& other);
  FactorForm& operator=(const FactorForm& other);
  ~FactorForm();

  // Replaces the factors by the factor form of roots.gain·Π(s − r_i).
  void AssignRoots(const RootForm& roots);
  // Removes one factor, moving the later ones down; an index out of range does nothing.
  void RemoveFactor(int index);
  // Appends a factor; false (nothing appended) when memory cannot be had.
  bool AppendFactor(int kind, double a, double b);

  double gain = 0.0;
  int count = 0;
  TypicalFactor* factors = nullptr;  // malloc'ed, owned
};

class FactoredTransferFunction {
 public:
  // The one route to a factored W(s): the zero/pole form (common roots cancelled), the factor
  // forms of both sides from their roots, the delay copied, then Simplify.
  void InitFromTransferFunction(const TransferFunction& w);
  // Cancels common factors, makes the denominator real, writes the numerator's complex factors in
  // polar form and moves the whole gain into the numerator, which it returns.
  double Simplify();

  FactorForm numerator;
  FactorForm denominator;
  double delay = 0.0;
};
