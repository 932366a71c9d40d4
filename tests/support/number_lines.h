// Reference data files of named number lines ("name v1 v2 ...", numbers or "inf", "-inf", "nan";
// '#' starts a comment line), as the reference scripts in tools/ write them.
#pragma once
#include <string>
#include <utility>
#include <vector>

using NumberLine = std::pair<std::string, std::vector<double>>;

// Every line of the fixture at `relative` (tests/fixtures), in file order; empty when unreadable.
std::vector<NumberLine> ReadNumberLines(const char* relative);
// The numbers of the first line named `name`; empty when there is none.
std::vector<double> FindNumberLine(const std::vector<NumberLine>& lines, const std::string& name);
