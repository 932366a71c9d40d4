// CQelGrid: the toolkit's own table (frozen header rows, spans, selection, keys and mouse, column
// resizing, copy as text, in-place editors), its editors CGridEdit and CGridCombo, and
// CQelStringGrid, the grid that keeps its texts itself. The arithmetic is grid::GridModel.
#pragma once
#include <string>

#include "model/table_numbers.h"
#include "model/typed_number.h"
#include "platform/grid_model.h"
#include "ui/container.h"
#include "ui/edits.h"
#include "ui/list_controls.h"

class CQelGrid;

// QM_GRIDNOTIFY: wParam the code, lParam a GridNotifyRecord valid during the call.
enum GridNotifyCode : int {
  kGridDrawCell = 0,       // answer non-zero: the owner drew the content
  kGridCanSelect = 1,      // answer non-zero refuses the move
  kGridSelected = 2,
  kGridGetText = 3,        // answer: a text that stays the owner's, or 0
  kGridSetText = 4,
  kGridHeaderClick = 5,
  kGridEditorKind = 6,     // answer: 0 = the column's kind, else the kind
  kGridTakesNumber = 7,    // answer non-zero: the cell takes a number pasted into it (never opens anything)
};
struct GridNotifyRecord {
  CQelGrid* grid;
  int32_t column;
  int32_t row;
  HDC dc;                  // draw cell
  const RECT* rect;        // draw cell
  int32_t flags;           // draw cell: GridCellFlags; get text: kCellCopied for a copy
  const char16_t* text;    // set text: the new text or null
};
// kCellCopied: get text asks for the text Ctrl+C copies (a number the cell shows short, whole).
enum GridCellFlags : int32_t { kCellSelected = 1, kCellCurrent = 2, kCellHeader = 4, kCellCopied = 8 };
enum GridEditorKind : int32_t { kEditorText = 0, kEditorCombo = 1, kEditorList = 2, kEditorToggle = 3 };
constexpr char16_t kToggleOnText[] = u"1";

// The grid derives from the container (not the plain control) so that its in-place editors are
// made by the toolkit's ordinary constructors as its children; it lays out nothing itself.
class CQelGrid : public CQelContainer, public grid::GridModel {
 public:
  CQelGrid(CQelContainer* parent, bool fitWidth, uint32_t positionCode, int width, int height);
  ~CQelGrid() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual void SetSize(int columns, int rows);
  // The owner's part, which the plain grid asks the owner form about through QM_GRIDNOTIFY.
  virtual bool DrawCell(HDC dc, int column, int row, const RECT& rect, int flags);  // true: drawn
  virtual const char16_t* GetCellText(int column, int row);
  // The text a copy takes: the owner is asked as for the shown text, with kCellCopied set.
  virtual const char16_t* GetCellCopyText(int column, int row);
  virtual void SetCellText(int column, int row, const char16_t* text);
  virtual bool CanSelectCell(int column, int row);  // true refuses
  virtual void OnCellSelected(int column, int row);

  void SetColumnWidth(int column, int width);
  void SetColumnPickList(int column, const char16_t* text);
  void SelectCell(int column, int row);
  void SelectAll();
  void SetSelection(grid::CellRange range);
  bool GetCellRect(int column, int row, RECT* rect);
  void InvalidateCell(int column, int row);
  bool HitTest(int x, int y, int* column, int* row);
  void EnsureVisible(int column, int row);
  void ScrollGrid(int x, int y);
  void UpdateScrollBars();
  void CopySelection();
  // Pastes the clipboard's text into the cells from `at` rightwards and downwards, a table of
  // numbers read by the rule of pasted tables (model/table_numbers.h): a row of the text a row of
  // the grid, a cell a cell. Every cell it reaches must take a pasted number (TakesPastedNumber),
  // and rows beyond the last must be ones the grid adds (AddsRowsForPaste); else, or where the text
  // is no such table, nothing changes and a message box says which row and column of the text, or
  // that the cell at `at` takes no number.
  void PasteClipboardCells(grid::Cell at);
  void PasteCells(grid::Cell at, const TextTableReader& table);
  // The numbers of a table's text pasted at `at`, read as PasteCells reads them (a single number is
  // that cell's, never spread into the next).
  TableNumbers ReadPastedNumbers(grid::Cell at, const TextTableReader& table);
  // Whether the cell takes a pasted number; the plain grid asks its owner (kGridTakesNumber).
  virtual bool TakesPastedNumber(int column, int row);
  // What a column's pasted numbers must be, for the text a refused cell offers to type.
  virtual NumberFieldRule PastedNumberRule(int column) {
    (void)column;
    return {};
  }
  // Whether the grid adds rows at its end for a paste that reaches beyond it, and the adding.
  virtual bool AddsRowsForPaste() { return false; }
  virtual void AddRowsForPaste(int rows) { (void)rows; }
  // Opens the current cell's editor (or switches a toggle cell); EndEdit stores the editor's text,
  // DropEdit closes the editor without storing it.
  void BeginEdit();
  void EndEdit();
  void DropEdit();
  void ForgetEditor(CQelControl* closing);

