// The console's held text: the latest characters of a line longer than the limit, long lines
// going on on the next line, whole lines dropped by the limit, the trim by line count, memory and
// drops over a long run, copies as printed, and what the window must be told.
#include "script/console_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/script_text.h"

namespace {

std::u16string Held(const ConsoleText& text) { return std::u16string(text.Data(), text.Size()); }

std::vector<std::u16string> HeldLines(const ConsoleText& text) {
  std::vector<std::u16string> lines(1);
  for (char16_t c : Held(text)) {
    if (c == u'\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

// "0 1 2 3 ..." printed a number at a time, without a line break: what was printed in all.
std::string PrintNumbers(ConsoleText& text, int from, int to) {
  std::string all;
  for (int i = from; i < to; ++i) {
    const std::string piece = std::to_string(i) + " ";
    text.Append(piece.data(), piece.size());
    all += piece;
  }
  return all;
}

}  // namespace

// A script printing without a line break: the console holds the latest characters of the line, up
// to the last one printed, however long the line has grown. The line goes on on a new console line
// every kMaxLineLength characters, and the held text starts at one of those.
TEST(ConsoleText, ALineLongerThanTheLimitKeepsItsLatestCharacters) {
  struct Case {
    const char* name;
    int prints;  // of the numbers 0, 1, 2 ...
  };
  const Case cases[] = {
      {"below the limit", 12000},  // 60 897 characters, breaks included fewer than the limit
      {"past the limit", 14000},
      {"ten times the limit", 110000},
  };
  const size_t piece = ConsoleText::kMaxLineLength;
  for (const Case& c : cases) {
    ConsoleText text;
    const std::string all = PrintNumbers(text, 0, c.prints) + "the end";
    text.Append("the end", 7);
    std::u16string joined;  // the held text without the breaks the console put in
    for (std::u16string line : HeldLines(text)) {
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      EXPECT_LE(line.size(), piece) << c.name;
      joined += line;
    }
    EXPECT_LE(text.Size(), ConsoleText::kLimit) << c.name;
    const size_t least = all.size() < ConsoleText::kLimit ? all.size() : ConsoleText::kLimit - ConsoleText::kLimitDrop;
    EXPECT_GE(text.Size() + piece + 2, least) << c.name << ": no more than a drop and a line short";
    ASSERT_LE(joined.size(), all.size()) << c.name;
    const size_t dropped = all.size() - joined.size();
    EXPECT_EQ(dropped % piece, 0u) << c.name << ": the held text starts at a console line";
    EXPECT_TRUE(joined == ScriptTextToWide(all.substr(dropped).c_str())) << c.name;
  }
}

// Printed lines and the console's lines: a line of exactly kMaxLineLength characters ends with its
// own CR LF (no empty line after it), a longer one goes on on the next line, and so does a run of
// CRs. Beyond the limit the oldest whole lines go, at least kLimitDrop characters at a time; more
// than 256 lines are trimmed by count.
TEST(ConsoleText, LongLinesGoOnTheNextLineAndTheLimitDropsWholeLines) {
  const size_t piece = ConsoleText::kMaxLineLength;
  struct Case {
    const char* name;
    std::string printed;
    std::vector<size_t> lineLengths;  // of the held lines, CR included
  };
  const Case cases[] = {
      {"exactly full", std::string(piece, 'x') + "\r\nnext", {piece + 1, 4}},
      {"one more", std::string(piece + 1, 'x') + "\r\n", {piece + 1, 2, 0}},
      {"CRs", std::string(piece + 5, '\r'), {piece + 2, 4}},
  };
  for (const Case& c : cases) {
    ConsoleText text;
    text.Append(c.printed.data(), c.printed.size());
    std::vector<size_t> lengths;
    for (const std::u16string& line : HeldLines(text)) lengths.push_back(line.size());
    EXPECT_EQ(lengths, c.lineLengths) << c.name;
  }

  ConsoleText limited;
  std::string all;
  for (int i = 0; i < 300; ++i) {
    // Full lines: the limit is passed before the count (255 * 258 > 65 535).
    const std::string line = std::to_string(100 + i) + std::string(piece - 3, 'x') + "\r\n";
    limited.Append(line.data(), line.size());
    all += line;
  }
  EXPECT_LE(limited.Size(), ConsoleText::kLimit);
  EXPECT_GE(limited.Size() + ConsoleText::kLimitDrop + piece + 2, ConsoleText::kLimit);
  EXPECT_EQ(limited.Size() % (piece + 2), 0u) << "whole lines";
  EXPECT_TRUE(Held(limited) == ScriptTextToWide(all.substr(all.size() - limited.Size()).c_str()));

  ConsoleText counted;
  counted.Append("line 0", 6);
  for (int i = 1; i < 257; ++i) {
    const std::string numbered = "\nline " + std::to_string(i);
    counted.Append(numbered.data(), numbered.size());
  }
  EXPECT_EQ(counted.LineCount(), 129u) << "257 lines leave the last 129";
  EXPECT_EQ(Held(counted).substr(0, 9), u"line 128\n");
}

// A script printing full lines for long: memory keeps no more than the limit twice over (dropped
// characters are freed once they are as many as the limit), and the limit drops the start of the
// text in steps of at least kLimitDrop characters, not a line at every print.
TEST(ConsoleText, MemoryStaysBoundedAndDropsComeInSteps) {
  const size_t piece = ConsoleText::kMaxLineLength;
  const std::string line = std::string(piece, 'x') + "\r\n";
  ConsoleText text;
  size_t printed = 0, drops = 0, mostKept = 0;
  while (printed < 40 * ConsoleText::kLimit) {
    text.Append(line.data(), line.size());
    printed += line.size();
    mostKept = std::max(mostKept, text.Kept());
    ASSERT_LE(text.Size(), ConsoleText::kLimit) << "after " << printed;
    if (const size_t dropped = text.DroppedFromShown()) {
      ++drops;
      ASSERT_GE(dropped, ConsoleText::kLimitDrop) << "after " << printed;
      // Whole lines until the held text is kLimitDrop below the limit: one print past it.
      ASSERT_LE(dropped, ConsoleText::kLimitDrop + 2 * line.size()) << "after " << printed;
    }
    text.MarkShown();
  }
  EXPECT_LE(mostKept, 2 * ConsoleText::kLimit + line.size());
  EXPECT_LE(drops, printed / ConsoleText::kLimitDrop);
  EXPECT_GE(drops, (printed - ConsoleText::kLimit) / (ConsoleText::kLimitDrop + line.size()));
}

// A copy gives the text as printed: the breaks the console put in a long line are left out, also
// where a copy's ends cut one, and printed CR LFs stay; the window's text stays the one to copy
// from while newer prints wait to be shown, drops included.
TEST(ConsoleText, ACopyGivesTheTextAsPrinted) {
  const size_t piece = ConsoleText::kMaxLineLength;
  std::string longLine;
  for (int i = 0; longLine.size() < 4 * piece; ++i) longLine += std::to_string(1000 + i) + ' ';
  const std::string printed = "first\r\n" + longLine + "\r\n" + std::string(piece, 'x') + "\rafter a CR\r\nlast";
  ConsoleText text;
  for (size_t at = 0; at < printed.size(); at += 100) {
    const std::string part = printed.substr(at, 100);
    text.Append(part.data(), part.size());
  }
  text.MarkShown();
  const std::u16string shown = Held(text);
  ASSERT_GT(shown.size(), printed.size()) << "the console broke the long lines";
  const std::u16string all = ScriptTextToWide(printed.c_str());
  EXPECT_TRUE(text.AsPrinted(shown, 0, shown.size()) == all);

  const size_t lineStart = 7;                   // after "first\r\n"
  const size_t breakAt = lineStart + piece;     // the CR of the first break in the long line
  ASSERT_EQ(shown.substr(breakAt, 2), u"\r\n");
  struct Range {
    const char* name;
    size_t from, to;
    std::u16string printed;
  } ranges[] = {
      {"the break alone", breakAt, breakAt + 2, u""},
      {"from the break's LF", breakAt + 1, breakAt + 3, all.substr(breakAt, 1)},
      {"up to the break's CR", breakAt - 1, breakAt + 1, all.substr(breakAt - 1, 1)},
      {"across two breaks", lineStart + 10, lineStart + 2 * (piece + 2) + 10, all.substr(lineStart + 10, 2 * piece)},
      {"a printed CR LF", 3, 9, all.substr(3, 6)},
      {"empty", 20, 20, u""},
      {"past the end", shown.size() - 4, shown.size() + 10, all.substr(all.size() - 4)},
  };
  for (const Range& r : ranges) EXPECT_TRUE(text.AsPrinted(shown, r.from, r.to) == r.printed) << r.name;

  // Prints not yet shown drop the whole shown text from what is held: the window's copy still joins.
  std::string more;
  for (int i = 0; more.size() < 2 * ConsoleText::kLimit; ++i) more += longLine + "\n";
  text.Append(more.data(), more.size());
  ASSERT_EQ(text.DroppedFromShown(), shown.size());
  EXPECT_TRUE(text.AsPrinted(shown, 0, shown.size()) == all);
  text.MarkShown();
  const std::u16string held = Held(text);
  const std::u16string copied = text.AsPrinted(held, 0, held.size());
  const std::u16string moreWide = ScriptTextToWide(more.c_str());
  ASSERT_LT(copied.size(), held.size());
  EXPECT_TRUE(copied == moreWide.substr(moreWide.size() - copied.size()));
}

// The window is told how much of the shown text's start to drop and what to append.
TEST(ConsoleText, TellsWhatTheWindowMustDropAndAppend) {
  ConsoleText text;
  EXPECT_FALSE(text.HasChanged());
  text.Append("abc", 3);
  EXPECT_EQ(text.DroppedFromShown(), 0u);
  EXPECT_EQ(text.UnshownFrom(), 0u);
  text.MarkShown();
  EXPECT_FALSE(text.HasChanged());
  text.Append("def\0ignored", 11);
  EXPECT_TRUE(text.HasChanged());
  EXPECT_EQ(text.UnshownFrom(), 3u);
  EXPECT_EQ(Held(text), u"abcdef") << "text ends at a zero byte";

  // A window that follows what it is told holds the held text, trims and drops included.
  std::u16string window = Held(text);
  text.MarkShown();
  for (int round = 0; round < 40; ++round) {
    if (round % 3 == 0) {
      for (int i = 0; i < 100; ++i) text.Append("a line\r\n", 8);
    } else {
      PrintNumbers(text, 0, 700 * round);
    }
    window.erase(0, text.DroppedFromShown());
    window += std::u16string(text.Data() + text.UnshownFrom(), text.Size() - text.UnshownFrom());
    text.MarkShown();
    ASSERT_TRUE(window == Held(text)) << "round " << round;
  }
}
