// Grid in a real window: keys, notification order, mouse drags through SendInput, header clicks
// and header repaint while scrolled, wheel, copying, pasting a table into cells, the in-place
// editors and the string grid.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "support/clipboard_html_ui.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/clipboard.h"
#include "ui/clipboard_text.h"
#include "ui/grid.h"
#include "ui/qel_messages.h"

namespace {

struct Notification {
  int code, column, row;
  std::u16string text;  // set text
  bool hasText;
};

// Owner form answering the grid's questions from a text table and recording every notification.
class GridOwner : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != QM_GRIDNOTIFY) return RecordingForm::WndProc(message, wParam, lParam);
    const auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
    const int code = static_cast<int>(wParam);
    Notification n = {code, record->column, record->row, u"", false};
    if (code == kGridSetText && record->text) {
      n.text = record->text;
      n.hasText = true;
    }
    if (code != kGridGetText && code != kGridDrawCell) notes.push_back(n);
    allCodes.push_back(code);
    switch (code) {
      case kGridGetText: {
        auto it = texts.find({record->column, record->row});
        return it == texts.end() ? 0 : reinterpret_cast<LRESULT>(it->second.c_str());
      }
      case kGridSetText:
        if (n.hasText) texts[{record->column, record->row}] = n.text;
        else texts.erase({record->column, record->row});
        if (stealFocus) SetFocus(hwnd);
        return 0;
      case kGridCanSelect:
        return refuse.count({record->column, record->row}) ? 1 : 0;
      case kGridEditorKind:
        return editorKindAnswer;
      case kGridTakesNumber:
        return takesNumber.count({record->column, record->row}) ? 1 : 0;
      case kGridDrawCell:
        if (colourHeaders && (record->flags & kCellHeader)) {
          HBRUSH brush = CreateSolidBrush(record->column % 2 ? 0x00FF00 : 0x0000FF);
          FillRect(record->dc, record->rect, brush);
          DeleteObject(brush);
          return 1;
        }
        return 0;
      default:
        return 0;
    }
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Notification& n : notes) codes.push_back(n.code);
    return codes;
  }
  const Notification* Last(int code) const {
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
      if (it->code == code) return &*it;
    }
    return nullptr;
  }
  int Count(int code) const {
    int count = 0;
    for (const Notification& n : notes) count += n.code == code;
    return count;
  }

  std::map<std::pair<int, int>, std::u16string> texts;
  std::vector<Notification> notes;    // without the paint-time codes 0 and 3
  std::vector<int> allCodes;
  std::map<std::pair<int, int>, bool> refuse;
  std::map<std::pair<int, int>, bool> takesNumber;
  LRESULT editorKindAnswer = 0;
  bool stealFocus = false;
  bool colourHeaders = false;
};

GridOwner* MakeGridOwner() {
  auto* form = new GridOwner;
  form->Create(nullptr, u"Таблица", MakePosition(100, 100), 520, 360, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  SetForegroundWindow(form->hwnd);
  SetActiveWindow(form->hwnd);
  PumpPending();
  return form;
}

// A shown grid of that size at (10, 10), 400 x 200 outside.
CQelGrid* MakeGrid(GridOwner* form, int columns, int rows, bool fitWidth = false) {
  auto* grid = new CQelGrid(form, fitWidth, MakePosition(10, 10), 400, 200);
  grid->SetSize(columns, rows);
  UpdateWindow(grid->hwnd);
  PumpPending();
  form->notes.clear();
  return grid;
}

void SetShift(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

void SetControl(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

void Key(HWND window, WPARAM key) { SendMessageW(window, WM_KEYDOWN, key, 0); }

// Real mouse input at a point of a window's client area.
void MouseAt(HWND window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof(input));
  PumpFor(30);
}

void Button(bool down) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof(input));
  PumpFor(30);
}

TEST(Grid, KeysMoveWithinBoundsAndOverSpans) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 4, 6);
  // (1, 2) spans two columns.
  grid->columnSpans[grid->Index(1, 2)] = 2;
  grid->columnSpans[grid->Index(2, 2)] = -1;
  struct Case {
    const char* name;
    grid::Cell from;
    WPARAM key;
    grid::Cell to;
  } cases[] = {
      {"up from the first data row", {1, 1}, VK_UP, {1, 1}},
      {"left from column 0", {0, 3}, VK_LEFT, {0, 3}},
      {"right over a span", {1, 2}, VK_RIGHT, {3, 2}},
      {"down into a span", {2, 1}, VK_DOWN, {1, 2}},
      {"right from the last column", {3, 4}, VK_RIGHT, {3, 4}},
      {"down from the last row", {0, 5}, VK_DOWN, {0, 5}},
      {"up", {2, 4}, VK_UP, {2, 3}},
  };
  SetShift(false);
  for (const Case& c : cases) {
    grid->SelectCell(c.from.column, c.from.row);
    Key(grid->hwnd, c.key);
    EXPECT_TRUE(grid->currentCell == c.to) << c.name << ": " << grid->currentCell.column << "," << grid->currentCell.row;
  }
  // Shift+Down twice from (0, 1) selects rows 1 to 3 of column 0.
  grid->SelectCell(0, 1);
  SetShift(true);
  Key(grid->hwnd, VK_DOWN);
  Key(grid->hwnd, VK_DOWN);
  SetShift(false);
  EXPECT_TRUE(grid->currentCell == (grid::Cell{0, 3}));
  EXPECT_EQ(grid->selection.left, 0);
  EXPECT_EQ(grid->selection.top, 1);
  EXPECT_EQ(grid->selection.right, 1);
  EXPECT_EQ(grid->selection.bottom, 4);
  // An arrow without Shift ends the extension.
  Key(grid->hwnd, VK_RIGHT);
  EXPECT_EQ(grid->selection.top, 3);
  EXPECT_EQ(grid->selection.bottom, 4);
  // Row selection widens to the whole row.
  grid->rowSelection = true;
  grid->SelectCell(2, 4);
  EXPECT_EQ(grid->selection.left, 0);
  EXPECT_EQ(grid->selection.right, 4);
  delete form;
}

