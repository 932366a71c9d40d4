// CodeText's view arithmetic: columns to pixels and back, the rectangles of what must be redrawn,
// the scroll bars and scrolling the caret into view, colour runs and bracket matching.
#include <algorithm>

#include "script/code_text.h"
#include "script/limits.h"

namespace {

using script_limits::kMaxPixelOffset;

// Pixel sums are made in 64 bits and narrowed here, so a very long line or text ends at the limit
// instead of wrapping round.
int32_t ClampPixel(int64_t value) { return static_cast<int32_t>(std::clamp(value, -kMaxPixelOffset, kMaxPixelOffset)); }

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// The painter's operator class: the delimiters without the apostrophe and the slash.
bool IsOperatorChar(char16_t c) { return c != u'\'' && c != u'/' && IsCodeDelimiter(c); }

// Index after a literal that opens at `i` (the line's end when it is not closed).
size_t SkipLiteral(const CodeString& s, size_t i, bool& closed) {
  const char16_t quote = s[i];
  for (++i; i < s.size(); ++i) {
    // An escaped character cannot close the literal: for "a\"b" opening at 0, the quote at 3 is
    // skipped and the one at 5 closes it, giving 6. A backslash that ends the line has nothing to
    // skip.
    if (s[i] == u'\\' && i + 1 < s.size()) {
      ++i;
    } else if (s[i] == quote) {
      closed = true;
      return i + 1;
    }
  }
  closed = false;
  return s.size();
}

// Index of the first "//" of a line, or its length.
size_t LineCommentStart(const CodeString& s) {
  // Written as i + 1 < size because size - 1 would wrap to a huge number on an empty line.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == u'/' && s[i + 1] == u'/') return i;
  return s.size();
}

}  // namespace

// Word moves, whole-word search and the colour runs all rest on this set, so a change here shifts
// all three. Letters of any alphabet, digits and the underscore are not in it and so belong to
// words.
bool IsCodeDelimiter(char16_t c) {
  switch (c) {
    case u'\t': case u' ': case u'!': case u'"': case u'&': case u'\'': case u'(': case u')': case u'*':
    case u'+': case u',': case u'-': case u'.': case u'/': case u':': case u';': case u'<': case u'=':
    case u'>': case u'?': case u'[': case u'\\': case u']': case u'^': case u'{': case u'|': case u'}':
    case u'~':
      return true;
    default:
      return false;
  }
}

// ---- Geometry ----------------------------------------------------------------------------------

int64_t CodeText::ColumnOffset(int32_t line, int32_t column) const {
  // A tab moves to the next multiple of kCodeTabCells; if that were 4, a tab after 5 cells would
  // end at (5 / 4 + 1) * 4 = 8. PointToPosition and TokenizeLine repeat this formula and must stay
  // in step with it, or clicks and colours drift from the caret. Columns outside the line count as
  // its nearer end.
  const CodeString& s = Line(line);
  const size_t end = std::min(static_cast<size_t>(std::max(column, 0)), s.size());
  int64_t cells = 0;
  for (size_t i = 0; i < end; ++i) cells = s[i] == u'\t' ? (cells / kCodeTabCells + 1) * kCodeTabCells : cells + 1;
  return cells * charWidth;
}

int64_t CodeText::LineWidth(int32_t line) const { return ColumnOffset(line, LineLength(line)); }

void CodeText::PointToPosition(int32_t x, int32_t y, int32_t& column, int32_t& line) const {
  const int64_t height = std::max(lineHeight, 1);
  // There must be at least one line, since the clamp needs an upper bound that is not below 0.
  // Points above or below the text give the first or last line.
  line = static_cast<int32_t>(std::clamp<int64_t>((int64_t(y) + scrollY) / height, 0, lineCount - 1));
  column = 0;
  if (x < kCodeGutterWidth) return;
  // Half a character is added so that a click goes to the nearer gap between characters. With a
  // width of 8, a point 3 pixels into the text gives a = 7 and column 0, while 5 pixels gives 9,
  // which passes the first cell's edge at 8 and gives column 1.
  const int64_t a = int64_t(x) + charWidth / 2 + scrollX - kCodeTextLeft;
  if (a < 0) return;
  const CodeString& s = Line(line);
  int64_t cells = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    cells = s[i] == u'\t' ? (cells / kCodeTabCells + 1) * kCodeTabCells : cells + 1;
    if (cells * charWidth >= a) {
      column = static_cast<int32_t>(i);
      return;
    }
  }
  column = static_cast<int32_t>(s.size());
}

