// The script editor's text model without a window: edits with the redraws and notifications they
// ask for, undo, keys, mouse, geometry, colour runs, brackets, find and replace, and running out of
// memory in the middle of an edit.
#include "script/code_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "script/limits.h"
#include "support/code_text_recorder.h"
#include "support/fixtures.h"

using namespace code_keys;

namespace {

// One editor per case: text with "|" marking the caret (removed), a 400 × 180 client (10 lines of
// 18 pixels), and the log cleared.
struct Editor : RecordingCodeText {
  explicit Editor(const std::u16string& marked) {
    Resize(400, 180);
    std::u16string text = marked;
    const size_t bar = text.find(u'|');
    if (bar != std::u16string::npos) text.erase(bar, 1);
    SetText(text.c_str());
    if (bar != std::u16string::npos) {
      const size_t lineStart = text.rfind(u'\n', bar == 0 ? 0 : bar - 1);
      const bool firstLine = lineStart == std::u16string::npos || lineStart >= bar;
      caretLine = static_cast<int32_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(bar), u'\n'));
      caretColumn = static_cast<int32_t>(firstLine ? bar : bar - lineStart - 1);
    }
    undoGroupCountdown = 0;
    log.clear();
  }
  // The text with the caret marked again.
  std::u16string Marked() const {
    std::u16string out;
    for (int32_t i = 0; i < lineCount; ++i) {
      std::u16string line(Line(i).data(), Line(i).size());
      if (i == caretLine) line.insert(std::min<size_t>(caretColumn, line.size()), 1, u'|');
      out += (i ? u"\n" : u"") + line;
    }
    return out;
  }
};

}  // namespace

TEST(CodeText, SetTextSplitsAndGetTextJoinsWithCrLf) {
  Editor e(u"");
  e.SetText(u"a\rb\nc\r\n");
  EXPECT_EQ(e.lineCount, 4);
  EXPECT_EQ(e.GetText(), u"a\r\nb\r\nc\r\n");
  EXPECT_EQ(e.GetTextLength(), 9);
  EXPECT_EQ(e.log, (std::vector<std::string>{"A"}));  // no notification
  e.SetText(nullptr);
  EXPECT_EQ(e.GetText(), u"");
  e.SetText(u"\r\n");
  EXPECT_EQ(e.lineCount, 2);
  EXPECT_EQ(e.GetText(), u"\r\n");
  // A text stops at its first zero unit.
  const char16_t withZero[] = {u'a', u'\n', 0, u'b'};
  e.SetText(withZero, 4);
  EXPECT_EQ(e.GetText(), u"a\r\n");
  int32_t column, line;
  e.SetText(u"ab\r\ncd");
  for (auto [offset, c, l] : {std::tuple{0, 0, 0}, {2, 2, 0}, {3, 0, 1}, {4, 0, 1}, {6, 2, 1}, {99, 2, 1}}) {
    e.OffsetToPosition(offset, column, line);
    EXPECT_EQ(column, c) << offset;
    EXPECT_EQ(line, l) << offset;
  }
}