TEST(Grid, NotificationOrderAndRefusedMove) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 30);
  grid->SelectCell(1, 2);
  EXPECT_EQ(form->Codes(), (std::vector<int>{kGridCanSelect, kGridSelected}));
  EXPECT_EQ(form->notes[0].column, 1);
  EXPECT_EQ(form->notes[0].row, 2);
  // Selecting a header cell moves to the first data row.
  form->notes.clear();
  grid->SelectCell(0, 0);
  EXPECT_TRUE(grid->currentCell == (grid::Cell{0, 1}));
  // A refused move leaves the current cell and the selection, but the grid has scrolled to it.
  form->refuse[{2, 25}] = true;
  form->notes.clear();
  grid->SelectCell(2, 25);
  EXPECT_EQ(form->Codes(), (std::vector<int>{kGridCanSelect}));
  EXPECT_TRUE(grid->currentCell == (grid::Cell{0, 1}));
  EXPECT_EQ(grid->selection.top, 1);
  EXPECT_GT(grid->scrollY, 0);
  // Painting offers each cell to the owner before asking for its text.
  grid->SelectCell(2, 24);
  RedrawWindow(grid->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  form->allCodes.clear();
  grid->InvalidateCell(2, 24);
  UpdateWindow(grid->hwnd);
  EXPECT_EQ(form->allCodes, (std::vector<int>{kGridDrawCell, kGridGetText}));
  // An edit asks for the editor kind, then the text; closing stores it.
  grid->readOnly = false;
  form->allCodes.clear();
  Key(grid->hwnd, VK_F2);
  ASSERT_NE(grid->editor, nullptr);
  SendMessageW(grid->editor->hwnd, WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  std::vector<int> codes;
  for (int code : form->allCodes) {
    if (code != kGridDrawCell && (code != kGridGetText || codes.empty() || codes.back() != kGridGetText)) {
      codes.push_back(code);
    }
  }
  EXPECT_EQ(codes, (std::vector<int>{kGridEditorKind, kGridGetText, kGridSetText, kGridGetText}));
  delete form;
}

TEST(Grid, DragsReleasedOutsideEndSelectionAndResizing) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 8);
  grid->editOnClick = false;
  // Selection drag from (0, 1) to (1, 3), released outside the form.
  MouseAt(grid->hwnd, 50, 30);
  Button(true);
  EXPECT_TRUE(grid->mouseSelecting);
  MouseAt(grid->hwnd, 150, 80);
  EXPECT_TRUE(grid->currentCell == (grid::Cell{1, 3}));
  EXPECT_EQ(grid->selection.left, 0);
  EXPECT_EQ(grid->selection.bottom, 4);
  MouseAt(grid->hwnd, 700, 500);
  Button(false);
  EXPECT_FALSE(grid->mouseSelecting);
  EXPECT_EQ(GetCapture(), nullptr);
  // Column edge dragged into the next column stops 8 pixels before its edge, released outside.
  MouseAt(grid->hwnd, 100, 10);
  Button(true);
  EXPECT_EQ(grid->resizingColumn, 0);
  MouseAt(grid->hwnd, 260, 10);
  EXPECT_EQ(grid->columnEdges[0], 192);
  EXPECT_EQ(grid->columnEdges[1], 200);
  EXPECT_EQ(grid->columnEdges[2], 300);
  MouseAt(grid->hwnd, 700, 10);
  Button(false);
  EXPECT_EQ(grid->resizingColumn, -1);
  MouseAt(grid->hwnd, 50, 10);
  EXPECT_EQ(grid->columnEdges[0], 192);
  delete form;
}