CodeRect CodeText::AreaRect(const CodeArea& area) const {
  // The x of column 0 after horizontal scrolling. Only the caret and bracket cells use it; the
  // other kinds span fixed edges that do not move with scrollX.
  const int64_t x0 = int64_t(kCodeTextLeft) - scrollX;
  int64_t left = kCodeTextLeft, right = clientWidth, top = LineTop(area.line), bottom = top + lineHeight;
  switch (area.kind) {
    case CodeAreaKind::kAll:
      left = 0, top = 0, bottom = clientHeight;
      break;
    // A line's band (the error, the execution line, an open literal) starts at the gutter's edge,
    // left of the text: a repaint that left those pixels out would leave a strip of an old band.
    case CodeAreaKind::kLines:
      left = kCodeGutterWidth;
      bottom = LineTop(area.lastLine) + lineHeight;
      break;
    // Lines that move below an edit take their gutter marks along.
    case CodeAreaKind::kFromLine:
      left = 0;
      bottom = clientHeight;
      break;
    case CodeAreaKind::kCaret:
      left = x0 + ColumnOffset(area.line, area.column);
      right = left + 2;
      break;
    case CodeAreaKind::kGutterCell:
      left = 0, right = kCodeGutterWidth;
      break;
    case CodeAreaKind::kBracketCell:
      left = x0 + ColumnOffset(area.line, area.column);
      right = left + charWidth;
      break;
  }
  return {ClampPixel(left), ClampPixel(top), ClampPixel(right), ClampPixel(bottom)};
}

void CodeText::VisibleLines(int32_t& first, int32_t& last) const {
  const int64_t height = std::max(lineHeight, 1);
  first = static_cast<int32_t>(std::clamp<int64_t>(scrollY / height, 0, lineCount - 1));
  last = static_cast<int32_t>(std::min<int64_t>((int64_t(clientHeight) + height + scrollY - 1) / height, lineCount - 1));
}

// Selection columns may lie past a line's end and are cut to its length. The end column is
// exclusive, and a line with nothing to mark, such as an empty one inside the selection, gives
// false.
bool CodeText::SelectedSpan(int32_t line, int32_t& startColumn, int32_t& endColumn) const {
  if (!HasSelection() || line < selStartLine || line > selEndLine) return false;
  const int32_t length = LineLength(line);
  startColumn = line == selStartLine ? std::min(selStartColumn, length) : 0;
  endColumn = line == selEndLine ? std::min(selEndColumn, length) : length;
  return endColumn > startColumn;
}

void CodeText::UpdateScrollBars() {
  bool lowered = false;
  const int64_t height = int64_t(lineHeight) * lineCount;
  const int64_t highestY = std::max<int64_t>(0, height - clientHeight);
  // Positions are only ever lowered, when the text has shrunk or the window has grown: 50 lines of
  // 16 in a height of 300 allow at most 500, so a scrollY of 900 becomes 500. Nothing has shifted
  // the picture to match, hence the full repaint at the end.
  if (scrollY > highestY) scrollY = ClampPixel(highestY), lowered = true;
  const int64_t width = WidestLine();
  const int64_t highestX = std::max<int64_t>(0, width + 32 - clientWidth);
  if (scrollX > highestX) scrollX = ClampPixel(highestX), lowered = true;
  SetScrollBars({ClampPixel(height), clientHeight, scrollY},
                {ClampPixel(width + kCodeGutterWidth), clientWidth - kCodeGutterWidth, scrollX});
  if (lowered) InvalidateAll();
}