// Typing and deleting: the text after the key, the redraws and notifications in order.
TEST(CodeText, EditsWithTheirRedrawsAndNotifications) {
  struct Case {
    const char* name;
    std::u16string before;
    std::vector<int> keys;  // characters, or -1 Backspace, -2 Delete
    std::u16string after;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"letter", u"ab|c", {'x'}, u"abx|c", {"L0", "focus", "change"}},
      {"enter after a brace", u"\tif (x) {|", {'\r'}, u"\tif (x) {\n\t\t|", {"F0", "focus", "change"}},
      {"enter at column 0", u"|abc", {'\r'}, u"\n|abc", {"F0", "focus", "change"}},
      {"enter keeps the tail without trailing blanks", u"  a|b  ", {'\r'}, u"  a\n  |b", {"F0", "focus", "change"}},
      {"brace takes back a tab", u"x\n\t|", {'}'}, u"x\n}|", {"L1", "focus", "change"}},
      {"brace at column 0", u"|", {'}'}, u"}|", {"L0", "focus", "change"}},
      {"backspace at the start", u"|ab", {-1}, u"|ab", {}},
      {"backspace joins", u"a\nb\ncc\n|dd", {-1}, u"a\nb\ncc|dd", {"F2", "focus", "change"}},
      {"delete at the end", u"ab|", {-2}, u"ab|", {}},
      {"delete joins", u"ab|\ncd", {-2}, u"ab|cd", {"F0", "focus", "change"}},
      // "/" then "*": the second forms "/*" and every later line is in the comment.
      {"opening a comment", u"a\nb|c\nd\ne", {'/', '*'}, u"a\nb/*|c\nd\ne",
       {"L1", "focus", "change", "F0", "focus", "change"}},
      {"closing it again by backspace", u"a\nb/*|c\nd", {-1}, u"a\nb/|c\nd", {"F1", "focus", "change"}},
      // A quote changes the comment state of later lines without any comment pair typed.
      {"a quote hides an opening", u"|x /* y\nz", {'"'}, u"\"|x /* y\nz", {"F0", "focus", "change"}},
      // A literal closed or opened on a line takes the band of the lines after it away, or brings it.
      {"closing a literal", u"a = 'b|\nc", {'\''}, u"a = 'b'|\nc", {"F0", "focus", "change"}},
      {"opening one by backspace", u"a = 'b'|\nc", {-1}, u"a = 'b|\nc", {"F0", "focus", "change"}},
  };
  for (const Case& c : cases) {
    Editor e(c.before);
    for (int key : c.keys) {
      if (key == -1) e.DeleteChar(e.caretColumn - 1, e.caretLine);
      else if (key == -2) e.DeleteChar(e.caretColumn, e.caretLine);
      else e.InsertChar(static_cast<char16_t>(key));
    }
    EXPECT_EQ(Utf8(e.Marked()), Utf8(c.after)) << c.name;
    EXPECT_EQ(e.log, c.log) << c.name;
    EXPECT_EQ(e.CheckConsistency(), "") << c.name;
  }
}

TEST(CodeText, CommentFlagsAndUnterminatedMark) {
  Editor e(u"a\nb|c\nd\ne */ f\ng");
  e.InsertChar(u'/');
  e.InsertChar(u'*');
  const uint8_t expected[] = {0, 0, LINE_IN_COMMENT, LINE_IN_COMMENT, 0};
  for (int32_t i = 0; i < e.lineCount; ++i) EXPECT_EQ(e.LineFlags(i), expected[i]) << i;
  Editor u(u"a\nx = '\nb\nc");
  EXPECT_EQ(u.unterminatedMark, 2);
  u.SetCaret(5, 1);
  u.InsertChar(u'\'');
  EXPECT_EQ(u.unterminatedMark, -1);
  // A quote in a comment counts for the mark.
  u.SetText(u"// it's\nx");
  EXPECT_EQ(u.unterminatedMark, 1);
}

TEST(CodeText, SelectionDeletionAndExtension) {
  Editor e(u"zero\none two\nthree\nfour five\nsix");
  e.SetSelection(4, 1, 9, 3);
  e.log.clear();
  e.DeleteSelection();
  EXPECT_EQ(Utf8(e.Marked()), "zero\none |\nsix");
  EXPECT_EQ(e.log, (std::vector<std::string>{"F1", "focus", "change", "sel"}));
  EXPECT_FALSE(e.HasSelection());

  // Shift+Right then Shift+Left: an empty selection at the anchor.
  Editor s(u"ab|cd");
  s.KeyDown(kRight, false, true);
  EXPECT_EQ(s.selStartColumn, 2);
  EXPECT_EQ(s.selEndColumn, 3);
  s.KeyDown(kLeft, false, true);
  EXPECT_TRUE(s.HasSelection());
  EXPECT_EQ(s.selStartColumn, 2);
  EXPECT_EQ(s.selEndColumn, 2);
  // A selection without an anchor (select all) anchors at the caret when Shift extends it.
  Editor a(u"ab|cd\nef");
  a.KeyDown('A', true, false);
  EXPECT_EQ(a.selEndLine, 1);
  a.KeyDown(kRight, false, true);
  EXPECT_EQ(a.anchorColumn, 2);
  EXPECT_EQ(a.selStartColumn, 2);
  EXPECT_EQ(a.selEndColumn, 3);
  EXPECT_EQ(a.selEndLine, 0);
  EXPECT_EQ(a.GetSelectedText(), u"c");
}

