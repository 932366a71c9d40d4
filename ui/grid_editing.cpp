// In-place editing of grid cells (the edit and combo editors, toggle cells) and the string grid,
// which keeps its cell texts itself.
#include <cstdlib>
#include <optional>

#include "model/format.h"
#include "platform/wide.h"
#include "ui/clipboard_text.h"
#include "ui/edit_menu.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/qel_messages.h"

namespace {

// Places an editor exactly over the cell; it is created at the corner, since a partly scrolled-out
// cell starts outside the client area, where no position code reaches.
void PlaceOver(CQelControl* editor, const RECT& cell, int height) {
  if (editor->hwnd) {
    SetWindowPos(editor->hwnd, nullptr, cell.left, cell.top, cell.right - cell.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// A box, a system dialog or a modal form shown over the grid's form disables that form and takes
// the keyboard from the editor: the user has not left the cell. The edit goes on, its text not yet
// stored, and the keyboard comes back to the editor as that window goes: a paste the grid refuses
// with a box leaves the editor as it was, where the next keys type, paste again or end the edit.
bool FormHeldByModalWindow(HWND editor) {
  HWND form = GetAncestor(editor, GA_ROOT);
  return form && !IsWindowEnabled(form);
}

}  // namespace

// ---- Opening and closing editors.

void CQelGrid::BeginEdit() {
  EndEdit();
  if (readOnly || !hwnd) return;
  const grid::Cell cell = currentCell;
  if (IsHeaderRow(cell.row) || !Inside(cell.column, cell.row)) return;
  RECT r;
  if (!GetCellRect(cell.column, cell.row, &r)) return;
  editCell = cell;
  int kind = static_cast<int>(Notify(kGridEditorKind, cell.column, cell.row));
  if (!kind) kind = editorKind[cell.column];
  editKind = kind;
  switch (kind) {
    case kEditorText: {
      auto* edit = new CGridEdit(this, r);
      const char16_t* text = GetCellText(cell.column, cell.row);
      SetWindowTextW(edit->hwnd, AsWide(text ? text : u""));
      SetFocus(edit->hwnd);
      editor = edit;
      break;
    }
    case kEditorCombo:
    case kEditorList: {
      auto* combo = new CGridCombo(this, kind == kEditorCombo, r);
      combo->FillPickList(pickList[cell.column].c_str());
      const char16_t* text = GetCellText(cell.column, cell.row);
      if (kind == kEditorCombo) {
        SetWindowTextW(combo->hwnd, AsWide(text ? text : u""));
      } else if (text) {
        // An empty cell opens with nothing chosen: closing it then stores nothing new.
        const LRESULT index = combo->Send(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AsWide(text)));
        if (index != CB_ERR) combo->Send(CB_SETCURSEL, static_cast<WPARAM>(index));
      }
      SetFocus(combo->hwnd);
      editor = combo;
      break;
    }
    case kEditorToggle:
      SetCellText(cell.column, cell.row, GetCellText(cell.column, cell.row) ? nullptr : kToggleOnText);
      break;
    default:
      break;
  }
}

// The editor is detached before anything else: an owner whose set-text handler moves the focus
// brings the editor's focus loss back here, which must then find nothing open.
void CQelGrid::EndEdit() {
  if (!editor) return;
  CQelControl* closing = editor;
  editor = nullptr;
  char16_t* text = editKind == kEditorText ? static_cast<CGridEdit*>(closing)->GetText()
                                          : static_cast<CGridCombo*>(closing)->GetText();
  try {
    SetCellText(editCell.column, editCell.row, text);
  } catch (...) {
  }
  std::free(text);
  if (hwnd && closing->HasFocus()) SetFocus(hwnd);
  delete closing;
}

void CQelGrid::DropEdit() {
  if (!editor) return;
  CQelControl* closing = editor;
  editor = nullptr;
  if (hwnd && closing->HasFocus()) SetFocus(hwnd);
  delete closing;
}

// An editor window destroyed from outside (with the form around the grid) leaves no pointer behind.
void CQelGrid::ForgetEditor(CQelControl* closing) {
  if (editor == closing) editor = nullptr;
}

// ---- The editors.

CGridEdit::CGridEdit(CQelGrid* owner, const RECT& cell)
    : CQelEdit(owner, 0, MakePosition(0, 0), cell.right - cell.left, cell.bottom - cell.top, false, 0),
      grid(owner) {
  PlaceOver(this, cell, cell.bottom - cell.top);
}

LRESULT CGridEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Enter and Escape close the editor, not the dialog around the grid.
      return CQelEdit::WndProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case QM_OWNESCAPE:
      return 1;
    case WM_KILLFOCUS:
      if (!FormHeldByModalWindow(hwnd)) grid->EndEdit();  // deletes this object
      return 0;
    case WM_DESTROY:
      grid->ForgetEditor(this);
      break;
    case WM_CONTEXTMENU: {
      // The system's menu offers its paste for plain text alone; the paste below takes a web
      // table too, so the menu offers it whenever Ctrl+V here would paste.
      const bool takesTable = grid->TakesPastedNumber(grid->editCell.column, grid->editCell.row);
      ShowEditMenu(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                   IsClipboardFormatAvailable(CF_UNICODETEXT) || (takesTable && ClipboardHoldsTable()));
      return 0;
    }
    case WM_PASTE: {
      // Into a cell that takes numbers, a table's text is read as a paste on the cell reads it: one
      // number is this cell's (put in the place of the selection, as the number it reads); a table
      // of cells fills the cells from here, once this message is done. Only a line that is no table
      // of numbers and shows no cell separator (an expression, a name) is the edit's own paste; a
      // web page's line, which the edit cannot read, goes in as the page shows it (it did nothing).
      if (!grid->TakesPastedNumber(grid->editCell.column, grid->editCell.row)) break;
      std::optional<TextTableReader> table;
      if (ReadClipboardTable(hwnd, table) != ClipboardRead::kText) return 0;
      const std::u16string& text = table->Text();
      if (IsOneLine(text)) {
        const TableNumbers numbers = grid->ReadPastedNumbers(grid->editCell, *table);
        if (numbers.ok() && numbers.values.size() == 1) {
          Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(AsWide(FormatShortestNumber(numbers.values[0]).c_str())));
          return 0;
        }
        if (!numbers.ok() && text.find_first_of(u"\t;") == std::u16string::npos) {
          if (IsClipboardFormatAvailable(CF_UNICODETEXT)) break;
          Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(AsWide(WithoutFinalLineBreak(text).c_str())));
          return 0;
        }
      }
      PostMessageW(grid->hwnd, CQelGrid::kPasteCellsPosted, 0, reinterpret_cast<LPARAM>(this));
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        grid->EndEdit();
        return 0;
      }
      if (wParam == VK_UP || wParam == VK_DOWN) {
        PostMessageW(grid->hwnd, WM_KEYDOWN, wParam, lParam);
        grid->EndEdit();
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelEdit::WndProc(message, wParam, lParam);
}

