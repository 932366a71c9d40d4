// Reference data reader (see reference_data.h).
#include "support/reference_data.h"

#include <cmath>
#include <utility>

#include "support/number_lines.h"

ReferenceData::ReferenceData(const char* relative) {
  // Named lookup over the ordered reader; the first line of a name wins, as FindNumberLine has it.
  for (NumberLine& line : ReadNumberLines(relative)) lines_.emplace(std::move(line.first), std::move(line.second));
}

const std::vector<double>& ReferenceData::Get(const std::string& name) const {
  static const std::vector<double> kNone;
  auto found = lines_.find(name);
  return found == lines_.end() ? kNone : found->second;
}

bool NearlyEqual(double actual, double expected, double relative, double absolute) {
  if (std::isnan(expected)) return std::isnan(actual);
  if (std::isinf(expected)) return actual == expected;
  return std::fabs(actual - expected) <= absolute + relative * std::fabs(expected);
}