TEST(CodeText, InsertTextSplitsAndSelectsWhatItInserted) {
  Editor e(u"ab|cd");
  e.InsertText(u"1\r\n2\n3");
  EXPECT_EQ(Utf8(e.Marked()), "ab1\n2\n3|cd");
  EXPECT_EQ(e.GetSelectedText(), u"1\r\n2\r\n3");
  EXPECT_EQ(e.log, (std::vector<std::string>{"A", "focus", "change", "sel"}));
  Editor one(u"x|y");
  one.InsertText(u"/*");
  EXPECT_EQ(one.log, (std::vector<std::string>{"F0", "focus", "change", "sel"}));
}

// An anchor left by an earlier Shift move must not extend a selection made since (here by an
// insertion, after the text shrank): the selection stays inside the text.
TEST(CodeText, ShiftMoveAfterAnInsertionAnchorsAtTheCaret) {
  Editor e(u"a\nb\nc|");
  e.KeyDown(code_keys::kUp, false, true);
  e.KeyDown(code_keys::kUp, false, true);  // anchored at the end of line 2
  e.DeleteSelection();
  e.InsertText(u"\"a\r");
  ASSERT_EQ(e.lineCount, 2);
  e.KeyDown(code_keys::kPageUp, false, true);
  EXPECT_EQ(e.CheckConsistency(), "");
  EXPECT_LT(e.selEndLine, e.lineCount);
}

TEST(CodeText, IndentAndUnindent) {
  struct Case {
    std::u16string before;
    bool indent;
    std::u16string after;
  };
  const Case cases[] = {{u"   x", false, u"x"}, {u"\t\tx", false, u"\tx"}, {u"x", true, u"\tx"},
                        {u"     x", true, u"\t\tx"}, {u"", true, u"\t"}, {u"", false, u""}};
  for (const Case& c : cases) {
    Editor e(c.before);
    c.indent ? e.Indent() : e.Unindent();
    EXPECT_EQ(e.GetText(), c.after) << Utf8(c.before);
  }
  Editor block(u"a\nb\nc");
  block.SetSelection(1, 0, 0, 1);
  block.log.clear();
  block.CharTyped(u'\t', false, false);
  EXPECT_EQ(block.GetText(), u"\ta\r\n\tb\r\nc");
  EXPECT_EQ(block.selEndColumn, 2);
  EXPECT_EQ(block.log, (std::vector<std::string>{"L0-1", "focus", "change"}));
}

TEST(CodeText, UndoGroupsTypingAndRingLosesTheOldest) {
  Editor e(u"x|");
  for (char16_t c : u"abc") if (c) e.InsertChar(c);
  e.Undo();
  EXPECT_EQ(e.GetText(), u"x");
  e.Redo();
  EXPECT_EQ(e.GetText(), u"xabc");
  // After the grouping time a new snapshot starts.
  Editor r(u"0|");
  for (int i = 1; i <= 33; ++i) {
    for (int t = 0; t < kCodeUndoGroupTime / kCodeTimerPeriod; ++t) r.Tick();
    r.InsertChar(static_cast<char16_t>(u'a' + i % 26));
  }
  while (r.undoPosition + 1 < r.undoCount) r.Undo();
  EXPECT_EQ(r.GetText().size(), 3u);  // "0" and two letters: the two oldest states are gone
  // Breakpoints survive by line index; read-only refuses.
  Editor b(u"a\nb|");
  b.ToggleBreakpoint(1);
  b.InsertChar(u'c');
  b.Undo();
  EXPECT_TRUE(b.HasBreakpoint(1));
  b.readOnly = true;
  b.Redo();
  EXPECT_EQ(b.GetText(), u"a\r\nb");
}

