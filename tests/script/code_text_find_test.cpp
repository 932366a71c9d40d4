// Find and replace all of the script editor against Python's re (tools/gen_find_reference.py):
// every occurrence downward and upward, with and without whole words and case, and the texts and
// counts of replace all.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/code_text.h"

namespace {

std::u16string FromHex(const std::string& field) {
  std::u16string text;
  if (field == "-") return text;
  for (size_t i = 0; i + 4 <= field.size(); i += 4)
    text.push_back(static_cast<char16_t>(std::stoul(field.substr(i, 4), nullptr, 16)));
  return text;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
  return fields;
}

std::vector<std::vector<std::string>> ReadCases() {
  std::vector<std::vector<std::string>> cases;
  std::ifstream file(std::string(DALV_FIXTURES_DIR) + "/script/find_reference.txt");
  for (std::string line; std::getline(file, line);)
    if (!line.empty() && line[0] != '#') cases.push_back(Split(line, '\t'));
  return cases;
}

std::string Hits(const CodeText& text, const std::u16string& pattern, int options, bool down) {
  std::vector<std::string> hits;
  int32_t column = down ? -1 : 1 << 30, line = down ? 0 : text.lineCount - 1;
  while (text.Find(pattern.c_str(), down ? options | kFindDown : options & ~kFindDown, column, line))
    hits.push_back(std::to_string(line) + ":" + std::to_string(column));
  if (!down) std::reverse(hits.begin(), hits.end());
  std::string joined;
  for (const std::string& hit : hits) joined += (joined.empty() ? "" : ",") + hit;
  return joined.empty() ? "-" : joined;
}

}  // namespace

TEST(CodeTextFind, MatchesPythonRe) {
  const auto cases = ReadCases();
  ASSERT_GT(cases.size(), 300u);
  int finds = 0, replaces = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<std::string>& c = cases[i];
    const int options = std::stoi(c[1]);
    CodeText text;
    const std::u16string source = FromHex(c[2]);
    text.SetText(source.data(), source.size());
    const std::u16string pattern = FromHex(c[3]);
    if (c[0] == "find") {
      ASSERT_EQ(c.size(), 5u) << i;
      EXPECT_EQ(Hits(text, pattern, options, true), c[4]) << "case " << i << " downward";
      EXPECT_EQ(Hits(text, pattern, options, false), c[4]) << "case " << i << " upward";
      ++finds;
    } else {
      ASSERT_EQ(c.size(), 7u) << i;
      const std::u16string replacement = FromHex(c[4]);
      EXPECT_EQ(text.ReplaceAllCount(pattern.c_str(), replacement.c_str(), options), std::stoi(c[5])) << "case " << i;
      std::u16string result;
      for (int32_t l = 0; l < text.lineCount; ++l)
        result += (l ? u"\n" : u"") + std::u16string(text.Line(l).data(), text.Line(l).size());
      EXPECT_TRUE(result == FromHex(c[6])) << "case " << i;
      ++replaces;
    }
  }
  EXPECT_GT(finds, 0);
  EXPECT_GT(replaces, 0);
}