TEST(Grid, ScrolledHeaderClicksResizingAndRepaint) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 6, 40);
  form->colourHeaders = true;
  RedrawWindow(grid->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(grid->hwnd);
  EXPECT_EQ(GetPixel(dc, 75, 10), 0x0000FFu);  // column 0
  while (grid->scrollX <= 20) grid->Send(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  const int scrolled = grid->scrollX;
  ASSERT_LT(scrolled, 90);
  UpdateWindow(grid->hwnd);
  // The header follows the scroll: what was column 0 at x = 100 - scroll + 10 is column 1 now.
  EXPECT_EQ(GetPixel(dc, 100 - scrolled + 10, 10), 0x00FF00u);
  EXPECT_EQ(GetPixel(dc, 100 - scrolled - 5, 10), 0x0000FFu);
  ReleaseDC(grid->hwnd, dc);
  // A header click reports the column under the pointer and the header row.
  form->notes.clear();
  MouseAt(grid->hwnd, 250 - scrolled, 10);
  Button(true);
  Button(false);
  ASSERT_EQ(form->Count(kGridHeaderClick), 1);
  EXPECT_EQ(form->notes.back().column, 2);
  EXPECT_EQ(form->notes.back().row, 0);
  // The visible edge of a scrolled column still starts resizing.
  MouseAt(grid->hwnd, 300 - scrolled, 10);
  Button(true);
  EXPECT_EQ(grid->resizingColumn, 2);
  Button(false);
  // Wheel: one notch down scrolls 120 pixels.
  const int before = grid->scrollY;
  grid->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(grid->scrollY, before + 120);
  grid->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 1200), 0);
  EXPECT_EQ(grid->scrollY, 0);
  // The wheel closes an open editor, which would otherwise stay over another cell.
  grid->readOnly = false;
  grid->SelectCell(0, 1);
  Key(grid->hwnd, VK_RETURN);
  ASSERT_NE(grid->editor, nullptr);
  grid->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);  // as an edit passes it on
  EXPECT_EQ(grid->scrollY, 120);
  EXPECT_EQ(grid->editor, nullptr);
  delete form;
}

TEST(Grid, FitWidthStretchesTheLastColumnAndClamps) {
  GridOwner* form = MakeGridOwner();
  auto* grid = new CQelGrid(form, true, MakePosition(10, 10), 250 + 2, 200);  // static edge: 1 pixel each side
  grid->SetSize(2, 3);
  EXPECT_EQ(grid->columnEdges[1], grid->GetClientWidth());
  EXPECT_EQ(grid->ColumnWidth(1), grid->GetClientWidth() - 100);
  SetWindowPos(grid->hwnd, nullptr, 0, 0, 60, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(grid->ColumnWidth(1), grid::kMinimumColumnWidth);
  delete form;
}

TEST(Grid, ScrollBarPagesFollowTheClientWhenBarsAppear) {
  GridOwner* form = MakeGridOwner();
  struct Case {
    int columns, rows;
  } cases[] = {{3, 5}, {6, 5}, {3, 20}, {6, 20}};
  for (const Case& c : cases) {
    CQelGrid* grid = MakeGrid(form, c.columns, c.rows);
    SCROLLINFO h = {}, v = {};
    h.cbSize = v.cbSize = sizeof(SCROLLINFO);
    h.fMask = v.fMask = SIF_ALL;
    GetScrollInfo(grid->hwnd, SB_HORZ, &h);
    GetScrollInfo(grid->hwnd, SB_VERT, &v);
    EXPECT_EQ(h.nMax, 100 * c.columns);
    EXPECT_EQ(v.nMax, 23 * c.rows);
    // Windows keeps a page no larger than the range.
    EXPECT_EQ(static_cast<int>(h.nPage), std::min(grid->GetClientWidth() + 1, h.nMax + 1)) << c.columns << " x " << c.rows;
    EXPECT_EQ(static_cast<int>(v.nPage), std::min(grid->GetClientHeight() + 1, v.nMax + 1)) << c.columns << " x " << c.rows;
    delete grid;
  }
  delete form;
}

TEST(Grid, CtrlCCopiesTheSelectionAsText) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 4);
  form->texts = {{{0, 1}, u"a"}, {{1, 1}, u"b"}, {{0, 2}, u"c"}};
  grid->SetSelection({0, 1, 2, 3});
  SetControl(true);
  Key(grid->hwnd, 'C');
  SetControl(false);
  ASSERT_TRUE(OpenClipboard(grid->hwnd));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  std::u16string text = static_cast<const char16_t*>(GlobalLock(data));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_TRUE(text == u"a\tb\nc\t");
  delete form;
}

// ---- Editors.

