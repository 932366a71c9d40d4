// W(s) by its roots: RootForm (gain·Π(s − r_i)), ZeroPoleForm (zeros over poles with a delay, after
// cancelling coinciding roots) and its frequency response.
#pragma once
#include <complex>

#include "model/transfer_function.h"

class RootForm {
 public:
  RootForm() = default;
  RootForm(const RootForm& other);  // a failed copy leaves no roots
  RootForm& operator=(const RootForm& other);
  ~RootForm();

  // Resizes the root array (n <= 0 frees it); false when memory cannot be had (nothing changed).
  bool SetCount(int n);
  // Removes one root, moving the later ones down; an index out of range does nothing.
  void RemoveRoot(int index);
  // gain := the highest coefficient, roots := FindRoots; a constant has no roots; an empty
  // polynomial has gain 0. Out of memory leaves the form as it was.
  void AssignPolynomial(const Polynomial& p);

  double gain = 0.0;
  int count = 0;
  std::complex<double>* roots = nullptr;  // malloc'ed, owned
};

class ZeroPoleForm {
 public:
  // numerator and denominator from the polynomials' roots, the delay copied, common roots cancelled.
  void AssignTransferFunction(const TransferFunction& w);
  // Removes every zero that matches a pole (relatively, or absolutely at the origin) with that pole,
  // then moves the denominator's gain into the numerator.
  void CancelCommonRoots();
  // out[0] := amplitude (signed as the gain ratio), out[1] := phase in radians, a sum of per-root
  // angles each in [0, 2π), not wrapped. Returns out.
  double* GetFrequencyResponse(double out[2], double w) const;

  RootForm numerator;    // zeros
  RootForm denominator;  // poles
  double delay = 0.0;
};
