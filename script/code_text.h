// CodeText: the window-free half of the script editor. It holds the lines with their flags, the
// caret, the selection and the undo ring, performs every edit, tracks block comments and unclosed
// literals, maps positions to pixels, tokenises lines for colouring, matches brackets, moves by
// words and keys, and finds and replaces text. The window (CodeEditor) learns through the virtual
// hooks what to redraw, notify, focus or close.
#pragma once
#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "script/gap_array.h"

// ---- Allocation of the editor's text. The standard allocator, except that a test may arm a
// countdown after which one allocation fails, to check that every edit survives running out of
// memory with its invariants whole.
struct CodeAllocationFault {
  // Allocations left before the failing one; -1 = none armed.
  static inline int64_t countdown = -1;
};

template <typename T>
struct CodeAllocator {
  using value_type = T;
  CodeAllocator() = default;
  template <typename U>
  CodeAllocator(const CodeAllocator<U>&) {}
  T* allocate(size_t n) {
    if (CodeAllocationFault::countdown >= 0 && CodeAllocationFault::countdown-- == 0) throw std::bad_alloc();
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  template <typename U>
  bool operator==(const CodeAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const CodeAllocator<U>&) const { return false; }
};

using CodeString = std::basic_string<char16_t, std::char_traits<char16_t>, CodeAllocator<char16_t>>;

// ---- Constants of the editor.
constexpr uint8_t LINE_BREAKPOINT = 1;
constexpr uint8_t LINE_IN_COMMENT = 2;
constexpr unsigned CODE_EDITOR_TIMER_ID = 8888;
constexpr int kCodeTimerPeriod = 100;          // ms between ticks of the editor's timer
constexpr int kCodeBlinkPeriod = 800;          // the caret shows during the first half
constexpr int kCodeUndoGroupTime = 2000;       // typing within this time shares one snapshot
constexpr int kCodeCompletionDelay = 500;      // completion is offered this long after a keystroke
constexpr int kCodeHoverDelay = 600;           // the mouse rests this long before a hover notice
constexpr int kCodeGutterWidth = 16;           // breakpoint column at the left edge
constexpr int kCodeTextLeft = 20;              // x of column 0 with no horizontal scroll
constexpr int kCodeTabCells = 4;               // tab stops every four character widths
constexpr int kCodeInitialCharWidth = 10;      // until the first paint measures the font
constexpr int kCodeInitialLineHeight = 18;
constexpr int kCodeWheelLeastStep = 32;        // one wheel notch scrolls at least this many pixels

// Notification codes in the high word of WM_COMMAND's wParam to the owner form.
constexpr uint16_t kCodeChangeNotification = 0x0300;
constexpr uint16_t kCodeSelectionNotification = 0x0702;
constexpr uint16_t CEN_HOVER = 0x1159;

// Find options (the process-wide g_findOptions has this shape).
constexpr int kFindDown = 1;
constexpr int kFindWholeWord = 2;
constexpr int kFindMatchCase = 4;
constexpr int kFindReplaceAll = 0x20;

// Virtual-key codes the editor answers (the Windows values).
namespace code_keys {
constexpr int kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B, kSpace = 0x20;
constexpr int kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kF9 = 0x78;
}  // namespace code_keys

// Tab, space and ! " & ' ( ) * + , - . / : ; < = > ? [ \ ] ^ { | } ~: where words end for word
// moves, completion and whole-word search.
bool IsCodeDelimiter(char16_t c);

// What the window must redraw (no background erase: painting covers everything).
enum class CodeAreaKind : uint8_t {
  kAll,          // the whole control
  kLines,        // the text area (x from the gutter's edge) of lines line .. lastLine
  kFromLine,     // the gutter and the text area from the top of `line` to the bottom of the client area
  kCaret,        // 2 pixels at (column, line)
  kGutterCell,   // the breakpoint cell of `line`
  kBracketCell,  // one character cell at (column, line)
};
struct CodeArea {
  CodeAreaKind kind;
  int32_t line;
  int32_t lastLine;
  int32_t column;
};
struct CodeRect {
  int32_t left, top, right, bottom;
};

struct CodeScrollBar {
  int32_t maximum;  // range 0 .. maximum
  int32_t page;
  int32_t position;
};

// A run of one colour on a line, for the painter: `cell` is its x in character cells from the text
// origin (tabs expanded).
enum class CodeTokenKind : uint8_t { kPlain, kKeyword, kString, kComment };
struct CodeToken {
  int32_t start;
  int32_t length;
  int64_t cell;
  CodeTokenKind kind;
};

class CodeText {
 public:
  struct UndoSnapshot {
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    int32_t caretColumn = 0;
    int32_t caretLine = 0;
    CodeString text;
  };