// A line's marks stay with its statement: the breakpoint and the error line move with lines
// inserted or removed above, with a statement that Enter, a paste or a replacement sends down and
// with one a join brings up; the marks of a statement that is cut go. The redraw of the lines that
// moved takes in their gutter.
TEST(CodeText, MarksStayWithTheirStatements) {
  struct Case {
    const char* name;
    std::u16string before;  // "|" the caret
    std::vector<int32_t> breakpoints;
    std::function<void(Editor&)> edit;
    std::vector<int32_t> after;
    int32_t errorAfter;  // the error line starts on the first breakpoint's line
  };
  const auto key = [](int k) { return [k](Editor& e) { e.KeyDown(k, false, false); }; };
  const auto typed = [](char16_t c) { return [c](Editor& e) { e.CharTyped(c, false, false); }; };
  const auto select = [](int32_t c1, int32_t l1, int32_t c2, int32_t l2) {
    return [=](Editor& e) {
      e.SetSelection(c1, l1, c2, l2);
      e.KeyDown(kDelete, false, false);
    };
  };
  const auto insert = [](const char16_t* text) { return [text](Editor& e) { e.InsertText(text); }; };
  const auto replaceAll = [](const char16_t* what, const char16_t* with) {
    return [=](Editor& e) { e.ReplaceAllCount(what, with, kFindMatchCase); };
  };
  const std::vector<Case> cases = {
      {"a line typed above", u"a;\nb;|\nc;\nd;", {3}, typed(u'\r'), {4}, 4},
      {"Enter before the statement", u"a;\n|b;", {1}, typed(u'\r'), {2}, 2},
      {"Enter in its indent", u"a;\n\t|b;", {1}, typed(u'\r'), {2}, 2},
      {"Enter inside the statement", u"a;\nb|;", {1}, typed(u'\r'), {1}, 1},
      {"a blank line above removed by Backspace", u"a;\n\n|b;", {2}, typed(u'\b'), {1}, 1},
      {"a blank line above removed by Delete", u"a;\n|\nb;", {2}, key(kDelete), {1}, 1},
      {"a statement line above deleted", u"a;\nx;\nb;", {1, 2}, select(0, 1, 0, 2), {1}, -1},
      {"lines deleted above", u"a;\nx;\ny;\nb;", {3}, select(2, 0, 2, 2), {1}, 1},
      {"two statements joined", u"a;|\nb;", {1}, key(kDelete), {0}, 0},
      {"a blank line joined onto", u"a;\n|\n\nb;", {1}, key(kDelete), {1}, 1},
      {"a paste of lines before the statement", u"a;\n|b;", {1}, insert(u"p;\r\nq;\r\n"), {3}, 3},
      {"a paste of lines inside the statement", u"a;\nb|;", {1}, insert(u"p;\r\nq;"), {1}, 1},
      {"a replacement that breaks a line above", u"k;\nz;", {1}, replaceAll(u"k;", u"k;\r\nm;"), {2}, 2},
      {"a replacement that breaks before the statement", u"a;\n  z;", {1}, replaceAll(u"  ", u"\r\n"), {2}, 2},
  };
  for (const Case& c : cases) {
    Editor e(c.before);
    for (int32_t line : c.breakpoints) e.ToggleBreakpoint(line);
    e.errorLine = c.breakpoints.front();
    e.log.clear();
    c.edit(e);
    std::vector<int32_t> now;
    for (int32_t line = 0; line < e.lineCount; ++line)
      if (e.HasBreakpoint(line)) now.push_back(line);
    EXPECT_EQ(now, c.after) << c.name;
    EXPECT_EQ(e.errorLine, c.errorAfter) << c.name;
    EXPECT_EQ(e.CheckConsistency(), "") << c.name;
    // Every moved line is redrawn with its gutter (a whole redraw, or one from a line down).
    const bool redrawn = std::any_of(e.log.begin(), e.log.end(), [&](const std::string& entry) {
      return entry == "A" || (entry[0] == 'F' && std::stoi(entry.substr(1)) <= std::min(c.breakpoints.front(), c.after.front()));
    });
    EXPECT_TRUE(redrawn) << c.name;
  }
  Editor e(u"a\nb");
  EXPECT_EQ(e.AreaRect({CodeAreaKind::kFromLine, 1, 1, 0}).left, 0) << "the gutter with the lines";
  // Undo and redo of a line typed above take the breakpoint along.
  Editor u(u"a;|\nb;\nc;");
  u.ToggleBreakpoint(1);
  u.InsertChar(u'\r');
  ASSERT_TRUE(u.HasBreakpoint(2));
  u.Undo();
  EXPECT_EQ(u.GetText(), u"a;\r\nb;\r\nc;");
  EXPECT_TRUE(u.HasBreakpoint(1));
  EXPECT_FALSE(u.HasBreakpoint(2));
  u.Redo();
  EXPECT_TRUE(u.HasBreakpoint(2));
  EXPECT_FALSE(u.HasBreakpoint(1));
}

