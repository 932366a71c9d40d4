// CodeText's text model: setting and reading the text, the edit bookkeeping (widths, comment
// flags, the unclosed-literal mark), caret and selection, typing, deleting, inserting, indenting
// and the undo ring.
#include "script/code_text.h"

#include <algorithm>

#include "model/format.h"
#include "script/limits.h"

namespace {

// Keeps the script as an array of line records, each with its text, its width in cells, an
// open-literal flag and flags for breakpoints and block comments. An edit builds its new strings
// first, then calls BeginEdit, swaps them in and calls EndEdit, which brings widths, marks and
// comment flags up to date. Only after that do the callers move the caret, invalidate, update the
// scroll bars and notify. Undo works on copies of the whole text, restored through SetText.
// CheckConsistency recomputes the derived values and compares them.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The block-comment state at the end of a line that starts in `inside`.
bool CommentStateAfter(const CodeString& s, bool inside) {
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    if (inside) {
      if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
        inside = false;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    const char16_t c = s[i];
    if (c == u'"' || c == u'\'') {
      // A backslash skips the character after it. A literal without its closing quote ends with
      // the line and does not affect the state of the next one.
      for (++i; i < n && s[i] != c; ++i)
        if (s[i] == u'\\' && i + 1 < n) ++i;
      ++i;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
      break;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      inside = true;
      i += 2;
    } else {
      ++i;
    }
  }
  return inside;
}

// A quote opens a literal that reaches the end of the line; comments do not count here.
bool HasOpenLiteral(const CodeString& s) {
  // Because comments are ignored, "// it's" counts as open here although CommentStateAfter stops
  // at the slashes.
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c != u'"' && c != u'\'') continue;
    for (++i; i < n && s[i] != c; ++i)
      if (s[i] == u'\\' && i + 1 < n) ++i;
    if (i >= n) return true;
  }
  return false;
}

// A tab goes to the next multiple of kCodeTabCells and takes at least one cell. If that were 4,
// "ab", a tab and "c" would count 1, 2, 4, 5.
int64_t CellsOf(const CodeString& s) {
  int64_t cells = 0;
  for (char16_t c : s) cells = c == u'\t' ? (cells / kCodeTabCells + 1) * kCodeTabCells : cells + 1;
  return cells;
}

// Tells InsertText and ReplaceWord when the repaint should reach below the edited line.
bool HoldsCommentPair(const CodeString& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if ((s[i] == u'/' && (s[i + 1] == u'*' || s[i + 1] == u'/')) || (s[i] == u'*' && s[i + 1] == u'/')) return true;
  return false;
}

// Leaves out "//", which has no effect beyond its own line; DeleteSelection asks only about pairs
// that can change the lines below.
bool HoldsBlockPair(const CodeString& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if ((s[i] == u'/' && s[i + 1] == u'*') || (s[i] == u'*' && s[i + 1] == u'/')) return true;
  return false;
}

// "/*", "*/" or "//" formed by the characters at a and b (either may be out of the line).
bool FormsPair(const CodeString& s, int64_t a, int64_t b) {
  if (a < 0 || b < 0 || static_cast<size_t>(a) >= s.size() || static_cast<size_t>(b) >= s.size()) return false;
  const char16_t l = s[static_cast<size_t>(a)], r = s[static_cast<size_t>(b)];
  return (l == u'/' && (r == u'*' || r == u'/')) || (l == u'*' && r == u'/');
}

// Text is cut at its first zero character, even when a longer length is given, because no line may
// hold one.
size_t LengthToZero(const char16_t* text, size_t length) {
  size_t n = 0;
  while (n < length && text[n]) ++n;
  return n;
}

// Splits at CR, LF and CRLF into pieces [begin, end) of text.
template <typename Visit>
void ForEachPiece(const char16_t* text, size_t length, Visit visit) {
  // There is always one piece more than there are breaks: "a\r\nb" gives "a" and "b", "a\n" gives
  // "a" and an empty piece, and an empty text gives one empty piece. This is why the text never
  // has fewer than one line.
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (!IsLineBreak(text[i])) continue;
    visit(start, i);
    if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  visit(start, length);
}

}  // namespace

CodeText::CodeText() { SetText(nullptr); }

void CodeText::ClosePopups(bool) { completionCountdown = 0; }

// ---- Edit bookkeeping --------------------------------------------------------------------------

void CodeText::CountLine(const LineRecord& record, int sign) {
  // widthCounts_ maps a width in cells to the number of lines that have it, so the widest line is
  // known without a scan. If an entry cannot be allocated, the whole map is dropped and FindWidest
  // scans the lines until SetText builds the map anew.
  if (!widthCountsValid_) return;
  try {
    if (sign > 0) {
      ++widthCounts_[record.cells];
    } else {
      auto found = widthCounts_.find(record.cells);
      if (found != widthCounts_.end() && --found->second <= 0) widthCounts_.erase(found);
    }
  } catch (const std::bad_alloc&) {
    widthCountsValid_ = false;
    widthCounts_.clear();
  }
}

void CodeText::FindWidest() {
  if (widthCountsValid_) {
    // The map is ordered by width, so its last key is the widest line.
    widestCells_ = widthCounts_.empty() ? 0 : widthCounts_.rbegin()->first;
    return;
  }
  widestCells_ = 0;
  for (size_t i = 0; i < lines_.size(); ++i) widestCells_ = std::max(widestCells_, lines_[i].cells);
}

int32_t CodeText::FirstOpenFrom(int32_t line) const {
  for (int32_t i = std::max(line, 0); i < lineCount; ++i)
    if (lines_[static_cast<size_t>(i)].openLiteral) return i;
  return -1;
}