  bool fitWidth;
  COLORREF headerColor, headerLight, headerDark;
  int32_t resizingColumn = -1;
  grid::Cell previousCell = {-1, -1};
  grid::Cell currentCell = {0, 0};
  grid::CellRange selection = {-1, -1, -1, -1};
  CQelFont* headerFont = nullptr;
  CQelControl* editor = nullptr;
  grid::Cell editCell = {-1, -1};
  int32_t editKind = 0;
  bool mouseSelecting = false;
  grid::Cell anchor = {0, 0};
  COLORREF headerTextColor, cellColor, cellTextColor;
  COLORREF selectionColor = 0xFF0000, selectionTextColor = 0xFFFFFF, gridLineColor = 0xCCCCCC;
  bool verticalLines = true, horizontalLines = true, columnResizing = true, headerHotTracking = false;
  bool rangeSelection = true, rowSelection = false, readOnly = true, editOnClick = true;

  static constexpr int kColumnResizeCursor = 10;
  static constexpr int kHeaderHotCursor = 13;
  static constexpr int kFocusInset = 2;   // focus rectangle and text inside the cell
  static constexpr int kToggleInset = 4;  // check box inside a toggle cell
  static constexpr int kComboHeight = 100;
  // Posted to the grid to close an editor outside the editor's own message (lParam: the editor).
  static constexpr UINT kEndEditPosted = WM_APP + 0x146;
  // Posted by an editor that was pasted a table of cells: the grid pastes it from the edit cell,
  // once the editor's own message is done (lParam: the editor).
  static constexpr UINT kPasteCellsPosted = WM_APP + 0x147;

 protected:
  LRESULT Notify(int code, int column, int row, HDC dc = nullptr, const RECT* rect = nullptr, int flags = 0,
                 const char16_t* text = nullptr);

 private:
  int ClientWidth();
  int ClientHeight();
  void Paint();
  void PaintCell(HDC dc, int column, int row, const RECT& rect);
  void OnKeyDown(WPARAM key);
  void TrackShift();
  void OnLButtonDown(int x, int y, LPARAM lParam);
  void OnMouseMove(int x, int y, LPARAM lParam);
  void EndMouseModes();
};

// Single-line editor over a cell; Enter, Escape, Up, Down and focus loss close it.
class CGridEdit : public CQelEdit {
 public:
  CGridEdit(CQelGrid* grid, const RECT& cell);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CQelGrid* grid;
};

// Combo-box editor over a cell, editable or list-only, filled from the column's pick list.
class CGridCombo : public CQelComboBox {
 public:
  CGridCombo(CQelGrid* grid, bool editable, const RECT& cell);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FillPickList(const char16_t* list);
  bool IsDropped() { return Send(CB_GETDROPPEDSTATE) != 0; }
  CQelGrid* grid;
  bool editable;
};

class CQelStringGrid : public CQelGrid {
 public:
  CQelStringGrid(CQelContainer* parent, bool fitWidth, uint32_t positionCode, int width, int height)
      : CQelGrid(parent, fitWidth, positionCode, width, height) {}
  ~CQelStringGrid() override;
  void SetSize(int columns, int rows) override;
  const char16_t* GetCellText(int column, int row) override;
  const char16_t* GetCellCopyText(int column, int row) override { return GetCellText(column, row); }
  void SetCellText(int column, int row, const char16_t* text) override;
  // Every cell below the header takes a pasted number while the grid is editable.
  bool TakesPastedNumber(int column, int row) override;
  // Moves the texts of the following rows up by one and drops the last row; the current cell and
  // the selection stay where they are.
  void DeleteRow(int row);

  grid::CellTexts texts;
};