TEST(GridEditing, TypedTextEnterDownEscapeAndEmpty) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  struct Case {
    const char* name;
    WPARAM closingKey;
    bool empty;  // select all and delete before closing
    bool stored;
    grid::Cell after;
  } cases[] = {
      {"Enter stores", VK_RETURN, false, true, {1, 2}},
      {"Down stores and moves", VK_DOWN, false, true, {1, 3}},
      {"Escape keeps the typed text", VK_ESCAPE, false, true, {1, 2}},
      {"emptied stores null", VK_RETURN, true, false, {1, 2}},
  };
  for (const Case& c : cases) {
    form->texts[{1, 2}] = u"abc";
    grid->SelectCell(1, 2);
    form->notes.clear();
    SetFocus(grid->hwnd);
    grid->Send(WM_CHAR, 'x', 0);
    PumpPending();
    ASSERT_NE(grid->editor, nullptr) << c.name;
    HWND edit = grid->editor->hwnd;
    EXPECT_TRUE(WindowText(edit) == u"x") << c.name;
    if (c.empty) SetWindowTextW(edit, L"");
    SendMessageW(edit, WM_KEYDOWN, c.closingKey, 0);
    PumpPending();
    EXPECT_EQ(grid->editor, nullptr) << c.name;
    EXPECT_FALSE(IsWindow(edit)) << c.name;
    ASSERT_EQ(form->Count(kGridSetText), 1) << c.name;
    const Notification* stored = form->Last(kGridSetText);
    EXPECT_EQ(stored->column, 1);
    EXPECT_EQ(stored->row, 2);
    EXPECT_EQ(stored->hasText, c.stored) << c.name;
    if (c.stored) {
      EXPECT_TRUE(stored->text == u"x") << c.name;
    }
    EXPECT_TRUE(grid->currentCell == c.after) << c.name;
    EXPECT_EQ(GetFocus(), grid->hwnd) << c.name;
  }
  delete form;
}

// Ctrl+V on the grid's current cell: into its editor, opened by a typed 9 (selected where
// `selectTyped`, as a cell's own text is when its editor opens), or onto the grid; false where no
// editor opened.
bool PasteOnCurrentCell(CQelGrid* grid, bool inEditor, bool selectTyped) {
  SetFocus(grid->hwnd);
  if (inEditor) {
    grid->Send(WM_CHAR, '9', 0);
    PumpPending();
    if (!grid->editor) return false;
    if (selectTyped) SendMessageW(grid->editor->hwnd, EM_SETSEL, 0, -1);
    SendMessageW(grid->editor->hwnd, WM_CHAR, 0x16, 0);  // Ctrl+V
  } else {
    SetControl(true);
    Key(grid->hwnd, 'V');
    SetControl(false);
  }
  PumpPending();
  return true;
}

// A table pasted into a cell (into its open editor, or with Ctrl+V on the grid) fills the cells from
// it, a line a row, a cell a cell, or changes nothing and says which row and column of the text.
TEST(GridEditing, PastedTableFillsTheCellsInPlaceOrIsRefused) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  for (int row = 1; row < 6; ++row)
    for (int column : {1, 2})
      if (!(column == 2 && row == 2)) form->takesNumber[{column, row}] = true;
  const std::u16string kRefusedHere = u"Не удалось вставить текст из буфера обмена: ";
  const std::u16string kNoNumberHere = kRefusedHere + u"выбранная ячейка таблицы не принимает чисел.";
  const struct {
    const char* name;
    std::u16string clipboard;
    grid::Cell at;
    bool inEditor;  // pasted into the cell's open editor (Ctrl+V there), else Ctrl+V on the grid
    std::map<std::pair<int, int>, std::u16string> texts;  // the cells after it
    std::u16string message;                                // empty: none
  } cases[] = {
      {"a Russian spreadsheet's rows", u"x\ty\r\n1,5\t1\u00A0250,5\r\n3\t-4\r\n", {1, 3}, true,
       {{{1, 3}, u"1.5"}, {{2, 3}, u"1250.5"}, {{1, 4}, u"3"}, {{2, 4}, u"-4"}}, u""},
      {"a column of lines", u"5\n6\n7\n", {1, 1}, false, {{{1, 1}, u"5"}, {{1, 2}, u"6"}, {{1, 3}, u"7"}}, u""},
      {"lines of grouped numbers on the last column", u"1 000\n-2 000,5\n", {2, 3}, false,
       {{{2, 3}, u"1000"}, {{2, 4}, u"-2000.5"}}, u""},
      {"lines of grouped numbers where two columns fit", u"1 000\r\n2 000\r\n3 000", {1, 1}, false,
       {{{1, 1}, u"1000"}, {{1, 2}, u"2000"}, {{1, 3}, u"3000"}}, u""},
      {"a Russian column in the editor", u"1 234,5\n2\u00A0345,25\n17,5", {1, 3}, true,
       {{{1, 3}, u"1234.5"}, {{1, 4}, u"2345.25"}, {{1, 5}, u"17.5"}}, u""},
      {"a paste on a cell that takes no number", u"5", {0, 1}, false, {}, kNoNumberHere},
      {"past the grid's edge", u"1\t2\n", {2, 3}, false, {},
       u"Не удалось разобрать текст в буфере обмена: строка 1, столбец 2: В строке 2 ячейки, а в таблице от ячейки "
       u"вставки до её края 1 столбец"},
      {"a cell that takes no number", u"1\t2\n3\t4\n", {1, 1}, true, {},
       kRefusedHere + u"строка 2, столбец 2: ячейка таблицы, куда пришлось это число, не принимает чисел"},
      {"past the last row", u"1\n2\n3\n", {1, 4}, false, {},
       kRefusedHere + u"строка 3, столбец 1: в таблице нет строки для этого числа"},
      {"an empty cell", u"1\t\n", {1, 1}, true, {},
       u"Не удалось разобрать текст в буфере обмена: строка 1, столбец 2: Пустая ячейка: в каждой ячейке таблицы "
       u"должно быть число"},
  };
  for (const auto& c : cases) {
    form->texts.clear();
    g_recordingDialogs.messages.clear();
    ASSERT_TRUE(WriteClipboardText(form->hwnd, c.clipboard.c_str(), c.clipboard.size())) << c.name;
    grid->SelectCell(c.at.column, c.at.row);
    ASSERT_TRUE(PasteOnCurrentCell(grid, c.inEditor, false)) << c.name;
    EXPECT_EQ(form->texts, c.texts) << c.name;
    EXPECT_EQ(g_recordingDialogs.messages,
              c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message})
        << c.name;
    // A refused paste leaves the cell being typed as it was; a taken one took its place.
    EXPECT_EQ(grid->editor != nullptr, c.inEditor && !c.message.empty()) << c.name;
    grid->EndEdit();
  }

  // One line is the editor's own paste, its line break left out; in a cell that takes no number
  // (a name) a text of several lines is refused with a word.
  ASSERT_TRUE(WriteClipboardText(form->hwnd, u"42\r\n", 4));
  g_recordingDialogs.messages.clear();
  grid->SelectCell(1, 1);
  grid->BeginEdit();
  ASSERT_NE(grid->editor, nullptr);
  SendMessageW(grid->editor->hwnd, WM_PASTE, 0, 0);
  PumpPending();
  EXPECT_TRUE(WindowText(grid->editor->hwnd) == u"42");
  grid->EndEdit();
  // A read-only grid takes no number anywhere, and says so.
  grid->readOnly = true;
  g_recordingDialogs.messages.clear();
  form->texts.clear();
  grid->SelectCell(1, 1);
  ASSERT_TRUE(PasteOnCurrentCell(grid, false, false));
  EXPECT_TRUE(form->texts.empty());
  EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{kNoNumberHere});
  grid->readOnly = false;
  g_recordingDialogs.messages.clear();
  ASSERT_TRUE(WriteClipboardText(form->hwnd, u"a\r\nb", 4));
  grid->SelectCell(0, 1);
  grid->BeginEdit();
  ASSERT_NE(grid->editor, nullptr);
  SendMessageW(grid->editor->hwnd, WM_PASTE, 0, 0);
  PumpPending();
  EXPECT_TRUE(WindowText(grid->editor->hwnd).empty());
  EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{kSeveralLinesRefusal});
  grid->EndEdit();
  delete form;
}