// Opens an edit of lines first to oldLast while they still hold their old text: their widths leave
// the counts, and their end breakpoints and the first open literal are remembered. Callers
// allocate their strings and reserve line records before this call, so that running out of memory
// cannot leave the text half changed before EndEdit.
void CodeText::BeginEdit(int32_t first, int32_t oldLast) {
  ++editCount;
  editFirst_ = first;
  editOldLast_ = oldLast;
  editOldFirstOpen_ = firstOpen_;
  editFirstBreakpoint_ = HasBreakpoint(first);
  editLastBreakpoint_ = HasBreakpoint(oldLast);
  // By default the marks of both end lines go to the first line; callers that split or join lines
  // call CarryMarks afterwards to choose other places.
  editFirstTo_ = editLastTo_ = first;
  for (int32_t i = first; i <= oldLast; ++i) CountLine(lines_[static_cast<size_t>(i)], -1);
}

// Column of the first character that is not a blank, or -1 for a blank line. The edits compare it
// with the place of the cut to decide which line the marks follow.
int32_t CodeText::StatementStart(int32_t line) const {
  const CodeString& s = Line(line);
  for (size_t i = 0; i < s.size(); ++i)
    if (!IsBlank(s[i])) return static_cast<int32_t>(i);
  return -1;
}

// Closes the edit, whose lines now run from first to newLast. The result tells the caller whether
// lines below the edit look different and need a repaint too.
bool CodeText::EndEdit(int32_t newLast) {
  lineCount = static_cast<int32_t>(lines_.size());
  const int32_t first = editFirst_;
  // Marks: later lines' move with them (their flags with their records), the edited lines' go
  // where the edit carried them.
  for (int32_t i = first; i <= newLast; ++i) lines_[static_cast<size_t>(i)].flags &= ~LINE_BREAKPOINT;
  // A target outside the new lines, such as -1, drops the breakpoint. Breakpoints of lines
  // strictly between the two ends are not remembered and go with those lines.
  const auto placeBreakpoint = [&](bool set, int32_t to) {
    if (set && to >= first && to <= newLast) lines_[static_cast<size_t>(to)].flags |= LINE_BREAKPOINT;
  };
  placeBreakpoint(editFirstBreakpoint_, editFirstTo_);
  if (editOldLast_ != first) placeBreakpoint(editLastBreakpoint_, editLastTo_);
  const auto moved = [&](int32_t mark) {
    if (mark < first) return mark;
    if (mark > editOldLast_) return mark + (newLast - editOldLast_);
    if (mark == first) return editFirstTo_;
    return mark == editOldLast_ ? editLastTo_ : -1;
  };
  executionLine = moved(executionLine);
  errorLine = moved(errorLine);
  for (int32_t i = first; i <= newLast; ++i) {
    LineRecord& record = lines_[static_cast<size_t>(i)];
    record.cells = CellsOf(record.text);
    record.openLiteral = HasOpenLiteral(record.text);
    CountLine(record, 1);
  }
  FindWidest();

  // The first line with an open literal: before the edit it stays; else within the new lines; else
  // the old one moved by the change of line count, unless the edit removed it.
  const int32_t old = editOldFirstOpen_;
  // An open literal above the edit is still the first one, whatever the edit did.
  if (old >= 0 && old < first) {
    firstOpen_ = old;
  } else {
    firstOpen_ = -1;
    for (int32_t i = first; i <= newLast && firstOpen_ < 0; ++i)
      if (lines_[static_cast<size_t>(i)].openLiteral) firstOpen_ = i;
    // If the old first one lay below the edit, it only shifts. The rest of the text is scanned
    // only when the old one was among the edited lines and none of the new ones is open.
    if (firstOpen_ < 0 && old > editOldLast_) firstOpen_ = old + (newLast - editOldLast_);
    else if (firstOpen_ < 0 && old >= 0) firstOpen_ = FirstOpenFrom(newLast + 1);
  }
  const int32_t oldMark = unterminatedMark;
  // The mark is the line after the literal, where the coloured band starts. For a literal on the
  // last line it equals lineCount, and no band shows.
  unterminatedMark = firstOpen_ >= 0 ? firstOpen_ + 1 : -1;

  // Comment flags: the lines after newLast held a consistent state before the edit, so tracking
  // stops at the first of them whose start state comes out unchanged.
  bool inside = (lines_[static_cast<size_t>(first)].flags & LINE_IN_COMMENT) != 0;
  // A band of an open literal that came, went or moved shows on the lines after the edit.
  bool laterChanged = unterminatedMark != oldMark;
  for (int32_t i = first; i < lineCount; ++i) {
    uint8_t& flags = lines_[static_cast<size_t>(i)].flags;
    const bool was = (flags & LINE_IN_COMMENT) != 0;
    if (i > newLast && was == inside) break;
    if (i > newLast) laterChanged = true;
    flags = static_cast<uint8_t>(inside ? flags | LINE_IN_COMMENT : flags & ~LINE_IN_COMMENT);
    inside = CommentStateAfter(lines_[static_cast<size_t>(i)].text, inside);
  }
  return laterChanged;
}

// ---- Text exchange -----------------------------------------------------------------------------

void CodeText::BuildLines(Lines& into, const char16_t* text, size_t length) {
  // The pieces are counted first so that the records are allocated once, then filled on a second
  // pass.
  size_t count = 0;
  ForEachPiece(text, length, [&](size_t, size_t) { ++count; });
  into.Reserve(count);
  into.InsertEmpty(0, count);
  size_t index = 0;
  bool inside = false;
  ForEachPiece(text, length, [&](size_t begin, size_t end) {
    LineRecord& record = into[index++];
    record.text.assign(text + begin, end - begin);
    // The flag records the state at the start of the line, before its own text is looked at.
    record.flags = inside ? LINE_IN_COMMENT : 0;
    inside = CommentStateAfter(record.text, inside);
  });
}