void CodeText::EnsureCaretVisible() {
  const int32_t oldX = scrollX, oldY = scrollY;
  int64_t p = ColumnOffset(caretLine, caretColumn);
  if (p - scrollX + kCodeTextLeft < 0) {
    // Goes right back to the line's start; the next test then scrolls right again if the caret
    // does not fit in that first stretch.
    scrollX = 0;
    p = int64_t(charWidth) * caretColumn;
  }
  if (int64_t(clientWidth) - kCodeTextLeft < p - scrollX + kCodeTextLeft + 2)
    scrollX = ClampPixel(scrollX + (p - scrollX + kCodeTextLeft) - clientWidth + 22);
  const int64_t top = LineTop(caretLine);
  if (top < 0) scrollY = ClampPixel(int64_t(caretLine) * lineHeight);
  else if (top + lineHeight > clientHeight) scrollY = ClampPixel((int64_t(caretLine) + 1) * lineHeight - clientHeight);
  if (scrollX == oldX && scrollY == oldY) return;
  // ScrollView gets old minus new, the way the picture moves. Sideways moves start at the text
  // because the gutter stays put; vertical ones start at 0 because its marks go with their lines.
  if (scrollX != oldX) ScrollView(oldX - scrollX, 0, kCodeTextLeft);
  if (scrollY != oldY) ScrollView(0, oldY - scrollY, 0);
  UpdateScrollBars();
}

void CodeText::Resize(int32_t width, int32_t height) {
  // The sizes must be stored first, as UpdateScrollBars works out the highest positions from them.
  clientWidth = width;
  clientHeight = height;
  ClosePopups(false);
  UpdateScrollBars();
}

// The position is taken as it is and the scroll bars are not told, so the caller must pass one
// that is within range.
void CodeText::ScrollVerticallyTo(int32_t position) {
  if (position == scrollY) return;
  const int32_t old = scrollY;
  scrollY = position;
  ClosePopups(false);
  ScrollView(0, old - position, 0);
}

void CodeText::ScrollHorizontallyTo(int32_t position) {
  if (position == scrollX) return;
  const int32_t old = scrollX;
  scrollX = position;
  ClosePopups(false);
  ScrollView(old - position, 0, kCodeGutterWidth);
}

void CodeText::Wheel(int32_t delta) {
  if (delta == 0) return;
  ClosePopups(false);
  const int64_t maximum = int64_t(lineHeight) * lineCount;
  // Only the sign of delta counts. The step is a tenth of the view, so a height of 800 gives 80,
  // but not less than kCodeWheelLeastStep.
  const int64_t step = std::max<int64_t>(clientHeight / 10, kCodeWheelLeastStep);
  const int64_t wanted = delta > 0 ? int64_t(scrollY) - step : int64_t(scrollY) + step;
  const int32_t position = ClampPixel(std::clamp<int64_t>(wanted, 0, std::max<int64_t>(0, maximum - clientHeight)));
  const int32_t old = scrollY;
  scrollY = position;
  SetScrollBars({ClampPixel(maximum), clientHeight, scrollY},
                {ClampPixel(WidestLine() + kCodeGutterWidth), clientWidth - kCodeGutterWidth, scrollX});
  if (old != position) ScrollView(0, old - position, 0);
}

// ---- Colour runs -------------------------------------------------------------------------------

bool CodeText::IsKeyword(const char16_t* word, size_t length) const {
  for (int32_t k = 0; k < keywordCount && keywords; ++k) {
    const char16_t* keyword = keywords[k];
    size_t i = 0;
    while (i < length && keyword[i] == word[i]) ++i;
    // The word is not null-terminated, so both ends are checked: "in" does not match the keyword
    // "int". A shorter keyword stops the loop at its own terminator, so nothing past it is read.
    if (i == length && keyword[i] == 0) return true;
  }
  return false;
}

void CodeText::CorrectUnterminatedMark(int32_t line, bool drewOpenLiteral) {
  if (drewOpenLiteral && (unterminatedMark == -1 || unterminatedMark > line + 1)) {
    unterminatedMark = line + 1;
    InvalidateFrom(line + 1);
  } else if (!drewOpenLiteral && unterminatedMark == line + 1) {
    unterminatedMark = -1;
    InvalidateFrom(line + 1);
  }
}

