// Reference data reader (see reference_data.h).
#include "support/reference_data.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "model/text.h"
#include "support/fixtures.h"

namespace {

double ParseNumber(const std::string& token) {
  if (token == "inf") return std::numeric_limits<double>::infinity();
  if (token == "-inf") return -std::numeric_limits<double>::infinity();
  if (token == "nan") return std::numeric_limits<double>::quiet_NaN();
  return ParseDouble(U16(token.c_str()).c_str(), std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

ReferenceData::ReferenceData(const char* relative) {
  std::istringstream file(ReadFileBytes(FixturePath(relative)));
  std::string text;
  while (std::getline(file, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    std::string name, token;
    fields >> name;
    std::vector<double>& values = lines_[name];
    while (fields >> token) values.push_back(ParseNumber(token));
  }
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