// A null text is allowed and gives one empty line.
void CodeText::SetText(const char16_t* text) {
  size_t length = 0;
  if (text)
    while (text[length]) ++length;
  SetText(text, length);
}

void CodeText::SetText(const char16_t* text, size_t length) {
  length = text ? LengthToZero(text, length) : 0;
  // The new lines are built aside and swapped in, so running out of memory while building them
  // leaves the old text in place.
  Lines built;
  BuildLines(built, text ? text : u"", length);
  lines_.Swap(built);
  lineCount = static_cast<int32_t>(lines_.size());
  firstOpen_ = -1;
  for (int32_t i = 0; i < lineCount; ++i) {
    LineRecord& record = lines_[static_cast<size_t>(i)];
    record.cells = CellsOf(record.text);
    record.openLiteral = HasOpenLiteral(record.text);
    if (record.openLiteral && firstOpen_ < 0) firstOpen_ = i;
  }
  // Clearing the counts also makes them valid again after an earlier allocation failure.
  widthCounts_.clear();
  widthCountsValid_ = true;
  for (int32_t i = 0; i < lineCount; ++i) CountLine(lines_[static_cast<size_t>(i)], 1);
  FindWidest();
  unterminatedMark = firstOpen_ >= 0 ? firstOpen_ + 1 : -1;
  // View, caret, selection and marks return to their starting state, and breakpoints are gone
  // because the records are new. The undo ring and the modified flag are not touched;
  // RestoreUndoSnapshot depends on the former.
  scrollX = scrollY = 0;
  caretColumn = caretLine = 0;
  selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
  executionLine = errorLine = -1;
  bracketLine[0] = bracketLine[1] = -1;
  UpdateScrollBars();
  InvalidateAll();
}

void CodeText::AppendText(CodeString& out) const {
  out.reserve(static_cast<size_t>(GetTextLength()));
  for (int32_t i = 0; i < lineCount; ++i) {
    // Lines are always joined by CRLF, whatever breaks the text came with.
    if (i > 0) out.append(u"\r\n");
    out.append(Line(i));
  }
}

std::u16string CodeText::GetText() const {
  std::u16string out;
  out.reserve(static_cast<size_t>(GetTextLength()));
  for (int32_t i = 0; i < lineCount; ++i) {
    if (i > 0) out.append(u"\r\n");
    out.append(Line(i).data(), Line(i).size());
  }
  return out;
}

int64_t CodeText::GetTextLength() const {
  // Each break counts as two characters, matching GetText: the lines "ab" and "c" give 2 + 2 + 1 =
  // 5.
  int64_t length = 2 * int64_t(lineCount - 1);
  for (int32_t i = 0; i < lineCount; ++i) length += LineLength(i);
  return length;
}

void CodeText::OffsetToPosition(int64_t offset, int32_t& column, int32_t& line) const {
  int64_t rest = offset;
  for (int32_t i = 0;; ++i) {
    const int64_t length = LineLength(i);
    if (length >= rest) {
      column = static_cast<int32_t>(std::max<int64_t>(rest, 0));
      line = i;
      return;
    }
    if (i == lineCount - 1) {
      column = static_cast<int32_t>(length);
      line = i;
      return;
    }
    rest -= length + 2;
  }
}

std::u16string CodeText::GetSelectedText() {
  std::u16string out;
  if (!HasSelection()) return out;
  // SetSelection does not limit columns to the line length, so the stored ends are cut back here
  // before they serve as indexes. This changes the selection itself, which is why the method is
  // not const.
  selStartColumn = std::min(selStartColumn, LineLength(selStartLine));
  selEndColumn = std::min(selEndColumn, LineLength(selEndLine));
  for (int32_t i = selStartLine; i <= selEndLine; ++i) {
    const CodeString& s = Line(i);
    const size_t from = i == selStartLine ? static_cast<size_t>(selStartColumn) : 0;
    const size_t to = i == selEndLine ? static_cast<size_t>(selEndColumn) : s.size();
    if (i > selStartLine) out.append(u"\r\n");
    // After the cut the end can fall on or before the start, and then the line adds nothing.
    if (to > from) out.append(s.data() + from, to - from);
  }
  return out;
}

// ---- Caret and selection -----------------------------------------------------------------------

void CodeText::MoveCaretTo(int32_t column, int32_t line, bool restartBlink) {
  // The caret is invalidated at both its old and its new place, otherwise the old one would stay
  // on the screen.
  InvalidateCaret();
  // The column is not limited to the line length, so the caret may stand beyond the text; editing
  // methods pull it back themselves.
  caretColumn = std::max(column, 0);
  caretLine = std::clamp(line, 0, lineCount - 1);
  if (restartBlink) blinkPhase = 0;
  InvalidateCaret();
}

void CodeText::SetCaret(int32_t column, int32_t line) {
  if (column == caretColumn && line == caretLine) return;
  MoveCaretTo(column, line, true);
  EnsureCaretVisible();
}

// All four fields at -1 is the only form of an empty selection; CheckConsistency rejects a partly
// cleared one.
void CodeText::ClearSelection() { selStartLine = selStartColumn = selEndLine = selEndColumn = -1; }