// Caret moves by key: the text with the caret before and after.
TEST(CodeText, KeyMoves) {
  struct Case {
    const char* name;
    std::u16string before;
    int key;
    bool ctrl, shift;
    std::u16string after;
  };
  const std::vector<Case> cases = {
      {"left at a line start", u"ab\n|cd", kLeft, false, false, u"ab|\ncd"},
      {"left at the text start", u"|ab", kLeft, false, false, u"|ab"},
      {"right at a line end", u"ab|\ncd", kRight, false, false, u"ab\n|cd"},
      {"word left over an identifier", u"x = abc|", kLeft, true, false, u"x = |abc"},
      {"word left over operators and blanks", u"x = |abc", kLeft, true, false, u"x| = abc"},
      {"word right over a number", u"|123+4", kRight, true, false, u"123|+4"},
      {"word right over operators", u"a|+= b", kRight, true, false, u"a+= |b"},
      {"up keeps the column", u"abcdef\nx\nabc|def", kUp, false, false, u"abcdef\nx|\nabcdef"},
      {"home", u"ab|c", kHome, false, false, u"|abc"},
      {"ctrl+home", u"a\nb|c", kHome, true, false, u"|a\nbc"},
      {"end", u"a|bc", kEnd, false, false, u"abc|"},
      {"ctrl+end", u"a|\nbc", kEnd, true, false, u"a\nbc|"},
      {"pgdn near the end", u"|0\n1\n2", kPageDown, false, false, u"0\n1\n|2"},
      {"pgup from line 12", u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n|12", kPageUp, false, false,
       u"0\n1\n|2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"},
  };
  for (const Case& c : cases) {
    Editor e(c.before);
    e.KeyDown(c.key, c.ctrl, c.shift);
    EXPECT_EQ(Utf8(e.Marked()), Utf8(c.after)) << c.name;
  }
  // Left with the caret beyond a short line only moves it to the line's end.
  Editor beyond(u"abcdef\nx");
  beyond.caretColumn = 5, beyond.caretLine = 1;
  beyond.KeyDown(kLeft, false, false);
  EXPECT_EQ(beyond.caretColumn, 1);
  // Shift+Right five times, then Left: no selection and the caret one left.
  Editor s(u"|abcdefg");
  for (int i = 0; i < 5; ++i) s.KeyDown(kRight, false, true);
  s.KeyDown(kLeft, false, false);
  EXPECT_FALSE(s.HasSelection());
  EXPECT_EQ(s.caretColumn, 4);
  // Down without Shift clears a selection starting on line 0.
  Editor d(u"a|b\ncd");
  d.SetSelection(0, 0, 2, 0);
  d.KeyDown(kDown, false, false);
  EXPECT_FALSE(d.HasSelection());
}

TEST(CodeText, ReadOnlyRefusesEditsButNotCopyMovesOrBreakpoints) {
  Editor e(u"ab|c\nd");
  e.readOnly = true;
  e.SetSelection(0, 0, 1, 0);
  e.log.clear();
  for (char16_t c : {u'x', u'\t', u'\b', u'\r'}) e.CharTyped(c, false, false);
  for (int key : {kDelete, int('D'), int('Z'), int('Y')}) e.KeyDown(key, key != kDelete, false);
  e.KeyDown(kDelete, false, true);  // Shift+Delete asks the window to cut
  e.KeyDown('C', true, false);
  e.KeyDown(kF9, false, false);
  EXPECT_EQ(e.GetText(), u"abc\r\nd");
  EXPECT_TRUE(e.HasBreakpoint(0));
  EXPECT_EQ(e.Count("cut"), 1);
  EXPECT_EQ(e.Count("copy"), 1);
  EXPECT_EQ(e.Count("change"), 0);
  e.KeyDown(kRight, false, false);
  EXPECT_EQ(e.caretColumn, 3);
}