// Cuts the line into colour runs from left to right and returns whether a literal was left open.
// Every branch moves i forward, which is what ends the loop. Blanks between runs make no token but
// still advance the cell, so each run carries its own cell position.
bool CodeText::TokenizeLine(int32_t line, std::vector<CodeToken>& tokens) const {
  tokens.clear();
  const CodeString& s = Line(line);
  const size_t n = s.size();
  int64_t cell = 0;
  size_t i = 0;
  bool openLiteral = false;
  // Adds a run and moves the cell position over it.
  auto add = [&](size_t start, size_t end, CodeTokenKind kind) {
    if (end <= start) return;
    tokens.push_back({static_cast<int32_t>(start), static_cast<int32_t>(end - start), cell, kind});
    for (size_t k = start; k < end; ++k) cell = s[k] == u'\t' ? (cell / kCodeTabCells + 1) * kCodeTabCells : cell + 1;
  };
  // The end of a block comment from `from` (after its "*/"), or the line's end.
  auto commentEnd = [&](size_t from) {
    for (size_t k = from; k + 1 < n; ++k)
      if (s[k] == u'*' && s[k + 1] == u'/') return k + 2;
    return n;
  };
  if (LineFlags(line) & LINE_IN_COMMENT) {
    i = commentEnd(0);
    add(0, i, CodeTokenKind::kComment);
  }
  while (i < n) {
    const char16_t c = s[i];
    if (c == u' ' || c == u'\t') {
      cell = c == u'\t' ? (cell / kCodeTabCells + 1) * kCodeTabCells : cell + 1;
      ++i;
    } else if (IsQuote(c)) {
      bool closed;
      const size_t end = SkipLiteral(s, i, closed);
      if (!closed) openLiteral = true;
      add(i, end, CodeTokenKind::kString);
      i = end;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
      add(i, n, CodeTokenKind::kComment);
      i = n;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      // The "*/" is looked for from the "/*" itself, so "/*/" is a whole comment here.
      const size_t end = commentEnd(i);
      add(i, end, CodeTokenKind::kComment);
      i = end;
    } else if (c == u'/' || IsOperatorChar(c)) {
      // The run stops at a double quote, which the operator class includes, so that a literal can
      // start there, and at a slash, so that a comment can. Blanks are in the class too: in "a =
      // b" the run is "= ".
      size_t end = i + 1;
      while (end < n && IsOperatorChar(s[end]) && s[end] != u'"') ++end;
      add(i, end, CodeTokenKind::kPlain);
      i = end;
    } else {
      // Only the leading letters a to z are compared with the keywords, so a word that starts with
      // a capital, a digit or an underscore goes straight to the plain run.
      size_t letters = i;
      while (letters < n && s[letters] >= u'a' && s[letters] <= u'z') ++letters;
      if (letters > i && IsKeyword(s.data() + i, letters - i)) {
        add(i, letters, CodeTokenKind::kKeyword);
        i = letters;
        continue;
      }
      size_t end = i + 1;
      while (end < n && !IsCodeDelimiter(s[end])) ++end;
      add(i, end, CodeTokenKind::kPlain);
      i = end;
    }
  }
  return openLiteral;
}

// ---- Brackets ----------------------------------------------------------------------------------