// A text pasted on a cell reads as one text wherever it goes: one number (a spreadsheet cell with
// its line end, thousands and all) is that cell's, by the user's own decimal mark where the text
// shows none, never spread into the next cell; a line that reads only as cells (a semicolon, a web
// page's table row) fills the cells from there; a clipboard holding only a web page's table pastes
// that table; a line that is no number (an expression) is the editor's own paste.
TEST(GridEditing, APastedNumberIsItsCellsAndAWebTableFillsCells) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  for (int row = 1; row < 6; ++row)
    for (int column : {1, 2}) form->takesNumber[{column, row}] = true;
  const std::u16string oneCell = UserDecimalMark() == u',' ? u"1.125" : u"1125";
  const std::string webRow = "<table><tr><td>1,5</td><td>-2</td></tr></table>";
  const struct {
    const char* name;
    std::u16string clipboard;  // empty: webRow as the clipboard's "HTML Format" alone
    bool inEditor;             // pasted into the cell's open editor, else Ctrl+V on the grid
    std::u16string editorText;  // the editor's text after the paste, where it stays open
    std::map<std::pair<int, int>, std::u16string> texts;
    int column = 1;  // the cell pasted on, in row 3
    HtmlBlockLength web = HtmlBlockLength::kOdd;
    const char* page = nullptr;  // the web page's fragment instead of webRow
  } cases[] = {
      {"one spreadsheet cell on the grid", u"1,125\r\n", false, u"", {{{1, 3}, oneCell}}},
      {"plain-space thousands on the grid", u"1 000\r\n", false, u"", {{{1, 3}, u"1000"}}},
      {"plain-space thousands on the last column", u"-3 226 761,4472", false, u"", {{{2, 3}, u"-3226761.4472"}}, 2},
      {"plain-space thousands in the editor", u"1 000.5", true, u"1000.5", {}},
      {"plain-space thousands in the last column's editor", u"1 000", true, u"1000", {}, 2},
      {"one spreadsheet cell in the editor", u"1,125\r\n", true, oneCell, {}},
      {"no-break thousands in the editor", u"1\u00A0250,5", true, u"1250.5", {}},
      {"thousands commas on the grid", u"1,234.5", false, u"", {{{1, 3}, u"1234.5"}}},
      {"a semicolon line in the editor", u"0,5;12", true, u"", {{{1, 3}, u"0.5"}, {{2, 3}, u"12"}}},
      {"a point and a comma in the editor", u"0.5,12", true, u"", {{{1, 3}, u"0.5"}, {{2, 3}, u"12"}}},
      {"a web page's row as text in the editor", u"<html><table><tr><td>3</td><td>4</td></tr></table></html>", true,
       u"", {{{1, 3}, u"3"}, {{2, 3}, u"4"}}},
      {"a web page's table alone (odd block), on the grid", u"", false, u"", {{{1, 3}, u"1.5"}, {{2, 3}, u"-2"}}},
      {"a web page's table alone (even block), on the grid", u"", false, u"", {{{1, 3}, u"1.5"}, {{2, 3}, u"-2"}}, 1,
       HtmlBlockLength::kEven},
      {"a web page's table alone (odd block), in the editor", u"", true, u"", {{{1, 3}, u"1.5"}, {{2, 3}, u"-2"}}},
      {"a web page's table alone (even block), in the editor", u"", true, u"", {{{1, 3}, u"1.5"}, {{2, 3}, u"-2"}}, 1,
       HtmlBlockLength::kEven},
      {"an expression is the editor's own paste", u"2*K", true, u"2*K", {}},
      {"a web page's number without a table, on the grid", u"", false, u"", {{{1, 3}, u"1000"}}, 1,
       HtmlBlockLength::kEven, "<p>1 000</p>"},
      {"a web page's number without a table, in the editor", u"", true, u"2.5", {}, 1, HtmlBlockLength::kOdd,
       "<span>2,5</span>"},
  };
  for (const auto& c : cases) {
    form->texts.clear();
    g_recordingDialogs.messages.clear();
    if (c.clipboard.empty()) {
      ASSERT_TRUE(PutHtmlOnlyOnClipboard(form->hwnd, c.page ? c.page : webRow, c.web)) << c.name;
    } else {
      ASSERT_TRUE(WriteClipboardText(form->hwnd, c.clipboard.c_str(), c.clipboard.size())) << c.name;
    }
    grid->SelectCell(c.column, 3);
    ASSERT_TRUE(PasteOnCurrentCell(grid, c.inEditor, true)) << c.name;
    EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{}) << c.name;
    EXPECT_EQ(form->texts, c.texts) << c.name;
    if (c.editorText.empty()) {
      EXPECT_EQ(grid->editor, nullptr) << c.name;
    } else {
      ASSERT_NE(grid->editor, nullptr) << c.name;
      EXPECT_TRUE(WindowText(grid->editor->hwnd) == c.editorText) << c.name << ": " << Utf8(WindowText(grid->editor->hwnd));
    }
    grid->EndEdit();
  }
  delete form;
}