TEST(CodeText, TimerBlinksGroupsAndCountsDown) {
  Editor e(u"a|");
  e.CharTyped(u'b', false, false);
  EXPECT_EQ(e.completionCountdown, kCodeCompletionDelay);
  e.log.clear();
  for (int i = 0; i < 8; ++i) e.Tick();
  // Caret hidden at 400 ms, shown again at 800 ms; completion offered at 500 ms.
  EXPECT_EQ(e.log, (std::vector<std::string>{"C2,0", "completion", "C2,0"}));
  e.MouseMove(50, 5);
  for (int i = 0; i < 6; ++i) e.Tick();
  EXPECT_EQ(e.Count("hover"), 1);
  EXPECT_EQ(e.undoGroupCountdown, kCodeUndoGroupTime - 14 * kCodeTimerPeriod);
}

TEST(CodeText, MouseClicksDragsAndWheel) {
  Editor e(u"abcdef\nghijkl\nmnop");
  e.LeftButtonDown(5, 18 + 3, false);  // the gutter of line 1
  EXPECT_TRUE(e.HasBreakpoint(1));
  EXPECT_EQ(e.caretLine, 1);
  EXPECT_EQ(e.caretColumn, 0);
  e.LeftButtonUp();
  // Press at column 2 of line 0, drag to column 4 of line 2.
  e.LeftButtonDown(20 + 2 * 10, 3, false);
  e.MouseMove(20 + 4 * 10, 2 * 18 + 3);
  EXPECT_EQ(e.GetSelectedText(), u"cdef\r\nghijkl\r\nmnop");
  e.LeftButtonUp();
  e.MouseMove(20, 40);
  EXPECT_EQ(e.GetSelectedText(), u"cdef\r\nghijkl\r\nmnop");  // no drag after the release
  // Shift+click selects from the caret.
  Editor s(u"ab|cdef");
  s.LeftButtonDown(20 + 5 * 10, 3, true);
  EXPECT_EQ(s.GetSelectedText(), u"cde");
  // The wheel: a tenth of the page, at least 32 pixels, never past the ends.
  std::u16string many;
  for (int i = 0; i < 100; ++i) many += u"x\n";
  Editor w(many);
  w.Wheel(-120);
  EXPECT_EQ(w.scrollY, 32);
  w.Resize(400, 900);
  w.Wheel(-120);
  EXPECT_EQ(w.scrollY, 32 + 90);
  w.Wheel(120);
  w.Wheel(120);
  EXPECT_EQ(w.scrollY, 0);
  for (int i = 0; i < 100; ++i) w.Wheel(-120);
  EXPECT_EQ(w.scrollY, 101 * 18 - 900);
}

TEST(CodeText, GeometryAndHitTesting) {
  Editor e(u"\t\t\t\t\t\t\t\t\t\tz");
  e.UpdateScrollBars();
  EXPECT_EQ(e.scrollBars[1].maximum, 41 * 10 + 16);  // 10 tabs + a letter = 41 widths + 16
  EXPECT_EQ(e.ColumnOffset(0, 99), 410);             // beyond the end: the end
  Editor p(u"ab\tc\n");
  int32_t column, line;
  const struct {
    int x, y, column, line;
  } points[] = {{3, 5, 0, 0}, {15, 20, 0, 1}, {16, 5, 0, 0}, {20 + 14, 5, 1, 0}, {20 + 15, 5, 1, 0}, {20 + 16, 5, 2, 0},
                {20 + 30, 5, 2, 0}, {20 + 36, 5, 3, 0}, {999, 5, 4, 0}, {30, 999, 0, 1}};
  for (const auto& c : points) {
    p.PointToPosition(c.x, c.y, column, line);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(line, c.line) << c.x << "," << c.y;
  }
  // Pixel offsets are clamped before they reach GDI.
  std::u16string wide(1 << 20, u'\t');
  p.SetText(wide.c_str());
  p.charWidth = 1000;
  p.UpdateScrollBars();
  EXPECT_EQ(p.scrollBars[1].maximum, script_limits::kMaxPixelOffset);
  EXPECT_EQ(p.AreaRect({CodeAreaKind::kCaret, 0, 0, 1 << 20}).left, script_limits::kMaxPixelOffset);
}

