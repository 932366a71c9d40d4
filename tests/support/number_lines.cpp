// Reference data files of named number lines (see number_lines.h).
#include "support/number_lines.h"

#include <limits>
#include <sstream>

#include "model/text.h"
#include "support/fixtures.h"

namespace {

// The system's number parser, plus the spellings Python writes for infinities and NaN; a number
// out of range reads as NaN so that it never passes for a value.
double ParseNumber(const std::string& token) {
  if (token == "inf") return std::numeric_limits<double>::infinity();
  if (token == "-inf") return -std::numeric_limits<double>::infinity();
  if (token == "nan") return std::numeric_limits<double>::quiet_NaN();
  return ParseDouble(U16(token.c_str()).c_str(), std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

std::vector<NumberLine> ReadNumberLines(const char* relative) {
  std::vector<NumberLine> lines;
  std::istringstream file(ReadFileBytes(FixturePath(relative)));
  std::string text;
  while (std::getline(file, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    NumberLine line;
    words >> line.first;
    std::string word;
    while (words >> word) line.second.push_back(ParseNumber(word));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<double> FindNumberLine(const std::vector<NumberLine>& lines, const std::string& name) {
  for (const NumberLine& line : lines)
    if (line.first == name) return line.second;
  return {};
}
