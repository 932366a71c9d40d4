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
};

std::vector<ReferenceCase> ReferenceCases();