TEST(CodeText, ColourRuns) {
  static const char16_t* const kKeywords[] = {u"if", u"else", u"return", u"var"};
  struct Case {
    std::u16string line;
    bool inComment;
    std::string runs;  // kind letter and text of each run
    bool open;
  };
  const Case cases[] = {
      {u"returnValue = Return;", false, "K:return|P:Value|P:= |P:Return|P:;", false},
      {u"if_x ifx", false, "K:if|P:_x|P:ifx", false},
      {u"a /*/ b", false, "P:a|C:/*/|P:b", false},
      {u"x = 'a\\'b' // c", false, "P:x|P:= |S:'a\\'b'|C:// c", false},
      {u"s = \"open", false, "P:s|P:= |S:\"open", true},
      {u"rest */ var", true, "C:rest */|K:var", false},
      {u"a/b", false, "P:a|P:/|P:b", false},
  };
  for (const Case& c : cases) {
    Editor e(c.inComment ? u"/*\n" + c.line : c.line);
    e.keywords = kKeywords;
    e.keywordCount = 4;
    std::vector<CodeToken> tokens;
    const int32_t line = c.inComment ? 1 : 0;
    const bool open = e.TokenizeLine(line, tokens);
    std::string runs;
    for (const CodeToken& t : tokens) {
      runs += std::string(runs.empty() ? "" : "|") + "PKSC"[static_cast<int>(t.kind)] + ":" +
              Utf8(std::u16string(e.Line(line).data() + t.start, static_cast<size_t>(t.length)));
    }
    EXPECT_EQ(runs, c.runs) << Utf8(c.line);
    EXPECT_EQ(open, c.open) << Utf8(c.line);
  }
}

TEST(CodeText, BracketMatching) {
  struct Case {
    const char* name;
    std::u16string text;  // the caret stands on the bracket
    int32_t column, line;  // the partner, or line -1
  };
  const Case cases[] = {
      {"product", u"y = (a * b|)", 4, 0},
      {"line comment after the call", u"|f(x) // (", -1, -1},
      {"opening before a comment", u"f|(x) // )", 3, 0},
      {"over lines, past a string and a comment", u"|{\n\"}\" /* } */\n}", 0, 2},
      {"backward past a string", u"(\"(\" |)", 0, 0},
      {"backward past a block comment", u"( /* ( */ |)", 0, 0},
      {"inside a comment nothing", u"/* |( ) */", -1, -1},
      {"caret after a line comment", u"// |()", -1, -1},
  };
  for (const Case& c : cases) {
    Editor e(c.text);
    e.UpdateBracketMatch();
    if (c.line < 0) {
      EXPECT_EQ(e.bracketLine[0], -1) << c.name;
    } else {
      EXPECT_EQ(e.bracketLine[1], c.line) << c.name;
      EXPECT_EQ(e.bracketColumn[1], c.column) << c.name;
    }
  }
  // The partner is found from the opening parenthesis of f(x) too.
  Editor f(u"|f(x)");
  f.KeyDown(kRight, false, false);
  EXPECT_EQ(f.bracketColumn[1], 3);
  EXPECT_EQ(f.Count("B1,0"), 1);
}

TEST(CodeText, FindCases) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string pattern;
    int options;
    int32_t startColumn, startLine;
    int32_t column, line;  // line -1: not found
  };
  const Case cases[] = {
      {"not the occurrence at the start", u"ab ab", u"ab", kFindDown | kFindMatchCase, 0, 0, 3, 0},
      {"upward nearest before", u"ab ab ab", u"ab", kFindMatchCase, 5, 0, 3, 0},
      {"whole word and underscore", u"x_y", u"x", kFindDown | kFindWholeWord, -1, 0, -1, -1},
      {"whole word before plus", u"x+y", u"x", kFindDown | kFindWholeWord, -1, 0, 0, 0},
      {"cyrillic without case", u"Привет", u"привет", kFindDown, -1, 0, 0, 0},
      {"yo without case", u"a\nЁЛКА", u"ёлка", kFindDown, -1, 0, 0, 1},
      {"case matters", u"Привет", u"привет", kFindDown | kFindMatchCase, -1, 0, -1, -1},
      {"no wrap-around", u"ab\ncd", u"ab", kFindDown, 0, 0, -1, -1},
      {"upward over lines", u"ab\ncd", u"ab", 0, 0, 1, 0, 0},
      {"empty pattern", u"ab", u"", kFindDown, -1, 0, -1, -1},
  };
  for (const Case& c : cases) {
    Editor e(c.text);
    int32_t column = c.startColumn, line = c.startLine;
    const bool found = e.Find(c.pattern.c_str(), c.options, column, line);
    EXPECT_EQ(found, c.line >= 0) << c.name;
    if (found) {
      EXPECT_EQ(column, c.column) << c.name;
      EXPECT_EQ(line, c.line) << c.name;
    }
  }
}