  CodeText();
  virtual ~CodeText() = default;
  CodeText(const CodeText&) = delete;
  CodeText& operator=(const CodeText&) = delete;

  // ---- Text exchange. SetText splits at CR, LF and CRLF (null or empty: one empty line), clears
  // breakpoints, the caret, the selection and the debugger's marks; it keeps the undo ring and the
  // modified flag and notifies nothing. A text stops at its first zero unit.
  void SetText(const char16_t* text);
  void SetText(const char16_t* text, size_t length);
  // The lines joined with CR LF, no break after the last; empty for one empty line.
  std::u16string GetText() const;
  int64_t GetTextLength() const;
  void OffsetToPosition(int64_t offset, int32_t& column, int32_t& line) const;
  // The selected text (columns clamped, and stored back clamped); empty without a selection.
  std::u16string GetSelectedText();

  const CodeString& Line(int32_t line) const { return lines_[static_cast<size_t>(line)].text; }
  int32_t LineLength(int32_t line) const { return static_cast<int32_t>(Line(line).size()); }
  uint8_t LineFlags(int32_t line) const { return lines_[static_cast<size_t>(line)].flags; }
  bool HasBreakpoint(int32_t line) const { return (LineFlags(line) & LINE_BREAKPOINT) != 0; }
  bool HasSelection() const { return selStartLine >= 0; }

  // ---- Caret and selection.
  void SetCaret(int32_t column, int32_t line);
  void SetSelection(int32_t column1, int32_t line1, int32_t column2, int32_t line2);
  void SelectRange(int64_t offset1, int64_t offset2);
  void ExtendSelection(int32_t oldColumn, int32_t oldLine, int32_t newColumn, int32_t newLine);

  // ---- Editing (the input paths test readOnly; these refuse nothing by themselves).
  void InsertChar(char16_t ch);
  void DeleteChar(int32_t column, int32_t line);
  void DeleteSelection();
  void InsertText(const char16_t* text);
  void InsertText(const char16_t* text, size_t length);
  // Replaces `length` characters at `start` of `line` with a text of one line and puts the caret
  // after it (completion accept; the caller takes the undo snapshot). Popups stay.
  void ReplaceWord(int32_t line, int32_t start, int32_t length, const char16_t* text, size_t textLength);
  void IndentLine(int32_t line);
  void UnindentLine(int32_t line);
  void Indent();
  void Unindent();
  void ToggleBreakpoint(int32_t line);
  void NotifyChange();
  // Removes the selection with an undo snapshot (the Delete key on a selection).
  void Delete();

  // ---- Undo ring.
  void SaveUndoSnapshot();
  void Undo();
  void Redo();
  void RestoreUndoSnapshot(const UndoSnapshot& snapshot);

  // ---- Input as the window receives it. KeyDown and CharTyped return true when the window
  // procedure returns 0 at once; otherwise the message goes on to the control's default handling.
  bool KeyDown(int key, bool ctrl, bool shift);
  bool CharTyped(char16_t ch, bool ctrl, bool shift);
  void Tick();
  // The gutter (true) or the text (false) is under the point.
  bool MouseMove(int32_t x, int32_t y);
  void LeftButtonDown(int32_t x, int32_t y, bool extend);
  void LeftButtonUp() { dragging = false; }
  // Scroll-bar and wheel moves: the new offsets, already limited by the bar.
  void ScrollVerticallyTo(int32_t position);
  void ScrollHorizontallyTo(int32_t position);
  void Wheel(int32_t delta);
  void Resize(int32_t width, int32_t height);

  // ---- Geometry (client pixels, summed in 64 bits and clamped for GDI).
  int64_t ColumnOffset(int32_t line, int32_t column) const;
  int64_t LineWidth(int32_t line) const;
  int64_t WidestLine() const { return widestCells_ * charWidth; }
  int64_t LineTop(int32_t line) const { return int64_t(line) * lineHeight - scrollY; }
  void PointToPosition(int32_t x, int32_t y, int32_t& column, int32_t& line) const;
  CodeRect AreaRect(const CodeArea& area) const;
  CodeRect GetLineRect(int32_t line) const { return AreaRect({CodeAreaKind::kLines, line, line, 0}); }
  // First and last line a paint of the client area visits.
  void VisibleLines(int32_t& first, int32_t& last) const;
  // The selected columns of a line, clamped to its text; false when none of it is selected.
  bool SelectedSpan(int32_t line, int32_t& startColumn, int32_t& endColumn) const;
  void UpdateScrollBars();
  void EnsureCaretVisible();
  // Colour runs of a line; true when a literal reaches the line's end unclosed.
  bool TokenizeLine(int32_t line, std::vector<CodeToken>& tokens) const;
  // The painter's correction of the unclosed-literal mark after drawing `line`.
  void CorrectUnterminatedMark(int32_t line, bool drewOpenLiteral);

