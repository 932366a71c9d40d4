// Reference data files of named number lines (see number_lines.h).
#include "support/number_lines.h"

#include <sstream>

#include "model/text.h"
#include "support/fixtures.h"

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
    while (words >> word) line.second.push_back(ParseDouble(U16(word.c_str()).c_str(), 0.0));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<double> FindNumberLine(const std::vector<NumberLine>& lines, const std::string& name) {
  for (const NumberLine& line : lines)
    if (line.first == name) return line.second;
  return {};
}
