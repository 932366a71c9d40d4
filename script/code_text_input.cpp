// CodeText's input: key chords, typed characters, the timer tick, the mouse and word moves, as
// the editor window hands them over.
#include <algorithm>

#include "script/code_text.h"

using namespace code_keys;

// The character left of the caret decides whether a run of delimiters or of other characters is
// crossed, and the loop stops where that kind changes. Blanks are delimiters, so in "a = b"
// repeated calls go from 5 to 4, then 1, then 0. A column past the line's end counts as the end.
int32_t CodeText::WordLeft(int32_t line, int32_t column) const {
  const CodeString& s = Line(line);
  int32_t c = std::min(column, static_cast<int32_t>(s.size()));
  if (c <= 0) return c;
  const bool delimiter = IsCodeDelimiter(s[static_cast<size_t>(c - 1)]);
  while (c > 0 && IsCodeDelimiter(s[static_cast<size_t>(c - 1)]) == delimiter) --c;
  return c;
}

// Goes by the character at the caret, so "a = b" gives 0, 1, 4, 5. At or past the end the column
// comes back unchanged; crossing to the next line is left to MoveByKey.
int32_t CodeText::WordRight(int32_t line, int32_t column) const {
  const CodeString& s = Line(line);
  const int32_t length = static_cast<int32_t>(s.size());
  int32_t c = column;
  if (c >= length) return c;
  const bool delimiter = IsCodeDelimiter(s[static_cast<size_t>(c)]);
  while (c < length && IsCodeDelimiter(s[static_cast<size_t>(c)]) == delimiter) ++c;
  return c;
}

// The result is true only when OfferVerticalKey takes an up or down key; a key that was handled
// here still gives false.
bool CodeText::KeyDown(int key, bool ctrl, bool shift) {
  switch (key) {
    case kEscape:
      ClosePopups(false);
      return false;
    case kSpace:
      // CharTyped ignores characters while ctrl is down, so this chord does not also insert a
      // space.
      if (ctrl) ShowCompletion();
      return false;
    case kUp: case kDown:
      if (OfferVerticalKey(key == kUp ? -1 : 1)) return true;
      MoveByKey(key, ctrl, shift);
      return false;
    case kLeft: case kRight:
      MoveByKey(key, ctrl, shift);
      UpdateArgumentHint();
      return false;
    case kHome: case kEnd: case kPageUp: case kPageDown:
      MoveByKey(key, ctrl, shift);
      return false;
    case kDelete:
      ClosePopups(false);
      if (shift) Cut();
      else if (!readOnly && !HasSelection()) DeleteChar(caretColumn, caretLine);
      else if (!readOnly) Delete();
      return false;
    case kInsert:
      if (ctrl) Copy();
      else if (shift) Paste();
      return false;
    case kF9:
      ToggleBreakpoint(caretLine);
      return false;
    default:
      break;
  }
  if (!ctrl) return false;
  switch (key) {
    case 'D':
      return KeyDown(kDelete, false, shift);
    case 'C': Copy(); break;
    case 'V': Paste(); break;
    case 'X': Cut(); break;
    case 'Z': Undo(); break;
    case 'Y': Redo(); break;
    case 'A': SelectRange(0, GetTextLength()); break;
    case 'F': ShowFindDialog(); break;
    case 'H': ShowReplaceDialog(); break;
    default: break;
  }
  return false;
}

void CodeText::MoveByKey(int key, bool ctrl, bool shift) {
  ClosePopups(key == kLeft || key == kRight);
  // Done before the cases below can return early, so a key that cannot move the caret, such as
  // Left at the very start, still drops the selection.
  if (!shift && HasSelection()) SelectRange(-1, -1);
  const int32_t oldColumn = caretColumn, oldLine = caretLine;
  const int32_t length = LineLength(caretLine), last = lineCount - 1;
  const int32_t pageLines = lineHeight > 0 ? clientHeight / lineHeight : 0;
  int32_t column = caretColumn, line = caretLine;
  bool restartBlink = true, scroll = true, bracket = true;
  switch (key) {
    case kLeft:
      // Up and Down keep the column, so the caret may stand past the end of a shorter line. Left
      // then only brings it back: column 30 on a line of 12 becomes 12, and the next press gives
      // 11.
      if (caretColumn > length) {
        caretColumn = length;
        return;
      }
      if (column == 0) {
        if (line == 0) return;
        column = LineLength(--line);
      } else {
        column = ctrl ? WordLeft(line, column) : column - 1;
      }
      restartBlink = false;
      break;
    case kRight:
      if (column < length) column = ctrl ? WordRight(line, column) : column + 1;
      else if (line < last) column = 0, ++line;
      else return;
      restartBlink = false;
      break;
    case kUp:
      if (line == 0) return;
      --line;
      break;
    case kDown:
      if (line == last) return;
      ++line;
      break;
    case kHome:
      if (ctrl) {
        if (line == 0 && column == 0) return;
        column = 0, line = 0;
      } else {
        if (column == 0) return;
        column = 0;
      }
      break;
    case kEnd:
      if (ctrl) {
        if (line == last && column == LineLength(last)) return;
        line = last, column = LineLength(last);
      } else {
        if (column >= length) return;
        column = length;
      }
      break;
    case kPageUp:
      if (line == 0) return;
      if (ctrl) {
        line = std::clamp((scrollY + lineHeight - 1) / std::max(lineHeight, 1), 0, last);
        scroll = false;
      } else {
        line = std::max(line - pageLines, 0);
        restartBlink = bracket = false;
      }
      break;
    case kPageDown:
      if (line == last) return;
      if (ctrl) {
        line = std::clamp(static_cast<int32_t>((int64_t(scrollY) + clientHeight) / std::max(lineHeight, 1)), 0, last);
        scroll = false;
      } else {
        line = std::min(line + pageLines, last);
      }
      break;
    default:
      return;
  }
  const bool moved = column != oldColumn || line != oldLine;
  MoveCaretTo(column, line, restartBlink);
  if (bracket) UpdateBracketMatch();
  if (scroll) EnsureCaretVisible();
  if ((key == kPageUp || key == kPageDown) && !ctrl && (!shift || !moved)) InvalidateAll();
  // MoveCaretTo has replaced the caret by now, so the selection grows from the position saved at
  // the top.
  if (shift && moved) ExtendSelection(oldColumn, oldLine, column, line);
}