  // ---- Brackets and words.
  void UpdateBracketMatch();
  bool FindClosingBracket(char16_t open, char16_t close, int32_t& column, int32_t& line) const;
  bool FindOpeningBracket(char16_t open, char16_t close, int32_t& column, int32_t& line) const;
  int32_t WordLeft(int32_t line, int32_t column) const;
  int32_t WordRight(int32_t line, int32_t column) const;

  // ---- Find and replace.
  bool Find(const char16_t* text, int options, int32_t& column, int32_t& line) const;
  // Replaces every occurrence from the start of the text; the count, or -1 when read-only.
  int32_t ReplaceAllCount(const char16_t* text, const char16_t* replacement, int options);
  // The report of a replace-all count: "Искомый текст больше не найден!" or "Произведено 3 замены".
  static std::u16string ReplaceAllMessage(int32_t count);

  // Every invariant of the model, and flags, widths and the mark equal to a fresh computation;
  // an empty text when all hold, else what failed.
  std::string CheckConsistency() const;

  // ---- Fields (read and written by the window and the owner, see CodeEditor).
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t completionCountdown = 0;
  int32_t hoverCountdown = 0;
  int32_t undoCount = 0;
  int32_t undoPosition = 0;
  bool undoTopIsNew = true;
  std::array<UndoSnapshot, 32> undoRing;
  int32_t charWidth = kCodeInitialCharWidth;
  int32_t lineHeight = kCodeInitialLineHeight;
  int32_t blinkPeriod = kCodeBlinkPeriod;
  int32_t blinkPhase = 0;
  int32_t undoGroupCountdown = 0;
  int32_t caretColumn = 0;
  int32_t caretLine = 0;
  int32_t selStartLine = -1, selStartColumn = -1;
  int32_t selEndLine = -1, selEndColumn = -1;
  int32_t anchorLine = -1, anchorColumn = -1;
  bool dragging = false;
  int32_t bracketLine[2] = {-1, -1};
  int32_t bracketColumn[2] = {-1, -1};
  int32_t lineCount = 1;
  int32_t lastMousePoint[2] = {0, 0};
  int32_t keywordCount = 0;
  const char16_t* const* keywords = nullptr;  // borrowed
  bool modified = false;
  bool readOnly = false;
  int32_t executionLine = -1;
  int32_t errorLine = -1;
  int32_t unterminatedMark = -1;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  // Line edits made so far (one per BeginEdit): what an operation costs the model, counted where
  // its shape matters (replace all edits a changed line once, however many hits it holds).
  int64_t editCount = 0;

 protected:
  // ---- Hooks: what the window does with the model's requests. Defaults do nothing.
  virtual void Invalidate(const CodeArea&) {}
  virtual void Notify(uint16_t) {}
  virtual void TakeFocus() {}
  // Stops the completion countdown; the window closes its popups too.
  virtual void ClosePopups(bool keepArgumentHint);
  virtual void ShowCompletion() {}
  // The completion popup takes Enter (true: accepted) and Up and Down (-1, +1; true: taken, by the
  // popup or by an argument hint that switched its list); an open hint follows typing and Left
  // and Right.
  virtual bool AcceptCompletion() { return false; }
  virtual bool OfferVerticalKey(int /*delta*/) { return false; }
  virtual void UpdateArgumentHint() {}
  virtual void ScrollView(int32_t /*dx*/, int32_t /*dy*/, int32_t /*fromX*/) {}
  virtual void SetScrollBars(const CodeScrollBar&, const CodeScrollBar&) {}
  virtual void Copy() {}
  virtual void Cut() {}
  virtual void Paste() {}
  virtual void ShowFindDialog() {}
  virtual void ShowReplaceDialog() {}

  void InvalidateCaret() { Invalidate({CodeAreaKind::kCaret, caretLine, caretLine, caretColumn}); }
  void InvalidateLine(int32_t line) { Invalidate({CodeAreaKind::kLines, line, line, 0}); }
  void InvalidateFrom(int32_t line) { Invalidate({CodeAreaKind::kFromLine, line, line, 0}); }
  void InvalidateAll() { Invalidate({CodeAreaKind::kAll, 0, 0, 0}); }