// The menu a user opens on a cell's editor (a real right click) offers "Вставить" wherever Ctrl+V
// there would paste: a web page's table alone on the clipboard, which the item's click then pastes,
// in a cell that takes numbers; in one that takes none (a name) it is not offered.
TEST(GridEditing, TheEditorsMenuOffersPasteWhereCtrlVPastes) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  for (int column : {1, 2}) form->takesNumber[{column, 3}] = true;
  for (int column : {1, 0}) {
    ASSERT_TRUE(PutHtmlOnlyOnClipboard(form->hwnd, "<table><tr><td>4</td><td>5</td></tr></table>",
                                       HtmlBlockLength::kEven));
    form->texts.clear();
    grid->SelectCell(column, 3);
    grid->BeginEdit();
    ASSERT_NE(grid->editor, nullptr);
    bool menuShown = false, pasteOffered = false;
    DriveModal({[&] {
      HWND menuWindow = FindWindowW(L"#32768", nullptr);
      if (!menuWindow || !IsWindowVisible(menuWindow)) return false;
      menuShown = true;
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT item;
        if (GetMenuItemID(menu, i) != WM_PASTE || !GetMenuItemRect(nullptr, menu, i, &item)) continue;
        pasteOffered = (GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
        if (!pasteOffered) break;
        user_mouse::MoveScreen({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
        user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
        return true;
      }
      EndMenu();
      return true;
    }});
    RECT editor;
    GetClientRect(grid->editor->hwnd, &editor);
    user_mouse::MoveTo(grid->editor->hwnd, {editor.right / 2, editor.bottom / 2});
    user_mouse::SendButton(MOUSEEVENTF_RIGHTDOWN);
    user_mouse::SendButton(MOUSEEVENTF_RIGHTUP);
    for (int i = 0; i < 100 && !ModalStepsDone(); ++i) user_mouse::RunLoopFor(20);
    user_mouse::RunLoopFor(50);
    EXPECT_TRUE(menuShown) << column;
    EXPECT_EQ(pasteOffered, column == 1) << column;
    if (column == 1) {
      EXPECT_EQ(form->texts, (std::map<std::pair<int, int>, std::u16string>{{{1, 3}, u"4"}, {{2, 3}, u"5"}}));
    }
    grid->EndEdit();
  }
  delete form;
}

// A web page's line on the clipboard alone, pasted in an open editor of a cell that takes numbers:
// a number is put in place of the selection, as its plain text is; a line that is no number (an
// expression) goes in as the page shows it. (The expression did nothing and said nothing.)
TEST(GridEditing, AWebPagesLinePastedInTheEditorIsItsText) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  form->takesNumber[{1, 3}] = true;
  const struct {
    const char* page;
    std::u16string typed;
  } cases[] = {{"<p>2*K</p>", u"2*K"}, {"<span>1 000</span>", u"1000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(PutHtmlOnlyOnClipboard(form->hwnd, c.page, HtmlBlockLength::kEven));
    grid->SelectCell(1, 3);
    grid->BeginEdit();
    ASSERT_NE(grid->editor, nullptr);
    SendMessageW(grid->editor->hwnd, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(grid->editor->hwnd), c.typed);
    grid->DropEdit();
  }
  delete form;
}

TEST(GridEditing, CombosTogglesAndReadOnly) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 4, 6);
  grid->readOnly = false;
  grid->editorKind = {kEditorCombo, kEditorList, kEditorToggle, 4};
  grid->SetColumnPickList(0, u"mm\ncm\n");
  grid->SetColumnPickList(1, u"alpha\nbeta\nbetamax");
  form->texts[{1, 1}] = u"bet";
  form->texts[{0, 1}] = u"km";
  // Editable combo: three items, the cell's text in the edit part.
  grid->SelectCell(0, 1);
  Key(grid->hwnd, VK_RETURN);
  ASSERT_NE(grid->editor, nullptr);
  EXPECT_EQ(grid->editor->Send(CB_GETCOUNT), 3);
  EXPECT_TRUE(WindowText(grid->editor->hwnd) == u"km");
  // Its edit part holds the focus: losing it closes the editor once the combo has reported it.
  EXPECT_EQ(GetParent(GetFocus()), grid->editor->hwnd);
  form->notes.clear();
  SetFocus(form->hwnd);
  PumpPending();
  EXPECT_EQ(grid->editor, nullptr);
  EXPECT_EQ(form->Count(kGridSetText), 1);
  // List-only combo: the first item that begins with the text is chosen.
  grid->SelectCell(1, 1);
  Key(grid->hwnd, VK_F2);
  ASSERT_NE(grid->editor, nullptr);
  EXPECT_EQ(grid->editor->Send(CB_GETCURSEL), 1);
  form->notes.clear();
  SendMessageW(grid->editor->hwnd, WM_KEYDOWN, VK_RIGHT, 0);  // closes and moves right
  PumpPending();
  EXPECT_EQ(grid->editor, nullptr);
  ASSERT_EQ(form->Count(kGridSetText), 1);
  EXPECT_TRUE((form->texts[{1, 1}] == u"beta"));
  EXPECT_TRUE(grid->currentCell == (grid::Cell{2, 1}));
  // Toggle: Enter stores "1", Enter again removes it; no editor opens.
  Key(grid->hwnd, VK_RETURN);
  EXPECT_EQ(grid->editor, nullptr);
  EXPECT_TRUE((form->texts[{2, 1}] == u"1"));
  Key(grid->hwnd, VK_RETURN);
  EXPECT_EQ(form->texts.count({2, 1}), 0u);
  // Typed, only Space ticks it: a digit meant for a field elsewhere changes nothing.
  grid->Send(WM_CHAR, '7', 0);
  EXPECT_EQ(form->texts.count({2, 1}), 0u);
  EXPECT_EQ(grid->editor, nullptr);
  grid->Send(WM_CHAR, ' ', 0);
  EXPECT_TRUE((form->texts[{2, 1}] == u"1"));
  grid->Send(WM_CHAR, ' ', 0);
  EXPECT_EQ(form->texts.count({2, 1}), 0u);
  // Kind 4 opens nothing; the owner may choose the kind for a cell.
  grid->SelectCell(3, 1);
  Key(grid->hwnd, VK_RETURN);
  EXPECT_EQ(grid->editor, nullptr);
  form->editorKindAnswer = kEditorToggle;
  Key(grid->hwnd, VK_RETURN);
  EXPECT_TRUE((form->texts[{3, 1}] == u"1"));
  form->editorKindAnswer = 0;
  // Read-only: nothing edits, toggles included.
  grid->readOnly = true;
  grid->SelectCell(2, 2);
  form->notes.clear();
  Key(grid->hwnd, VK_RETURN);
  grid->Send(WM_CHAR, 'x', 0);
  EXPECT_EQ(grid->editor, nullptr);
  EXPECT_EQ(form->Count(kGridSetText), 0);
  delete form;
}

