// Reference data written by the tools/ scripts (the format of number_lines.h), looked up by name.
#pragma once
#include <map>
#include <string>
#include <vector>

class ReferenceData {
 public:
  // The fixture at `relative` (under tests/fixtures); an unreadable file gives no lines.
  explicit ReferenceData(const char* relative);
  bool Has(const std::string& name) const { return lines_.count(name) != 0; }
  // The numbers of the line, empty when there is none.
  const std::vector<double>& Get(const std::string& name) const;
  size_t Size() const { return lines_.size(); }

 private:
  std::map<std::string, std::vector<double>> lines_;
};

// |actual − expected| ≤ absolute + relative·|expected|; equal infinities and two NaNs agree.
bool NearlyEqual(double actual, double expected, double relative, double absolute = 0.0);
