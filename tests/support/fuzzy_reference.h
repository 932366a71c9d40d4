// The systems and input points compared with fuzzylite: committed ".fis" fixtures made by the
// project and seeded random systems, all in the subset where the two semantics agree. The native
// harness compares them live; the engine tests compare them with the committed reference numbers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "fuzzy/system.h"

struct ReferenceCase {
  std::string name;
  std::function<bool(fuzzy::FuzzySystem&)> make;  // fills a fresh system; false when it cannot
  std::vector<std::vector<double>> points;          // input values, one vector per point
  // A system near the largest double, whose sums fuzzylite's plain arithmetic would take beyond one
  // on the way: fuzzylite computes the same system `scale` times smaller (made by makeScaledDown)
  // at the points `scale` times nearer, and its outputs count `scale` times larger. A power of two;
  // 1 where fuzzylite computes the case's own system.
  double scale = 1.0;
  std::function<bool(fuzzy::FuzzySystem&)> makeScaledDown;
};

std::vector<ReferenceCase> ReferenceCases();

// How near ours and fuzzylite's outputs agree: within 1e-9 of the output's range (the sums run in
// another order, exp and pow differ in the last bits), the range taken by halves where it spans
// more than a double.
inline double ReferenceTolerance(const fuzzy::FuzzyVariable& output) {
  return 2e-9 * (output.max / 2 - output.min / 2);
}