CGridCombo::CGridCombo(CQelGrid* owner, bool isEditable, const RECT& cell)
    : CQelComboBox(owner, 0, isEditable, MakePosition(0, 0), cell.right - cell.left,
                   CQelGrid::kComboHeight),
      grid(owner),
      editable(isEditable) {
  PlaceOver(this, cell, CQelGrid::kComboHeight);
}

void CGridCombo::FillPickList(const char16_t* list) {
  for (const std::u16string& item : grid::SplitPickList(list)) {
    Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWide(item.c_str())));
  }
}

LRESULT CGridCombo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return CQelComboBox::WndProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case QM_OWNESCAPE:
      return 1;
    case WM_KEYDOWN:
    case QM_KEYDOWN:
      // Over an open list Enter and Escape are the list's: Enter chooses the highlighted item,
      // Escape closes the list with the cell's choice shown again; the next one ends the edit.
      if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && !IsDropped()) {
        grid->EndEdit();
        return 0;
      }
      if (!editable && (wParam == VK_LEFT || wParam == VK_RIGHT) && !IsDropped()) {
        PostMessageW(grid->hwnd, WM_KEYDOWN, wParam, lParam);
        grid->EndEdit();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      // Leaving an open list (Tab, a click elsewhere) chooses nothing: the list closes cancelled,
      // showing the cell's choice again, before the edit ends with it.
      if (IsDropped()) Send(CB_SHOWDROPDOWN, FALSE);
      if (!FormHeldByModalWindow(hwnd)) grid->EndEdit();
      return 0;
    case WM_DESTROY:
      grid->ForgetEditor(this);
      break;
    case QM_COMMAND:
      // An editable combo's focus is on its edit part, whose focus loss the combo only reports;
      // the combo is still inside that report, so it is closed afterwards.
      if (HIWORD(wParam) == CBN_KILLFOCUS) {
        if (!FormHeldByModalWindow(hwnd))
          PostMessageW(grid->hwnd, CQelGrid::kEndEditPosted, 0, reinterpret_cast<LPARAM>(this));
        return 1;
      }
      break;
    default:
      break;
  }
  return CQelComboBox::WndProc(message, wParam, lParam);
}

// ---- String grid.

CQelStringGrid::~CQelStringGrid() {
  EndEdit();  // the grid's own destructor would store the text through the base SetCellText
  texts.Resize(0, 0);
}

void CQelStringGrid::SetSize(int columns, int rows) {
  EndEdit();
  if (columns < 0 || rows < 0 || static_cast<int64_t>(columns) * rows > grid::kMaxCells) return;
  texts.Resize(columns, rows);
  CQelGrid::SetSize(columns, rows);
}

const char16_t* CQelStringGrid::GetCellText(int column, int row) { return texts.Get(column, row); }

void CQelStringGrid::SetCellText(int column, int row, const char16_t* text) {
  if (texts.Set(column, row, text)) InvalidateCell(column, row);
}

void CQelStringGrid::DeleteRow(int row) {
  EndEdit();
  if (!texts.DeleteRow(row)) return;
  SetSize(columnCount, rowCount - 1);  // the texts already have the new size
}