TEST(GridEditing, FocusStealingSetTextHandlerStoresOnce) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  form->stealFocus = true;
  grid->SelectCell(0, 1);
  grid->Send(WM_CHAR, 'q', 0);
  PumpPending();
  ASSERT_NE(grid->editor, nullptr);
  HWND edit = grid->editor->hwnd;
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  EXPECT_EQ(form->Count(kGridSetText), 1);
  EXPECT_EQ(grid->editor, nullptr);
  EXPECT_FALSE(IsWindow(edit));
  // Focus loss closes the editor too, and a form closed with an editor open leaves nothing behind.
  form->stealFocus = false;
  grid->SelectCell(0, 2);
  Key(grid->hwnd, VK_RETURN);
  ASSERT_NE(grid->editor, nullptr);
  SetFocus(form->hwnd);
  EXPECT_EQ(grid->editor, nullptr);
  EXPECT_EQ(form->Count(kGridSetText), 2);
  grid->SelectCell(0, 3);
  Key(grid->hwnd, VK_RETURN);
  ASSERT_NE(grid->editor, nullptr);
  delete form;
}

// A window shown over a cell's open editor, which takes the keyboard from it: the system's own box
// of a refusal closed by the user's Enter (the grid's when a pasted table runs into a cell that
// takes no number, the editor's own when a text of two lines is pasted into a cell that takes no
// number), and a modal form. The focus loss ended the edit: the typed text was stored and the
// keyboard, given back to an editor no longer there, was lost. The edit goes on: the editor with
// its text and the keyboard, nothing stored.
TEST(GridEditing, AWindowOverTheEditorLeavesTheEditAsItWas) {
  GridOwner* form = MakeGridOwner();
  CQelGrid* grid = MakeGrid(form, 3, 6);
  grid->readOnly = false;
  form->takesNumber[{1, 1}] = true;
  const auto pasteRefused = [](HWND edit) {
    PressEnterSoon();
    SendMessageW(edit, WM_CHAR, 0x16, 0);  // Ctrl+V
    PumpFor(100);
  };
  const struct {
    const char* name;
    grid::Cell cell;
    std::function<void(HWND edit)> showOver;
  } cases[] = {
      {"the grid's refusal", {1, 1}, pasteRefused},
      {"the editor's own refusal", {0, 1}, pasteRefused},
      {"a modal form", {0, 1},
       [form](HWND) {
         auto* dialog = new RecordingForm;
         dialog->Create(form, u"Диалог", QEL_POS_CENTERSCREEN, 200, 120, 0, false, false, true, true);
         PostMessageW(dialog->hwnd, WM_CLOSE, 1, 0);
         dialog->ShowModal();
         PumpPending();
       }},
  };
  // The system's own boxes for this test alone: a failed step must not leave them to the next tests.
  struct SystemBoxes {
    SystemBoxes() { SetUserDialogs(nullptr); }
    ~SystemBoxes() { SetUserDialogs(&g_recordingDialogs); }
  } systemBoxes;
  for (const auto& c : cases) {
    form->notes.clear();
    ASSERT_TRUE(WriteClipboardText(form->hwnd, u"1\r\n2\r\n", 6)) << c.name;
    grid->SelectCell(c.cell.column, c.cell.row);
    SetFocus(grid->hwnd);
    grid->Send(WM_CHAR, '9', 0);
    PumpPending();
    ASSERT_NE(grid->editor, nullptr) << c.name;
    HWND edit = grid->editor->hwnd;
    c.showOver(edit);
    EXPECT_TRUE(grid->editor && grid->editor->hwnd == edit) << c.name << ": the editor is still open";
    EXPECT_TRUE(IsWindow(edit) && WindowText(edit) == u"9") << c.name;
    EXPECT_EQ(GetFocus(), edit) << c.name << ": the keyboard in the editor";
    EXPECT_EQ(form->Count(kGridSetText), 0) << c.name << ": nothing stored";
    grid->EndEdit();
  }
  delete form;
}