void CodeText::SetSelection(int32_t column1, int32_t line1, int32_t column2, int32_t line2) {
  ClosePopups(false);
  const bool had = HasSelection();
  const int32_t oldFirst = selStartLine, oldLast = selEndLine;
  // A negative line on either side clears the selection. If there was none, nothing is redrawn or
  // notified.
  if (line1 < 0 || line2 < 0) {
    if (!had) return;
    ClearSelection();
  } else {
    line1 = std::min(line1, lineCount - 1);
    line2 = std::min(line2, lineCount - 1);
    column1 = std::max(column1, 0);
    column2 = std::max(column2, 0);
    // The ends are stored in text order, which the loops over the selected lines rely on.
    if (line2 < line1 || (line2 == line1 && column2 < column1)) {
      std::swap(line1, line2);
      std::swap(column1, column2);
    }
    selStartLine = line1, selStartColumn = column1, selEndLine = line2, selEndColumn = column2;
  }
  // The old lines are redrawn as well as the new ones, since either set may lose or gain the
  // selection colour.
  if (had) Invalidate({CodeAreaKind::kLines, oldFirst, oldLast, 0});
  if (HasSelection()) Invalidate({CodeAreaKind::kLines, selStartLine, selEndLine, 0});
  Notify(kCodeSelectionNotification);
}

void CodeText::SelectRange(int64_t offset1, int64_t offset2) {
  // Either offset being negative clears the selection.
  if (offset1 < 0 || offset2 < 0) {
    SetSelection(-1, -1, -1, -1);
    return;
  }
  int32_t c1, l1, c2, l2;
  OffsetToPosition(offset1, c1, l1);
  OffsetToPosition(offset2, c2, l2);
  SetSelection(c1, l1, c2, l2);
}

void CodeText::ExtendSelection(int32_t oldColumn, int32_t oldLine, int32_t newColumn, int32_t newLine) {
  // Without an anchor (no selection, or one made by select-all, find or an insertion) the old
  // position anchors. An anchor that is neither end of the selection was left by an earlier one.
  const bool anchorAtAnEnd = (anchorLine == selStartLine && anchorColumn == selStartColumn) ||
                             (anchorLine == selEndLine && anchorColumn == selEndColumn);
  if (!HasSelection() || anchorLine < 0 || !anchorAtAnEnd) {
    anchorLine = oldLine;
    anchorColumn = std::min(oldColumn, LineLength(oldLine));
    selStartLine = selEndLine = anchorLine;
    selStartColumn = selEndColumn = anchorColumn;
  }
  newColumn = std::min(newColumn, LineLength(newLine));
  const int32_t os = selStartLine, osc = selStartColumn, oe = selEndLine, oec = selEndColumn;
  if (newLine < anchorLine || (newLine == anchorLine && newColumn < anchorColumn)) {
    selStartLine = newLine, selStartColumn = newColumn, selEndLine = anchorLine, selEndColumn = anchorColumn;
  } else {
    selStartLine = anchorLine, selStartColumn = anchorColumn, selEndLine = newLine, selEndColumn = newColumn;
  }
  // Only the lines between an old and a new end change their selected part.
  if (os != selStartLine || osc != selStartColumn)
    Invalidate({CodeAreaKind::kLines, std::min(os, selStartLine), std::max(os, selStartLine), 0});
  if (oe != selEndLine || oec != selEndColumn)
    Invalidate({CodeAreaKind::kLines, std::min(oe, selEndLine), std::max(oe, selEndLine), 0});
  Notify(kCodeSelectionNotification);
}

// ---- Editing -----------------------------------------------------------------------------------

void CodeText::NotifyChange() {
  TakeFocus();
  // The flag is set before the owner is told, so its handler already sees the text as modified.
  modified = true;
  Notify(kCodeChangeNotification);
}

void CodeText::InsertChar(char16_t ch) {
  // One snapshot covers a run of typing: while the countdown is above zero, further characters
  // join the same undo step. DeleteChar uses the same countdown, so typing and deleting in one run
  // are undone together.
  if (undoGroupCountdown <= 0) {
    SaveUndoSnapshot();
    undoGroupCountdown = kCodeUndoGroupTime;
  }
  // Goes before the caret is read, because removing a selection moves the caret to its start.
  DeleteSelection();
  const int32_t line = caretLine;
  const CodeString& text = Line(line);
  const int32_t length = static_cast<int32_t>(text.size());
  if (caretColumn > length) {
    caretColumn = length;
    UpdateBracketMatch();
  }
  const size_t caret = static_cast<size_t>(caretColumn);

  if (ch == u'\r') {
    size_t indent = 0;
    while (indent < text.size() && IsBlank(text[indent])) ++indent;
    // Blanks at the end of the line are not carried down, and an opening brace is recognised even
    // with blanks after it.
    size_t last = text.size();
    while (last > 0 && IsBlank(text[last - 1])) --last;
    const bool brace = last > 0 && text[last - 1] == u'{';
    // The new line repeats the indentation, with one more tab after a brace. Enter at the end of
    // "\tif (x) {" gives a line of two tabs with the caret at column 2.
    CodeString below(text, 0, indent);
    if (brace) below.push_back(u'\t');
    if (caret < last) below.append(text, caret, last - caret);
    CodeString above(text, 0, caret);
    // A statement that goes down whole takes its marks along (Enter before it inserts a line above).
    const int32_t statement = StatementStart(line);
    const int32_t marksTo = statement >= 0 && static_cast<size_t>(statement) >= caret ? line + 1 : line;
    lines_.Reserve(1);
    BeginEdit(line, line);
    CarryMarks(marksTo, marksTo);
    lines_[static_cast<size_t>(line)].text.swap(above);
    lines_.InsertEmpty(static_cast<size_t>(line) + 1, 1);
    lines_[static_cast<size_t>(line) + 1].text.swap(below);
    EndEdit(line + 1);
    caretLine = line + 1;
    caretColumn = static_cast<int32_t>(indent) + (brace ? 1 : 0);
    InvalidateFrom(line);
  } else {
    // A closing brace typed after nothing but blanks takes the place of the last blank. With two
    // tabs before the caret the line becomes one tab and the brace, and the caret stays at column
    // 2, now behind the brace.
    const bool dedent = ch == u'}' && caret > 0 && !text.empty() &&
                        std::all_of(text.begin(), text.begin() + static_cast<ptrdiff_t>(caret), IsBlank);
    CodeString changed(text);
    if (dedent) {
      changed[caret - 1] = u'}';
    } else {
      changed.insert(caret, 1, ch);
    }
    BeginEdit(line, line);
    lines_[static_cast<size_t>(line)].text.swap(changed);
    const bool laterChanged = EndEdit(line);
    if (!dedent) ++caretColumn;
    const CodeString& now = Line(line);
    const int64_t c = caretColumn - 1;  // the character before the caret
    // The typed character can form a comment pair with the one before it or the one after it, so
    // both sides are tested.
    const bool pair = FormsPair(now, c - 1, c) || FormsPair(now, c, c + 1);
    if (pair) InvalidateFrom(std::max(line - 1, 0));
    else if (laterChanged) InvalidateFrom(line);
    else InvalidateLine(line);
  }
  blinkPhase = 0;
  UpdateScrollBars();
  EnsureCaretVisible();
  NotifyChange();
  UpdateBracketMatch();
}