void CodeText::UpdateBracketMatch() {
  // The old pair is cleared before anything else, so each early return below leaves no bracket
  // marked. Its lines may have been deleted since, hence the check against lineCount.
  if (bracketLine[0] >= 0) {
    for (int k = 0; k < 2; ++k)
      if (bracketLine[k] < lineCount) Invalidate({CodeAreaKind::kBracketCell, bracketLine[k], bracketLine[k], bracketColumn[k]});
    bracketLine[0] = bracketLine[1] = -1;
  }
  const CodeString& s = Line(caretLine);
  if (s.empty()) return;
  const size_t caret = static_cast<size_t>(caretColumn);
  // Without a comment LineCommentStart gives the line's length, so this also returns for a caret
  // at or past the end. The reading of s[caret] below depends on that.
  if (caret >= LineCommentStart(s)) return;
  // Whether the caret is inside a block comment is found by replaying the line from its start,
  // beginning with the state the line inherits.
  bool inside = (LineFlags(caretLine) & LINE_IN_COMMENT) != 0;
  size_t j = 0;
  while (j < caret) {
    if (j + 1 < s.size() && ((!inside && s[j] == u'/' && s[j + 1] == u'*') || (inside && s[j] == u'*' && s[j + 1] == u'/'))) {
      inside = !inside;
      j += 2;
    } else {
      ++j;
    }
  }
  if (inside) return;
  static constexpr char16_t kOpen[] = u"([{", kClose[] = u")]}";
  int32_t column = 0, line = 0;
  bool found = false;
  for (int k = 0; k < 3 && !found; ++k) {
    if (s[caret] == kOpen[k]) found = FindClosingBracket(kOpen[k], kClose[k], column, line);
    else if (s[caret] == kClose[k]) found = FindOpeningBracket(kOpen[k], kClose[k], column, line);
  }
  if (!found) return;
  bracketLine[0] = caretLine, bracketColumn[0] = caretColumn;
  bracketLine[1] = line, bracketColumn[1] = column;
  for (int k = 0; k < 2; ++k) Invalidate({CodeAreaKind::kBracketCell, bracketLine[k], bracketLine[k], bracketColumn[k]});
}

// Counts only the given pair. In "f(a(b)c)" from column 1, the bracket at 3 raises the depth to 1,
// the one at 5 brings it back to 0, and the one at 7 makes it -1 and is the match.
bool CodeText::FindClosingBracket(char16_t open, char16_t close, int32_t& column, int32_t& line) const {
  int depth = 0;
  // Kept outside the line loop, because a block comment can run over several lines; a literal ends
  // with its line.
  bool inside = false;
  for (int32_t l = caretLine; l < lineCount; ++l) {
    const CodeString& s = Line(l);
    // Starts after the caret's own bracket, which would otherwise be counted as a nested one.
    size_t i = l == caretLine ? static_cast<size_t>(caretColumn) + 1 : 0;
    while (i < s.size()) {
      const char16_t c = s[i];
      if (inside) {
        if (c == u'*' && i + 1 < s.size() && s[i + 1] == u'/') inside = false, ++i;
        ++i;
      } else if (IsQuote(c)) {
        bool closed;
        i = SkipLiteral(s, i, closed);
      } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'/') {
        break;
      } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
        inside = true;
        i += 2;
      } else {
        if (c == open) ++depth;
        if (c == close && --depth < 0) {
          column = static_cast<int32_t>(i);
          line = l;
          return true;
        }
        ++i;
      }
    }
  }
  return false;
}

bool CodeText::FindOpeningBracket(char16_t open, char16_t close, int32_t& column, int32_t& line) const {
  int depth = 0;
  for (int32_t l = caretLine; l >= 0; --l) {
    const CodeString& s = Line(l);
    // Reading backward, a "//" would be met only after the text behind it, so that text is cut off
    // beforehand.
    size_t end = LineCommentStart(s);
    if (l == caretLine) end = std::min(end, static_cast<size_t>(caretColumn));
    bool inside = false;
    // k is one past the character being looked at, so the unsigned index can reach 0 without
    // wrapping.
    for (size_t k = end; k > 0;) {
      const size_t j = k - 1;
      const char16_t c = s[j];
      if (inside) {
        if (c == u'*' && j > 0 && s[j - 1] == u'/') inside = false, --k;
        --k;
      } else if (c == u'/' && j > 0 && s[j - 1] == u'*') {
        inside = true;
        k -= 2;
      } else if (IsQuote(c)) {
        // Back to the previous same quote that no backslash escapes.
        size_t q = j;
        while (q > 0 && !(s[q - 1] == c && (q < 2 || s[q - 2] != u'\\'))) --q;
        // Continues before the opening quote, or ends the line when there is none. In f("(", x)
        // from column 8, the quote at 4 leads back to the one at 2, so the bracket at 3 is passed
        // over and the one at 1 matches.
        k = q > 0 ? q - 1 : 0;
      } else {
        if (c == close) ++depth;
        if (c == open && --depth < 0) {
          column = static_cast<int32_t>(j);
          line = l;
          return true;
        }
        --k;
      }
    }
  }
  return false;
}
