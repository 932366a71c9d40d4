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
#include "support/fixtures.h"

namespace {

std::u16string TextFromHex(const std::string& field) {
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
    const std::u16string source = TextFromHex(c[2]);
    text.SetText(source.data(), source.size());
    const std::u16string pattern = TextFromHex(c[3]);
    if (c[0] == "find") {
      ASSERT_EQ(c.size(), 5u) << i;
      EXPECT_EQ(Hits(text, pattern, options, true), c[4]) << "case " << i << " downward";
      EXPECT_EQ(Hits(text, pattern, options, false), c[4]) << "case " << i << " upward";
      ++finds;
    } else {
      ASSERT_EQ(c.size(), 7u) << i;
      const std::u16string replacement = TextFromHex(c[4]);
      EXPECT_EQ(text.ReplaceAllCount(pattern.c_str(), replacement.c_str(), options), std::stoi(c[5])) << "case " << i;
      std::u16string result;
      for (int32_t l = 0; l < text.lineCount; ++l)
        result += (l ? u"\n" : u"") + std::u16string(text.Line(l).data(), text.Line(l).size());
      EXPECT_TRUE(result == TextFromHex(c[6])) << "case " << i;
      ++replaces;
    }
  }
  EXPECT_GT(finds, 0);
  EXPECT_GT(replaces, 0);
}

namespace {

// Replace all done one hit at a time, as a user would with find and a typed replacement: each
// search goes on right after the text put in.
int32_t ReplaceOneByOne(CodeText& text, const std::u16string& pattern, const std::u16string& replacement, int options) {
  int32_t count = 0, column = -1, line = 0;
  while (text.Find(pattern.c_str(), options | kFindDown, column, line)) {
    text.SetSelection(column, line, column + static_cast<int32_t>(pattern.size()), line);
    text.InsertText(replacement.c_str());
    ++count;
    column = text.caretColumn - 1;
    line = text.caretLine;
  }
  return count;
}

}  // namespace

// Replace all rebuilds each line in one pass: the text and count equal those of replacing hit by
// hit, also where a hit's whole-word edge is what the previous replacement left, and where
// replacements with line breaks meet.
TEST(CodeTextFind, ReplaceAllEqualsReplacingHitByHit) {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* replacement;
    int options;
  };
  const int kCase = kFindMatchCase, kWord = kFindWholeWord;
  const Case cases[] = {
      {u"aaa", u"a", u"b", kCase},
      {u"aaaa", u"aa", u"a", kCase},
      {u"aaa", u"aa", u"aaa", kCase},
      {u"Abc aBC abc", u"abc", u"X", 0},
      {u"Жук жУК жук", u"жук", u"ёж", 0},
      {u"Жук жУК жук", u"жук", u"ёж", kCase},
      {u"a a.a,a aa", u"a", u"b", kWord},
      {u"a a.a,a aa", u"a", u"", kWord},
      {u"a a a", u"a", u"", kWord | kCase},
      {u"..", u".", u"x", kWord},
      {u".. .", u".", u"", kWord},
      {u"x.y.z", u".", u"q", kWord},
      {u"a+b+c", u"+", u"w", kWord},
      {u"1;2;3", u";", u"\r\n", kCase},
      {u"abab", u"ab", u"\nx\r", kCase},
      {u"abab", u"ab", u"\r", kCase},
      {u"ab\r\nab", u"ab", u"\n", kCase},
      {u"xa\r\nay\r\n\r\na\r\nqq", u"a", u"1\r\n2", kCase},
      {u"ab ab\nab", u"ab", u"x y\n", kWord},
      {u"/* a */ b\r\n*/ c", u"*/", u"x", kCase},
      {u"short\r\nlines", u"longer than any", u"x", kCase},
      {u"abc", u"", u"x", kCase},
      {u"abc", u"b\r\nc", u"x", kCase},
      {u"no hit", u"z", u"x", 0},
      {u"a\tb a", u"a", u"\t", kWord},
  };
  for (const Case& c : cases) {
    CodeText all, one;
    all.SetText(c.text);
    one.SetText(c.text);
    const int32_t count = all.ReplaceAllCount(c.pattern, c.replacement, c.options);
    EXPECT_EQ(count, ReplaceOneByOne(one, c.pattern, c.replacement, c.options)) << Utf8(c.text);
    EXPECT_EQ(Utf8(all.GetText()), Utf8(one.GetText())) << Utf8(c.text);
    EXPECT_EQ(all.CheckConsistency(), "") << Utf8(c.text);
    EXPECT_EQ(all.modified, count > 0) << Utf8(c.text);
  }
  // One undo puts the whole text back.
  CodeText text;
  text.SetText(u"a\r\nb a\r\na");
  ASSERT_EQ(text.ReplaceAllCount(u"a", u"cc\r\n", kCase), 3);
  text.Undo();
  EXPECT_EQ(Utf8(text.GetText()), "a\r\nb a\r\na");
}

// Replace all edits each changed line once and takes one undo step, however many hits a line
// holds: counted, not timed. The growing line is the hostile input once met (a line of a's, each
// replaced by sixteen more, again and again); a form that edits hit by hit shows in the counts.
TEST(CodeTextFind, ReplaceAllEditsEachChangedLineOnceInOneUndoStep) {
  struct Case {
    const char* name;
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* replacement;
    int options;
    int32_t hits;
    int64_t changedLines;
  };
  const char16_t* kSixteen = u"''aaaaaaaaaaaaaaaa";
  std::u16string hostile = u"aaaAaaaax\r\r\r\r\r\r\r\r\r";
  std::u16string many;
  for (int i = 0; i < 5000; ++i) many += u"x+y ";
  many += u"\r\nno hit here\r\nx\r\n";
  const Case cases[] = {
      {"hostile, round 1", nullptr, u"a", kSixteen, 0, 8, 1},
      {"hostile, round 2", nullptr, u"a", kSixteen, 0, 8 * 16, 1},
      {"hostile, round 3", nullptr, u"a", kSixteen, 0, 8 * 16 * 16, 1},
      {"5000 words on a line", many.c_str(), u"x", u"longer", kFindWholeWord | kFindMatchCase, 5001, 2},
      {"a line split at every hit", many.c_str(), u"+", u"\r\n", kFindMatchCase, 5000, 1},
  };
  for (const Case& c : cases) {
    CodeText text;
    text.SetText(c.text ? c.text : hostile.c_str());
    const std::u16string before = text.GetText();
    const int64_t edits = text.editCount;
    const int32_t undoSteps = text.undoCount;
    ASSERT_EQ(text.ReplaceAllCount(c.pattern, c.replacement, c.options), c.hits) << c.name;
    EXPECT_EQ(text.editCount - edits, c.changedLines) << c.name << ": one edit per changed line";
    EXPECT_EQ(text.undoCount - undoSteps, 1) << c.name << ": one undo step";
    EXPECT_EQ(text.CheckConsistency(), "") << c.name;
    const std::u16string after = text.GetText();
    if (!c.text) hostile = after;  // the next round grows it further
    text.Undo();
    EXPECT_TRUE(text.GetText() == before) << c.name << ": one undo puts the text back";
    text.Redo();
    EXPECT_TRUE(text.GetText() == after) << c.name;
  }
}