TEST(CodeText, ReplaceAllCasesAndMessages) {
  struct Case {
    std::u16string text, pattern, replacement;
    std::u16string after;
    int32_t count;
  };
  const Case cases[] = {
      {u"aaa", u"a", u"b", u"bbb", 3},
      {u"aa", u"a", u"aa", u"aaaa", 2},
      {u"xa\nay", u"a", u"", u"x\r\ny", 2},
      {u"a", u"b", u"c", u"a", 0},
      // A replacement with line breaks splits its line as inserted text does.
      {u"1;2;3", u";", u"\r\n", u"1\r\n2\r\n3", 2},
      {u"/* a */ b", u"*/", u"x", u"/* a x b", 1},
  };
  for (const Case& c : cases) {
    Editor e(c.text);
    EXPECT_EQ(e.ReplaceAllCount(c.pattern.c_str(), c.replacement.c_str(), kFindMatchCase), c.count) << Utf8(c.text);
    EXPECT_EQ(e.GetText(), c.after) << Utf8(c.text);
    EXPECT_EQ(e.CheckConsistency(), "") << Utf8(c.text);
    EXPECT_EQ(e.modified, c.count > 0) << Utf8(c.text);
  }
  const struct {
    int32_t count;
    std::u16string message;
  } messages[] = {{0, u"Искомый текст больше не найден!"}, {1, u"Произведена 1 замена"}, {3, u"Произведено 3 замены"},
                  {11, u"Произведено 11 замен"}, {21, u"Произведено 21 замен"}, {101, u"Произведена 101 замена"},
                  {112, u"Произведено 112 замен"}, {5, u"Произведено 5 замен"}};
  for (const auto& m : messages) EXPECT_EQ(Utf8(CodeText::ReplaceAllMessage(m.count)), Utf8(m.message)) << m.count;
  Editor readOnly(u"a");
  readOnly.readOnly = true;
  EXPECT_EQ(readOnly.ReplaceAllCount(u"a", u"b", 0), -1);
}

// Every allocation of an edit fails in turn: the model stays whole and a failed edit announces
// no change.
TEST(CodeText, RunningOutOfMemoryLeavesTheModelWhole) {
  struct Step {
    const char* name;
    void (*run)(CodeText&);
  };
  const Step steps[] = {
      {"enter", [](CodeText& e) { e.InsertChar(u'\r'); }},
      {"letter", [](CodeText& e) { e.InsertChar(u'/'); }},
      {"backspace join", [](CodeText& e) { e.DeleteChar(-1, e.caretLine); }},
      {"paste lines", [](CodeText& e) { e.InsertText(u"x\r\n/*y\r\n\"z"); }},
      {"delete selection", [](CodeText& e) { e.SetSelection(1, 0, 2, 2); e.DeleteSelection(); }},
      {"indent", [](CodeText& e) { e.SetSelection(0, 0, 0, 3); e.Indent(); }},
      {"undo", [](CodeText& e) { e.Undo(); }},
      {"replace all", [](CodeText& e) { e.ReplaceAllCount(u"b", u"1\r\n2", kFindDown); }},
      {"set text", [](CodeText& e) { e.SetText(u"new\r\ntext"); }},
  };
  for (const Step& step : steps) {
    for (int64_t k = 0;; ++k) {
      Editor e(u"ab/*\n|cd'\nb*/e\nfb");
      e.SaveUndoSnapshot();
      e.InsertChar(u'q');
      e.log.clear();
      const std::u16string before = e.GetText();
      CodeAllocationFault::countdown = k;
      bool failed = false;
      try {
        step.run(e);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      CodeAllocationFault::countdown = -1;
      EXPECT_EQ(e.CheckConsistency(), "") << step.name << " " << k;
      if (failed && e.GetText() == before) {
        EXPECT_EQ(e.Count("change"), 0) << step.name << " " << k;
      }
      if (!failed) break;
    }
  }
}