void CodeText::DeleteChar(int32_t column, int32_t line) {
  // The snapshot is taken before the selection or the character goes, so the undo step brings it
  // back.
  if (undoGroupCountdown <= 0) {
    SaveUndoSnapshot();
    undoGroupCountdown = kCodeUndoGroupTime;
  }
  // With a selection, only the selection is removed and the given position is ignored.
  if (HasSelection()) {
    DeleteSelection();
    return;
  }
  if (line < 0) return;
  if (column < 0) {
    if (line == 0) return;
    --line;
    column = LineLength(line);
  }
  if (line >= lineCount) return;
  caretColumn = std::min(column, LineLength(line));
  caretLine = line;
  UpdateBracketMatch();
  const CodeString& text = Line(line);
  const size_t at = static_cast<size_t>(caretColumn);
  if (at < text.size()) {
    const int64_t c = caretColumn;
    const bool pairBefore = FormsPair(text, c - 1, c) || FormsPair(text, c, c + 1);
    CodeString changed(text);
    changed.erase(at, 1);
    const bool pairAfter = FormsPair(changed, c - 1, c) || FormsPair(changed, c, c + 1);
    BeginEdit(line, line);
    lines_[static_cast<size_t>(line)].text.swap(changed);
    const bool laterChanged = EndEdit(line);
    if (pairBefore || pairAfter || laterChanged) InvalidateFrom(line);
    else InvalidateLine(line);
  } else if (line + 1 < lineCount) {
    JoinLines(line, text.size(), line + 1, 0);
    InvalidateFrom(line);
  } else {
    return;  // the end of the text: nothing to join
  }
  blinkPhase = 0;
  UpdateScrollBars();
  NotifyChange();
  UpdateBracketMatch();
}

void CodeText::DeleteSelection() {
  if (!HasSelection()) return;
  const int32_t first = selStartLine, last = selEndLine;
  // The search for comment pairs has to come first, while the selected text is still there.
  bool pair = false;
  for (int32_t i = first; i <= last && !pair; ++i) pair = HoldsBlockPair(Line(i));
  const int32_t firstLength = LineLength(first);
  if (first == last) {
    if (selStartColumn >= firstLength) return;
    const size_t from = static_cast<size_t>(selStartColumn);
    // The end is limited to the line and never falls before the start, so the difference below
    // cannot wrap round.
    const size_t to = std::max(from, std::min(static_cast<size_t>(selEndColumn), static_cast<size_t>(firstLength)));
    CodeString changed(Line(first));
    changed.erase(from, to - from);
    BeginEdit(first, first);
    lines_[static_cast<size_t>(first)].text.swap(changed);
    const bool laterChanged = EndEdit(first);
    caretColumn = selStartColumn;
    caretLine = first;
    ClearSelection();
    if (pair || laterChanged) InvalidateFrom(first);
    else InvalidateLine(first);
    UpdateScrollBars();
    NotifyChange();
  } else {
    // The line keeps what stands before the selection, and the last selected line contributes what
    // follows it; JoinLines removes the lines between.
    const size_t from = static_cast<size_t>(std::min(selStartColumn, firstLength));
    JoinLines(first, from, last, static_cast<size_t>(selEndColumn));
    caretColumn = static_cast<int32_t>(from);
    caretLine = first;
    ClearSelection();
    InvalidateFrom(first);
    UpdateScrollBars();
    TakeFocus();
    modified = true;
    Notify(kCodeChangeNotification);
  }
  // Bracket match and selection notification follow the change notification, when caret and text
  // agree again.
  UpdateBracketMatch();
  Notify(kCodeSelectionNotification);
  ClosePopups(false);
}

void CodeText::InsertText(const char16_t* text) {
  size_t length = 0;
  if (text)
    while (text[length]) ++length;
  InsertText(text, length);
}

void CodeText::SplitLines(const char16_t* text, size_t length, std::vector<CodeString, CodeAllocator<CodeString>>& pieces) {
  // Counting first lets the vector be sized once. The result has at least one piece, which
  // ReplaceLine needs.
  size_t count = 0;
  ForEachPiece(text, length, [&](size_t, size_t) { ++count; });
  pieces.assign(count, CodeString());
  size_t index = 0;
  ForEachPiece(text, length, [&](size_t begin, size_t end) { pieces[index++].assign(text + begin, end - begin); });
}

void CodeText::SplitLines(const char16_t* text, std::vector<CodeString, CodeAllocator<CodeString>>& pieces) {
  SplitLines(text, std::char_traits<char16_t>::length(text), pieces);
}