// ---- String grid.

TEST(StringGrid, KeepsTextsByCellIndexAndDeletesRows) {
  GridOwner* form = MakeGridOwner();
  auto* grid = new CQelStringGrid(form, false, MakePosition(10, 10), 400, 200);
  grid->SetSize(2, 4);
  grid->SetCellText(0, 1, u"moved");
  grid->SetSize(3, 4);
  ASSERT_NE(grid->GetCellText(2, 0), nullptr);
  EXPECT_TRUE(std::u16string(grid->GetCellText(2, 0)) == u"moved");
  EXPECT_EQ(grid->GetCellText(0, 1), nullptr);
  EXPECT_EQ(grid->GetCellText(3, 0), nullptr);
  for (int r = 0; r < 4; ++r) {
    const std::u16string text = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + r));
    grid->SetCellText(1, r, text.c_str());
  }
  grid->DeleteRow(1);
  EXPECT_EQ(grid->rowCount, 3);
  EXPECT_TRUE(std::u16string(grid->GetCellText(1, 0)) == u"r0");
  EXPECT_TRUE(std::u16string(grid->GetCellText(1, 1)) == u"r2");
  EXPECT_TRUE(std::u16string(grid->GetCellText(1, 2)) == u"r3");
  grid->DeleteRow(3);  // beyond the rows: nothing
  EXPECT_EQ(grid->rowCount, 3);
  // Edited texts stay in the grid; the owner hears no set-text.
  grid->readOnly = false;
  grid->SelectCell(1, 1);
  form->notes.clear();
  grid->Send(WM_CHAR, 'z', 0);
  PumpPending();
  ASSERT_NE(grid->editor, nullptr);
  SendMessageW(grid->editor->hwnd, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(std::u16string(grid->GetCellText(1, 1)) == u"z");
  EXPECT_EQ(form->Count(kGridSetText), 0);
  delete form;
}

}  // namespace