 private:
  struct LineRecord {
    CodeString text;
    uint8_t flags = 0;
    bool openLiteral = false;  // a quote opens a literal that reaches the line's end
    int64_t cells = 0;         // width in character cells, tabs expanded
  };
  using Lines = GapArray<LineRecord, CodeAllocator<LineRecord>>;

  // Every change of lines goes through BeginEdit(first, oldLast) ... EndEdit(newLast): lines
  // first..oldLast of the old text became first..newLast. All allocation happens before BeginEdit,
  // so an edit that fails leaves the text whole. EndEdit refreshes the widths and literal marks of
  // the new lines, retracks comment flags from `first` until a start state comes out unchanged,
  // and returns true when the lines after newLast show differently: a flag of theirs changed, or
  // the band of an open literal came, went or moved.
  // A line's marks (its breakpoint, the debugger's execution and error lines) stay with the
  // statement it holds: those of later lines move with them, those of old lines `first` and
  // `oldLast` go to the new lines CarryMarks names (both to `first` unless told; -1: they go with
  // the edit), those of the lines between go.
  void BeginEdit(int32_t first, int32_t oldLast);
  void CarryMarks(int32_t firstTo, int32_t lastTo) { editFirstTo_ = firstTo, editLastTo_ = lastTo; }
  bool EndEdit(int32_t newLast);
  // Where a line's statement starts, by which its marks are carried: the column of its first
  // character that is not a blank; -1 for a blank line.
  int32_t StatementStart(int32_t line) const;
  // Where the marks of old lines go when a restored text replaces the present one (see
  // RestoreUndoSnapshot); -1 for a line that is gone.
  std::vector<int32_t, CodeAllocator<int32_t>> RestoredLineMap(const char16_t* text, size_t length) const;
  void CountLine(const LineRecord& record, int sign);
  void FindWidest();
  int32_t FirstOpenFrom(int32_t line) const;
  void MoveCaretTo(int32_t column, int32_t line, bool restartBlink);
  // The caret to a hit-tested point (redraw, blink restart, bracket match); with `extend` the
  // selection follows from the old caret.
  void MoveCaretToPoint(int32_t x, int32_t y, bool extend);
  void ClearSelection();
  void ReplaceInLine(int32_t line, int32_t start, int32_t length, const char16_t* text, size_t textLength,
                     int32_t& endColumn, int32_t& endLine);
  // The text split at CR, LF and CRLF (at least one piece).
  static void SplitLines(const char16_t* text, size_t length, std::vector<CodeString, CodeAllocator<CodeString>>& pieces);
  static void SplitLines(const char16_t* text, std::vector<CodeString, CodeAllocator<CodeString>>& pieces);
  // Line `line` becomes the lines `made` (swapped out) in one edit, its marks going to the piece
  // `statementPiece`; returns the last of them.
  int32_t ReplaceLine(int32_t line, std::vector<CodeString, CodeAllocator<CodeString>>& made, size_t statementPiece);
  // Lines first..last become one line: first's text up to `from`, then last's from `to`.
  void JoinLines(int32_t first, size_t from, int32_t last, size_t to);
  static void BuildLines(Lines& into, const char16_t* text, size_t length);
  void AppendText(CodeString& out) const;
  void ChangeIndent(bool indent);
  void SetIndent(int32_t line, bool indent);
  void MoveByKey(int key, bool ctrl, bool shift);
  bool IsKeyword(const char16_t* word, size_t length) const;

  Lines lines_;
  // Edit bookkeeping: the first line with an open literal before the edit, and the edited range.
  int32_t firstOpen_ = -1;
  int32_t editFirst_ = 0, editOldLast_ = 0, editOldFirstOpen_ = -1;
  // The marks of the edit's first and last old lines, and the new lines they go to.
  bool editFirstBreakpoint_ = false, editLastBreakpoint_ = false;
  int32_t editFirstTo_ = 0, editLastTo_ = 0;
  // How many lines have each width (in cells), for the widest line at every edit. Should a node
  // fail to allocate, the count is dropped and the widest line is found by a scan instead.
  std::map<int64_t, int64_t, std::less<int64_t>, CodeAllocator<std::pair<const int64_t, int64_t>>> widthCounts_;
  bool widthCountsValid_ = false;
  int64_t widestCells_ = 0;
};