// Line first keeps its characters before `from`, takes on those of line last from `to` onwards,
// and the lines after it up to last are removed. Joining "int a;" at 4 with "b = 1;" at 0 gives
// "int b = 1;".
void CodeText::JoinLines(int32_t first, size_t from, int32_t last, size_t to) {
  const CodeString& head = Line(first);
  const CodeString& tail = Line(last);
  from = std::min(from, head.size());
  to = std::min(to, tail.size());
  CodeString joined(head, 0, from);
  joined.append(tail, to, CodeString::npos);
  // Each line's marks stay with its statement when the join keeps the statement's start; a blank
  // first line keeps its own when the last line brings none.
  const int32_t headStatement = StatementStart(first), tailStatement = StatementStart(last);
  const bool headStays = headStatement >= 0 && static_cast<size_t>(headStatement) < from;
  // The tail's statement survives only if it starts at or after the cut; if its first characters
  // are deleted, its marks do not follow.
  const bool tailStays = tailStatement >= 0 && static_cast<size_t>(tailStatement) >= to;
  BeginEdit(first, last);
  // A target of -1 lets the marks of that line go. Both lines may keep theirs, and then they meet
  // on the joined line.
  CarryMarks(headStays || (headStatement < 0 && !tailStays) ? first : -1, tailStays ? first : -1);
  lines_[static_cast<size_t>(first)].text.swap(joined);
  lines_.Erase(static_cast<size_t>(first) + 1, static_cast<size_t>(last - first));
  EndEdit(first);
}

// Puts the pieces in `made` in place of one line and returns the index of the last of them. `made`
// must not be empty, since pieces - 1 is unsigned. The pieces are swapped in, so `made` does not
// hold them afterwards.
int32_t CodeText::ReplaceLine(int32_t line, std::vector<CodeString, CodeAllocator<CodeString>>& made,
                              size_t statementPiece) {
  const size_t pieces = made.size();
  lines_.Reserve(pieces - 1);
  BeginEdit(line, line);
  // The line's marks go to the piece that holds its statement, limited to the last piece.
  const int32_t marksTo = line + static_cast<int32_t>(std::min(statementPiece, pieces - 1));
  CarryMarks(marksTo, marksTo);
  lines_.InsertEmpty(static_cast<size_t>(line) + 1, pieces - 1);
  for (size_t i = 0; i < pieces; ++i) lines_[static_cast<size_t>(line) + i].text.swap(made[i]);
  const int32_t endLine = line + static_cast<int32_t>(pieces) - 1;
  EndEdit(endLine);
  return endLine;
}

// Replaces `length` characters at `start` of `line` by the text, split into lines at its breaks;
// the end of the inserted text comes back in endColumn and endLine. Returns after EndEdit.
void CodeText::ReplaceInLine(int32_t line, int32_t start, int32_t length, const char16_t* text, size_t textLength,
                             int32_t& endColumn, int32_t& endLine) {
  const CodeString& old = Line(line);
  // Start and length are limited to the line, so a position beyond its end appends and a length
  // too great cuts only to the end.
  const size_t at = std::min(static_cast<size_t>(start), old.size());
  const size_t cut = std::min(static_cast<size_t>(length), old.size() - at);
  std::vector<CodeString, CodeAllocator<CodeString>> made;
  SplitLines(text, textLength, made);
  // This is measured before the rest of the line is added on. Inserting "xy" at column 3 ends at 3
  // + 2 = 5; inserting "x\r\nyz" there ends at column 2 of the next line, because the prefix stays
  // on the first piece.
  endColumn = static_cast<int32_t>((made.size() == 1 ? at : 0) + made.back().size());
  // A statement after the inserted text goes down with it (a paste before it).
  const int32_t statement = StatementStart(line);
  const size_t statementPiece = statement >= 0 && static_cast<size_t>(statement) >= at + cut ? made.size() - 1 : 0;
  // With a single piece, front and back are the same string, which gets the prefix before it and
  // the remainder after it.
  made.front().insert(0, old, 0, at);
  made.back().append(old, at + cut, CodeString::npos);
  endLine = ReplaceLine(line, made, statementPiece);
}

void CodeText::InsertText(const char16_t* text, size_t length) {
  DeleteSelection();
  // A null text still removes the selection, which Paste uses when the clipboard has no text. An
  // empty but non-null text goes through the whole edit.
  if (!text) return;
  length = LengthToZero(text, length);
  const int32_t line = caretLine;
  const int32_t column = std::min(caretColumn, LineLength(line));
  int32_t endColumn, endLine;
  ReplaceInLine(line, column, 0, text, length, endColumn, endLine);
  // The inserted text ends up selected with the caret behind it. No anchor is set, so a later
  // ExtendSelection starts from the caret's old position unless the stored anchor happens to be
  // one of these ends.
  selStartLine = line, selStartColumn = column, selEndLine = endLine, selEndColumn = endColumn;
  caretLine = endLine;
  caretColumn = endColumn;
  blinkPhase = 0;
  // New lines push everything below them down, so the whole view is redrawn; otherwise the repaint
  // is as small as the comment pairs allow.
  if (endLine != line) InvalidateAll();
  else if (HoldsCommentPair(Line(line))) InvalidateFrom(line);
  else InvalidateLine(line);
  UpdateScrollBars();
  EnsureCaretVisible();
  NotifyChange();
  UpdateBracketMatch();
  Notify(kCodeSelectionNotification);
}

void CodeText::ReplaceWord(int32_t line, int32_t start, int32_t length, const char16_t* text, size_t textLength) {
  int32_t endColumn, endLine;
  // Unlike InsertText, this neither removes a selection first nor selects the new text, and it
  // takes no undo snapshot.
  ReplaceInLine(line, start, length, text, LengthToZero(text, textLength), endColumn, endLine);
  caretLine = endLine;
  caretColumn = endColumn;
  blinkPhase = 0;
  if (endLine != line || HoldsCommentPair(Line(line))) InvalidateFrom(line);
  else InvalidateLine(line);
  UpdateScrollBars();
  EnsureCaretVisible();
  NotifyChange();
  UpdateBracketMatch();
}