// True means the key was used up by the completion list or by indenting; an inserted or deleted
// character gives false, as an ignored one does.
bool CodeText::CharTyped(char16_t ch, bool ctrl, bool shift) {
  if (readOnly || ctrl) return false;
  if (ch == u'\r' && AcceptCompletion()) return true;
  if (ch == u'\t') {
    if (shift) {
      Unindent();
      return true;
    }
    if (HasSelection()) {
      Indent();
      return true;
    }
    InsertChar(ch);
  } else if (ch == u'\b') {
    DeleteChar(caretColumn - 1, caretLine);
  } else if (ch == u'\r' || ch >= u' ') {
    // Of the control characters that get this far only the carriage return is inserted; the others
    // leave the hint and the countdown alone.
    InsertChar(ch);
  } else {
    return false;
  }
  UpdateArgumentHint();
  // Each edit restarts the delay, so Tick opens the completion only after a pause in typing.
  completionCountdown = kCodeCompletionDelay;
  return false;
}

void CodeText::Tick() {
  if (undoGroupCountdown > 0) undoGroupCountdown -= kCodeTimerPeriod;
  const int32_t half = blinkPeriod / 2;
  const int32_t before = blinkPhase;
  blinkPhase += kCodeTimerPeriod;
  // Comparing the phase before and after the step makes the half-way redraw happen once per cycle,
  // even if a tick jumps over the exact half.
  if (before < half && blinkPhase >= half) {
    InvalidateCaret();
  } else if (blinkPhase >= blinkPeriod) {
    blinkPhase = 0;
    InvalidateCaret();
  }
  // A countdown above zero is armed. The tick that brings it to zero or below fires, and later
  // ticks skip it until it is set again.
  if (completionCountdown > 0) {
    completionCountdown -= kCodeTimerPeriod;
    if (completionCountdown <= 0) ShowCompletion();
  }
  if (hoverCountdown > 0) {
    hoverCountdown -= kCodeTimerPeriod;
    if (hoverCountdown <= 0) Notify(CEN_HOVER);
  }
}

void CodeText::MoveCaretToPoint(int32_t x, int32_t y, bool extend) {
  int32_t column, line;
  PointToPosition(x, y, column, line);
  if (column == caretColumn && line == caretLine) return;
  const int32_t oldColumn = caretColumn, oldLine = caretLine;
  MoveCaretTo(column, line, true);
  UpdateBracketMatch();
  if (extend) ExtendSelection(oldColumn, oldLine, column, line);
}

bool CodeText::MouseMove(int32_t x, int32_t y) {
  if (dragging) {
    MoveCaretToPoint(x, y, true);
  } else if (x != lastMousePoint[0] || y != lastMousePoint[1]) {
    hoverCountdown = kCodeHoverDelay;
  }
  lastMousePoint[0] = x;
  lastMousePoint[1] = y;
  return x < kCodeGutterWidth;
}

void CodeText::LeftButtonDown(int32_t x, int32_t y, bool extend) {
  TakeFocus();
  ClosePopups(false);
  if (x < kCodeGutterWidth && lineHeight > 0) {
    // Divided here rather than taken from PointToPosition, which clamps to the last line: a click
    // in the gutter below the text must not toggle that line's breakpoint.
    const int64_t line = (int64_t(y) + scrollY) / lineHeight;
    if (line >= 0 && line < lineCount) ToggleBreakpoint(static_cast<int32_t>(line));
  }
  // The old selection goes first, so an extending click selects from the caret to the point
  // instead of stretching the earlier range.
  SelectRange(-1, -1);
  MoveCaretToPoint(x, y, extend);
  dragging = true;
}