// ---- Indentation -------------------------------------------------------------------------------

void CodeText::SetIndent(int32_t line, bool indent) {
  // Leading blanks are measured in cells and replaced by tabs alone. If kCodeTabCells were 4, six
  // spaces would be level 1, so indenting would give two tabs and unindenting none. Undo, repaint
  // and notification are left to the caller.
  const CodeString& text = Line(line);
  size_t blanks = 0;
  int32_t width = 0;
  for (; blanks < text.size() && IsBlank(text[blanks]); ++blanks)
    width = text[blanks] == u'\t' ? (width / kCodeTabCells + 1) * kCodeTabCells : width + 1;
  if (!indent && (text.empty() || blanks == 0)) return;
  const int32_t level = width / kCodeTabCells;
  // The lower limit keeps unindenting from going below zero, and the upper one stops the
  // indentation from growing without end.
  const int32_t tabs = std::clamp(indent ? level + 1 : level - 1, 0, script_limits::kMaxIndentTabs);
  CodeString changed(static_cast<size_t>(tabs), u'\t');
  changed.append(text, blanks, CodeString::npos);
  BeginEdit(line, line);
  lines_[static_cast<size_t>(line)].text.swap(changed);
  EndEdit(line);
}

void CodeText::IndentLine(int32_t line) { SetIndent(line, true); }
void CodeText::UnindentLine(int32_t line) { SetIndent(line, false); }

void CodeText::ChangeIndent(bool indent) {
  // One snapshot is taken for all the lines, so a single undo brings the whole block back.
  SaveUndoSnapshot();
  if (!HasSelection()) {
    SetIndent(caretLine, indent);
    InvalidateLine(caretLine);
  } else {
    for (int32_t i = selStartLine; i <= selEndLine; ++i) SetIndent(i, indent);
    // The old columns no longer fit the changed indentation, so the selection grows to whole
    // lines.
    selStartColumn = 0;
    selEndColumn = LineLength(selEndLine);
    Invalidate({CodeAreaKind::kLines, selStartLine, selEndLine, 0});
  }
  caretColumn = 0;
  UpdateScrollBars();
  NotifyChange();
}

void CodeText::Indent() { ChangeIndent(true); }
void CodeText::Unindent() { ChangeIndent(false); }

// A breakpoint is not part of the text: switching one neither marks the text as modified nor takes
// an undo snapshot, and only the gutter cell is redrawn. Lines outside the text are ignored.
void CodeText::ToggleBreakpoint(int32_t line) {
  if (line < 0 || line >= lineCount) return;
  lines_[static_cast<size_t>(line)].flags ^= LINE_BREAKPOINT;
  Invalidate({CodeAreaKind::kGutterCell, line, line, 0});
}

void CodeText::Delete() {
  if (readOnly || !HasSelection()) return;
  // Takes its own snapshot whatever the typing countdown says, so this deletion is an undo step of
  // its own.
  SaveUndoSnapshot();
  DeleteSelection();
}

// ---- Undo ring ---------------------------------------------------------------------------------

void CodeText::SaveUndoSnapshot() {
  if (readOnly) return;
  // The copy is complete before the ring is touched, so running out of memory here loses none of
  // the stored states.
  UndoSnapshot made;
  AppendText(made.text);
  // An empty text is not recorded.
  if (made.text.empty()) return;
  made.scrollX = scrollX, made.scrollY = scrollY, made.caretColumn = caretColumn, made.caretLine = caretLine;
  if (undoPosition > 0 || !undoTopIsNew) {
    // The states that could be redone and the restored one itself go.
    const int32_t drop = std::min(undoPosition + 1, undoCount);
    for (int32_t i = 0; i + drop < undoCount; ++i) std::swap(undoRing[static_cast<size_t>(i)], undoRing[static_cast<size_t>(i + drop)]);
    for (int32_t i = undoCount - drop; i < undoCount; ++i) undoRing[static_cast<size_t>(i)] = UndoSnapshot();
    undoCount -= drop;
    undoPosition = 0;
  }
  const int32_t ring = script_limits::kUndoRingSize;
  undoRing[ring - 1] = UndoSnapshot();
  // Shifts the entries one place back by swapping, which copies no text. The oldest was cleared
  // just before, and its empty place arrives at index 0 for the new snapshot.
  for (int32_t i = ring - 1; i > 0; --i) std::swap(undoRing[static_cast<size_t>(i)], undoRing[static_cast<size_t>(i - 1)]);
  undoRing[0] = std::move(made);
  // Says that entry 0 was taken ahead of an edit and not restored since, so the present text may
  // not be in the ring yet.
  undoTopIsNew = true;
  undoCount = std::min(undoCount + 1, ring);
}

void CodeText::Undo() {
  if (readOnly) return;
  // The first undo after an edit stores the present text so that Redo can return to it. With A in
  // the ring and B on the screen, the ring becomes B, A; position 1 restores A, and Redo goes back
  // to position 0 and restores B.
  if (undoTopIsNew && undoPosition == 0 && undoCount > 0) SaveUndoSnapshot();
  if (undoPosition + 1 < undoCount) {
    ++undoPosition;
    undoTopIsNew = false;
    RestoreUndoSnapshot(undoRing[static_cast<size_t>(undoPosition)]);
  }
}

void CodeText::Redo() {
  if (readOnly || undoPosition <= 0) return;
  // Entries are newest first, so a step towards 0 is a step forward in time.
  --undoPosition;
  undoTopIsNew = false;
  RestoreUndoSnapshot(undoRing[static_cast<size_t>(undoPosition)]);
}

// Gives for each present line its index in the text to be restored, or -1 if it has none there.
// From a, b, c, d to a, x, y, c, d the head is 1 and the tail 2: b keeps index 1, while c and d
// move from 2 and 3 to 3 and 4.
std::vector<int32_t, CodeAllocator<int32_t>> CodeText::RestoredLineMap(const char16_t* text, size_t length) const {
  std::vector<CodeString, CodeAllocator<CodeString>> restored;
  SplitLines(text, LengthToZero(text, length), restored);
  const int32_t oldCount = lineCount, newCount = static_cast<int32_t>(restored.size());
  // The lines both texts share at their start and at their end are the same statements; the
  // changed lines between keep their index while the restored text has a changed line there.
  int32_t head = 0;
  while (head < std::min(oldCount, newCount) && Line(head) == restored[static_cast<size_t>(head)]) ++head;
  int32_t tail = 0;
  // The tail may use only lines the head has not taken. From a, a to a, the head takes the one
  // line and the tail stays 0.
  while (tail < std::min(oldCount, newCount) - head &&
         Line(oldCount - 1 - tail) == restored[static_cast<size_t>(newCount - 1 - tail)])
    ++tail;
  std::vector<int32_t, CodeAllocator<int32_t>> map(static_cast<size_t>(oldCount), -1);
  for (int32_t i = 0; i < oldCount; ++i) {
    if (i < head) map[static_cast<size_t>(i)] = i;
    else if (i >= oldCount - tail) map[static_cast<size_t>(i)] = i + (newCount - oldCount);
    else if (i < newCount - tail) map[static_cast<size_t>(i)] = i;
  }
  return map;
}

void CodeText::RestoreUndoSnapshot(const UndoSnapshot& snapshot) {
  ClosePopups(false);
  // Breakpoints stay with their statements across the restore.
  std::vector<int32_t, CodeAllocator<int32_t>> breakpoints;
  // The map compares the present text with the snapshot, so it has to be made before SetText
  // replaces that text.
  const std::vector<int32_t, CodeAllocator<int32_t>> map = RestoredLineMap(snapshot.text.data(), snapshot.text.size());
  for (int32_t i = 0; i < lineCount; ++i)
    if (HasBreakpoint(i) && map[static_cast<size_t>(i)] >= 0) breakpoints.push_back(map[static_cast<size_t>(i)]);
  SetText(snapshot.text.data(), snapshot.text.size());
  // SetText has just set scroll position and caret to zero, so the saved values go in after it.
  scrollX = snapshot.scrollX;
  scrollY = snapshot.scrollY;
  caretColumn = std::max(snapshot.caretColumn, 0);
  caretLine = snapshot.caretLine;
  // A caret line outside the restored text is replaced by the start of the last line.
  if (caretLine < 0 || caretLine >= lineCount) caretColumn = 0, caretLine = lineCount - 1;
  // SetText made new records without breakpoints, so the mapped ones are set again. The execution
  // and error lines are not carried over and stay cleared.
  for (int32_t i : breakpoints)
    if (i < lineCount) lines_[static_cast<size_t>(i)].flags |= LINE_BREAKPOINT;
  // SetText updated the bars for scroll position zero; they are set again for the restored one.
  UpdateScrollBars();
  InvalidateAll();
  NotifyChange();
  UpdateBracketMatch();
  Notify(kCodeSelectionNotification);
}

// ---- Consistency -------------------------------------------------------------------------------

std::string CodeText::CheckConsistency() const {
  // Recomputes from the text alone what the edits maintain step by step, and returns the name of
  // the first rule that does not hold, or an empty string. The line count comes first because the
  // later checks use it as the bound for reading lines.
  if (lineCount < 1 || static_cast<size_t>(lineCount) != lines_.size()) return "line count";
  bool inside = false;
  int32_t firstOpen = -1;
  int64_t widest = 0;
  for (int32_t i = 0; i < lineCount; ++i) {
    const LineRecord& record = lines_[static_cast<size_t>(i)];
    for (char16_t c : record.text)
      if (IsLineBreak(c) || c == 0) return FormatString("line %d holds a break or a zero", i);
    // The flag is compared before the line's own text is scanned, since it describes the state at
    // the line's start.
    if (((record.flags & LINE_IN_COMMENT) != 0) != inside) return FormatString("comment flag of line %d", i);
    if ((record.flags & ~(LINE_IN_COMMENT | LINE_BREAKPOINT)) != 0) return FormatString("flags of line %d", i);
    inside = CommentStateAfter(record.text, inside);
    if (record.cells != CellsOf(record.text)) return FormatString("width of line %d", i);
    if (record.openLiteral != HasOpenLiteral(record.text)) return FormatString("literal of line %d", i);
    if (record.openLiteral && firstOpen < 0) firstOpen = i;
    widest = std::max(widest, record.cells);
  }
  // This holds whether the widest line came from the width counts or from the full scan.
  if (widest != widestCells_) return "widest line";
  if (firstOpen != firstOpen_ || unterminatedMark != (firstOpen >= 0 ? firstOpen + 1 : -1)) return "unterminated mark";
  // The caret column has no upper check, because the caret may stand beyond the end of its line.
  if (caretLine < 0 || caretLine >= lineCount || caretColumn < 0) return "caret";
  if (HasSelection()) {
    if (selEndLine >= lineCount || selStartColumn < 0 || selEndColumn < 0) return "selection outside the text";
    if (selEndLine < selStartLine || (selEndLine == selStartLine && selEndColumn < selStartColumn))
      return "selection order";
  } else if (selStartColumn != -1 || selEndLine != -1 || selEndColumn != -1) {
    return "cleared selection";
  }
  // An undo position other than 0 must point at an existing entry.
  if (undoCount < 0 || undoCount > script_limits::kUndoRingSize || undoPosition < 0 ||
      (undoCount > 0 && undoPosition >= undoCount))
    return "undo ring";
  return {};
}
