// The table blocks' program-side operations: the table a newly placed block starts with, their
// pictures (the characteristic or a waveform beside a small table icon), and their dialogs.
#include "blocks/tables_ui.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_form.h"
#include "app/table_transfer.h"
#include "blocks/block_pictures_ui.h"
#include "blocks/table_dialog_rules.h"
#include "blocks/text_table.h"
#include "model/format.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/clipboard.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/painter.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/user_dialogs.h"

namespace blk {

namespace {

constexpr COLORREF kTableFill = 0xCCFFCC;
constexpr COLORREF kShadowInk = 0x33CC33;
constexpr COLORREF kIconInk = 0x009900;
constexpr COLORREF kIconFill = 0xFFFFFF;
constexpr int kCurvePen = 2;
// Scales never shrink below this, so a table of zeros draws flat instead of dividing by zero.
constexpr double kSmallestScale = 1e-4;
// The icon: a 16-pixel grid, rows 3 pixels apart, one column line 7 pixels in.
constexpr int kIconSize = 16;
constexpr int kIconRowGap = 3;
constexpr int kIconRows = 4;
constexpr int kIconColumn = 7;

// The small table: a white grid with four row lines and one column line.
void DrawTableIcon(CQelPainter* painter, int left, int top) {
  painter->SetPen(PS_SOLID, 1, kIconInk);
  painter->SetBrush(kIconFill);
  HDC dc = painter->dc;
  Rectangle(dc, left, top, left + kIconSize, top + kIconSize);
  for (int row = 1; row <= kIconRows; ++row) DrawLine(dc, left, top + row * kIconRowGap, left + kIconSize, top + row * kIconRowGap);
  DrawLine(dc, left + kIconColumn, top, left + kIconColumn, top + kIconSize);
}

// Joins `to` from the pen's place: across then up or down for a step table, straight otherwise.
void JoinPoint(HDC dc, POINT from, POINT to, bool linear) {
  if (!linear) LineTo(dc, to.x, from.y);
  LineTo(dc, to.x, to.y);
}

}  // namespace

void TabletNonlinear::OnInsert() { InsertDefaultPoints(); }
void TabletGenerator::OnInsert() { InsertDefaultPoints(); }

void TabletNonlinear::Draw(CQelPainter* painter) {
  DrawBox(painter, kTableFill);
  DrawAxes(painter);
  HDC dc = painter->dc;
  painter->SetPen(PS_SOLID, 1, kShadowInk);
  DrawPolyline(dc, {{x + 20, y + 5}, {x + 20, y + 20}, {x + 5, y + 20}});

  // A cell that failed to evaluate (NaN or an infinity) has no place on the sketch: it is left out
  // and does not set the scales.
  std::vector<POINT2D> finite;
  for (int32_t i = 0; i < table.count; ++i)
    if (std::isfinite(table.points[i].x) && std::isfinite(table.points[i].y)) finite.push_back(table.points[i]);
  double f = kSmallestScale, e = kSmallestScale;
  for (const POINT2D& p : finite) {
    f = std::max(f, std::fabs(p.x));
    e = std::max(e, std::fabs(p.y));
  }
  const double g = height / 2 - 13;
  const int cx = x + width / 2, cy = y + height / 2;
  painter->SetPen(PS_SOLID, kCurvePen, kInkBlue);
  // One half of the figure: `side` 1 draws the points as they are, -1 mirrored through the origin.
  auto drawHalf = [&](int side, bool fromOrigin) {
    if (finite.empty()) return;
    auto place = [&](const POINT2D& p) {
      return POINT{cx + side * PixelOf(std::trunc(g * p.x / f)), cy - side * PixelOf(std::trunc(g * p.y / e))};
    };
    POINT at = place(finite[0]);
    size_t next = 1;
    if (fromOrigin) {
      MoveToEx(dc, cx, cy, nullptr);
      JoinPoint(dc, {cx, cy}, at, linear);
    } else {
      MoveToEx(dc, symmetric ? at.x : at.x - 3, at.y, nullptr);
      LineTo(dc, at.x, at.y);
    }
    for (; next < finite.size(); ++next) {
      const POINT to = place(finite[next]);
      JoinPoint(dc, at, to, linear);
      at = to;
    }
    LineTo(dc, cx + side * (height / 2 - 9), at.y);
  };
  if (symmetric) {
    const bool fromOrigin = !finite.empty() && finite[0].x > 0;
    drawHalf(1, fromOrigin);
    drawHalf(-1, fromOrigin);
  } else {
    drawHalf(1, false);
  }
  DrawTableIcon(painter, x + 4, y + 4);
}

void TabletGenerator::Draw(CQelPainter* painter) {
  DrawEllipse(painter);
  painter->SetPen(PS_SOLID, 1, kInkBlue);
  static constexpr int kRise[] = {0, 8, 4, 10, 12, 0, 6, 0};
  POINT sketch[8];
  for (int i = 0; i < 8; ++i) sketch[i] = {x + 8 + 5 * i, y + 36 - kRise[i]};
  Polyline(painter->dc, sketch, 8);
  DrawTableIcon(painter, x + 10, y + 10);
}

}  // namespace blk

// ---- Dialogs -----------------------------------------------------------------------------------

namespace blk {

namespace {

constexpr int kDialogSize = 500;
constexpr int kMargin = 4;
constexpr int kToolbarHeight = 28;
constexpr int kToolButtonSide = 25;
constexpr int kBottomHeight = 130;
constexpr int kNoteHeight = 50;
constexpr int kRowHeight = 21;
constexpr int kFlagWidth = 150;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kXColumnWidth = 200;
constexpr int kGridHeight = 300;  // the fill area decides
constexpr int kOpenFileChars = 260;
constexpr UINT kLinearChoice = 1;

// Images of the toolbar and the menu.
constexpr int kAddImage = 158, kDeleteImage = 105, kUpImage = 195, kDownImage = 194;
constexpr int kCopyImage = 103, kPasteImage = 117, kExportImage = 152, kImportImage = 198;

constexpr char16_t kErrorCaption[] = u"Ошибка";
constexpr char16_t kImportFilter[] =
    u"Все файлы (*.*)\0*.*\0txt-файлы (*.txt)\0*.txt\0html-файлы (*.html,*htm)\0*.html;*.htm\0csv-файлы\0*.csv\0";

const TableDialogKind kCharacteristicKind = {u"Вход", u"Выход", kCharacteristicTableHeader, u"Симметричная", 120, false};
const TableDialogKind kGeneratorKind = {u"Время [сек]", u"Значение", kGeneratorTableHeader, u"Повторять", 150, true};

// The string grid of the dialogs: the row commands' keys go to the context menu before the grid
// moves its current cell with them (Ctrl+Up must move the row the user is on); cells pasted beyond
// the last row add rows, as the add command does.
class TableGrid : public CQelStringGrid {
 public:
  TableGrid(TableDialog* dialog, int width, int height)
      : CQelStringGrid(dialog, true, QEL_POS_FILL, width, height), dialog_(dialog) {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && contextMenu && contextMenu->HandleShortcut(hwnd, static_cast<int>(wParam))) return 0;
    return CQelStringGrid::WndProc(message, wParam, lParam);
  }
  bool AddsRowsForPaste() override { return true; }
  void AddRowsForPaste(int rows) override { dialog_->AppendRows(rows); }
  NumberFieldRule PastedNumberRule(int column) override { return dialog_->ColumnRule(column); }

 private:
  TableDialog* dialog_;
};

// Fills rows 1.. with the pairs; false (grid unchanged) when the grid cannot hold them.
bool FillGrid(CQelStringGrid* grid, const ArrayOf<POINT2D>& pairs) {
  const int64_t rows = pairs.count + 1;
  if (rows * grid->columnCount > grid::kMaxCells) return false;
  grid->SetSize(grid->columnCount, static_cast<int>(rows));
  if (grid->rowCount != rows) return false;
  // Each number as the shortest text that reads back to it: nothing read is rounded on the way in.
  for (int64_t i = 0; i < pairs.count; ++i) {
    const int row = static_cast<int>(i + 1);
    grid->SetCellText(0, row, FormatShortestNumber(pairs.items[i].x).c_str());
    grid->SetCellText(1, row, FormatShortestNumber(pairs.items[i].y).c_str());
  }
  return true;
}

// Runs a dialog modally and frees it; its modal result.
int RunTableDialog(TableDialog* dialog) {
  const int result = dialog->hwnd ? dialog->ShowModal() : kModalCancel;
  delete dialog;
  return result;
}

}  // namespace

TableDialog::TableDialog(Block* block, PointTable& table, bool& linear, bool& flag, const TableDialogKind& kind,
                         ChangeCallback onChange, void* userValue)
    : BlockDialog(block, onChange, userValue), table_(table), linear_(linear), flag_(flag), kind_(kind) {
  created = false;
  Create(g_mainForm, block->displayName ? block->displayName : u"", QEL_POS_CENTERSCREEN, kDialogSize, kDialogSize, 0,
         true, false, true, true);
  created = false;
  padding = {kMargin, kMargin, kMargin, kMargin};
  BuildToolbar();
  BuildBottomPanel();
  BuildGrid();
  Realign();
  UpdateRowCommands();
  WatchClipboard(hwnd);
  // The table has the keyboard at the open: the arrows move in it, not through the interpolations.
  SetFocus(grid->hwnd);
  created = true;
}

void TableDialog::BuildToolbar() {
  auto* bar = new CQelPanel(this, 1, QEL_POS_TOP, kDialogSize, kToolbarHeight, true);
  auto button = [bar](int command, int image, const char16_t* hint) {
    return new CQelSpdBtn(bar, command, image, hint, false, kToolButtonSide, kToolButtonSide, nullptr, QEL_POS_AUTO,
                          false);
  };
  addButton = button(CMD_ROW_INSERT, kAddImage, u"Добавить строку");
  deleteButton = button(CMD_ROW_DELETE, kDeleteImage, u"Удалить строку");
  new CQelSeparator(bar);
  upButton = button(CMD_ROW_UP, kUpImage, u"Поднять строку выше");
  downButton = button(CMD_ROW_DOWN, kDownImage, u"Опустить строку выше");
  new CQelSeparator(bar);
  copyButton = button(0, kCopyImage, u"Копировать весь текст в буфер обмена");
  pasteButton = button(0, kPasteImage, u"Вставить весь текст из буфера обмена");
  exportButton = button(0, kExportImage, u"Экспорт в Excel");
  importButton = button(0, kImportImage, u"Импорт из файла");
}

void TableDialog::BuildBottomPanel() {
  auto* panel = new CQelPanel(this, 0, QEL_POS_BOTTOM, kDialogSize, kBottomHeight, false);
  panel->padding = {kMargin, kMargin, kMargin, kMargin};
  auto* note = new CQelLabel(panel, kExpressionHint, QEL_POS_TOP, false, kDialogSize, kNoteHeight, -1);
  note->SetBackColor(kExpressionHintColour);
  new CQelLabel(panel, u"Интерполяция:", QEL_POS_AUTO, false, kMeasureFromText, kRowHeight, -1);
  interpolationBox = new CQelComboBox(panel, 0, false, QEL_POS_AUTO, kind_.comboWidth, kRowHeight);
  interpolationBox->AddItem(u"Ступенчатая", 0);
  interpolationBox->AddItem(u"Линейная", 1);
  interpolationBox->Send(CB_SETCURSEL, linear_ ? kLinearChoice : 0);
  flagBox = new CQelCheckBox(panel, kind_.flagCaption, flag_, 0, QEL_POS_AUTO, kFlagWidth, kRowHeight);
  panel->GetFlowCursor()->NewLine();
  panel->GetFlowCursor()->BeginCenteredRows();
  okButton = new CQelButton(panel, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  new CQelButton(panel, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(panel, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  panel->GetFlowCursor()->CenterRows();
}

void TableDialog::BuildGrid() {
  grid = new TableGrid(this, kDialogSize, kGridHeight);
  grid->readOnly = false;
  grid->SetSize(2, table_.count + 1);
  grid->SetColumnWidth(0, kXColumnWidth);
  grid->fitColumn = 1;
  grid->SetCellText(0, 0, kind_.xHeader);
  grid->SetCellText(1, 0, kind_.yHeader);
  for (int32_t i = 0; i < table_.count; ++i) {
    grid->SetCellText(0, i + 1, table_.xTexts[i]);
    grid->SetCellText(1, i + 1, table_.yTexts[i]);
  }
  storedRows_.ShowStored(table_.count);
  grid->UpdateScrollBars();
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Добавить строку\tIns", kAddImage, CMD_ROW_INSERT, VK_INSERT, 0);
  new CQelMenuItem2(menu, u"Удалить строку\tCtrl+Del", kDeleteImage, CMD_ROW_DELETE, VK_DELETE, kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Поднять строку вверх\tCtrl+Вверх", kUpImage, CMD_ROW_UP, VK_UP, kShortcutCtrl);
  new CQelMenuItem2(menu, u"Опустить строку вниз\tCtrl+Вниз", kDownImage, CMD_ROW_DOWN, VK_DOWN, kShortcutCtrl);
  grid->contextMenu = menu;
}

void TableDialog::UpdatePasteButton() { pasteButton->Enable(ClipboardHoldsTable()); }

void TableDialog::AppendRows(int rows) {
  grid->SetSize(grid->columnCount, grid->rowCount + rows);
  for (int i = 0; i < rows; ++i) storedRows_.Append();
  UpdateRowCommands();
}

void TableDialog::UpdateRowCommands() {
  const RowCommands commands = RowCommandsFor(grid->currentCell.row, grid->rowCount);
  addButton->Enable(true);
  deleteButton->Enable(commands.remove);
  upButton->Enable(commands.moveUp);
  downButton->Enable(commands.moveDown);
  grid->contextMenu->EnableCommand(CMD_ROW_DELETE, commands.remove);
  grid->contextMenu->EnableCommand(CMD_ROW_UP, commands.moveUp);
  grid->contextMenu->EnableCommand(CMD_ROW_DOWN, commands.moveDown);
}

// A command that moves or replaces rows ends the cell edit first: the editor's text belongs to the
// cell it was typed in, not to whatever row the command brings under the editor. A text the cell's
// rule refuses stops the command, said with the cell selected.
bool TableDialog::EndCellEdit() {
  if (!grid->editor) return true;
  const grid::Cell cell = grid->editCell;
  grid->EndEdit();
  SchemeVariableTable* variables = block->scheme ? block->scheme->variables : nullptr;
  const TableCheck check =
      CheckCell(grid->texts, cell.column, cell.row, &table_, &storedRows_, variables, kind_.timeColumn);
  if (check.ok()) return true;
  ShowCheckFailure(check);
  return false;
}

void TableDialog::RunRowCommand(int command) {
  if (!EndCellEdit()) return;
  const int r = grid->currentCell.row;
  const RowCommands commands = RowCommandsFor(r, grid->rowCount);
  // Exchanges the texts of rows a and b, then makes (0, b) current.
  auto exchange = [this](int a, int b) {
    storedRows_.Exchange(a, b);
    for (int column = 0; column < 2; ++column) {
      const char16_t* at = grid->GetCellText(column, a);
      std::u16string first = at ? at : u"";
      const bool hadFirst = at != nullptr;
      grid->SetCellText(column, a, grid->GetCellText(column, b));
      grid->SetCellText(column, b, hadFirst ? first.c_str() : nullptr);
    }
    grid->SelectCell(0, b);
  };
  switch (command) {
    case CMD_ROW_INSERT:
      AppendRows(1);
      grid->SelectCell(0, grid->rowCount - 1);
      break;
    case CMD_ROW_DELETE:
      if (!commands.remove) break;
      grid->DeleteRow(r);
      storedRows_.Delete(r);
      // After the last row the new last one is current; without rows, the header.
      if (grid->rowCount <= 1) {
        grid->currentCell = {0, 0};
      } else if (grid->currentCell.row >= grid->rowCount) {
        grid->SelectCell(grid->currentCell.column, grid->rowCount - 1);
      }
      break;
    case CMD_ROW_UP:
      if (commands.moveUp) exchange(r, r - 1);
      break;
    case CMD_ROW_DOWN:
      if (commands.moveDown) exchange(r, r + 1);
      break;
    default:
      break;
  }
  UpdateRowCommands();
}

blk::GridTable TableDialog::Table() {
  grid->EndEdit();  // a cell being typed is part of the table copied or exported
  return blk::GridTable(kind_.tableHeader, grid->texts);
}

bool TableDialog::WriteTable(CStream* stream) { return WriteTableRows(*stream, Table()); }

void TableDialog::ShowError(HWND owner, const char16_t* text) {
  GetUserDialogs().ShowMessage(owner, text, kErrorCaption, MB_ICONERROR);
}

void TableDialog::ShowCheckFailure(const TableCheck& check) {
  if (check.row >= 0) grid->SelectCell(check.column, check.row);
  // The evaluator's messages belong to the program, the dialog's own to the dialog.
  const bool programMessage = check.failure == TableCheck::kBadExpression && g_mainForm;
  ShowError(programMessage ? g_mainForm->hwnd : hwnd, check.message.c_str());
  if (check.failure == TableCheck::kBlankCell) SetFocus(grid->hwnd);
}

bool TableDialog::Apply() {
  grid->EndEdit();  // the text being typed belongs to the table
  SchemeVariableTable* variables = block->scheme ? block->scheme->variables : nullptr;
  PointTable prepared;
  const TableCheck check = PrepareTable(grid->texts, &table_, &storedRows_, variables, kind_.timeColumn, prepared);
  if (!check.ok()) {
    ShowCheckFailure(check);
    return false;
  }
  NotifyChange();
  CommitTable(table_, prepared, variables);
  linear_ = interpolationBox->Send(CB_GETCURSEL) == kLinearChoice;
  flag_ = flagBox->IsChecked();
  PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
  return true;
}

TableImport TableDialog::ImportTable(const TextTableReader& reader) {
  ArrayOf<POINT2D> pairs;
  TableImport import = ReadTablePairs(reader, pairs, ColumnRule(0));
  if (import.result == TableImportResult::kImported && !FillGrid(grid, pairs)) import = TableImport();
  if (import.result != TableImportResult::kImported) return import;
  storedRows_.ShowNew(grid->rowCount);
  UpdateRowCommands();
  return import;
}

void TableDialog::ImportTableFromFile() {
  if (!EndCellEdit()) return;
  char16_t path[kOpenFileChars] = {};
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = hwnd;
  request.lpstrFilter = AsWide(kImportFilter);
  request.lpstrFile = AsWide(path);
  request.nMaxFile = kOpenFileChars;
  request.lpstrDefExt = L"txt";
  request.Flags = OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                  OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT;
  if (!GetUserDialogs().GetOpenFile(&request)) return;
  path[kOpenFileChars - 1] = 0;
  ArrayOf<POINT2D> pairs;
  TableImport import = ReadTablePairsFromFile(path, pairs, ColumnRule(0));
  if (import.result == TableImportResult::kImported && !FillGrid(grid, pairs)) import = TableImport();
  if (import.result != TableImportResult::kImported) {
    ShowError(hwnd, TableImportErrorText(import, path).c_str());
    return;
  }
  storedRows_.ShowNew(grid->rowCount);
  UpdateRowCommands();
}

void TableDialog::CopyTable() { CopyTableRows(this, Table(), false); }

void TableDialog::PasteTable() {
  if (!EndCellEdit()) return;
  std::optional<TextTableReader> table;
  const ClipboardRead read = ReadClipboardTable(hwnd, table);
  // Another program may have emptied the clipboard since the button was enabled.
  if (read == ClipboardRead::kNoText) ShowError(hwnd, u"Не удалось вставить: в буфере обмена нет текста.");
  if (read != ClipboardRead::kText) return;
  const TableImport import = ImportTable(*table);
  if (import.result != TableImportResult::kImported) ShowError(hwnd, TablePasteErrorText(import).c_str());
}

void TableDialog::ExportTable() { ExportTableRows(this, Table()); }

LRESULT TableDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_CLOSE:
      if (TableTransferHoldsClose(hwnd, wParam)) return 0;
      break;
    case WM_COMMAND: {
      // A copy or export of the table under way reads the cells as they are.
      if (TableTransferRunning(hwnd)) return 0;
      const int command = LOWORD(wParam);
      if (command == CMD_ROW_INSERT || command == CMD_ROW_DELETE || command == CMD_ROW_UP || command == CMD_ROW_DOWN) {
        RunRowCommand(command);
        return 0;
      }
      const HWND from = reinterpret_cast<HWND>(lParam);
      if (command != 0 || HIWORD(wParam) > 1 || !from) break;
      if (from == okButton->hwnd) {
        Apply();
      } else if (from == copyButton->hwnd) {
        CopyTable();
      } else if (from == pasteButton->hwnd) {
        PasteTable();
      } else if (from == exportButton->hwnd) {
        ExportTable();
      } else if (from == importButton->hwnd) {
        ImportTableFromFile();
      } else {
        break;
      }
      return 0;
    }
    case QM_KEYDOWN:
      // The row commands' keys typed in a cell's editor are the commands', as on the grid itself.
      if (grid->editor && IsChild(grid->hwnd, reinterpret_cast<HWND>(lParam)) &&
          grid->contextMenu->HandleShortcut(hwnd, static_cast<int>(wParam)))
        return kKeyTaken;
      break;
    case QM_ENDLAYOUT:
    case WM_CLIPBOARDUPDATE:
      UpdatePasteButton();
      break;
    case WM_DESTROY:
      StopWatchingClipboard(hwnd);
      break;
    case QM_GRIDNOTIFY: {
      auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
      if (static_cast<int>(wParam) == kGridSelected && record && record->grid == grid) UpdateRowCommands();
      break;
    }
    default:
      break;
  }
  return BlockDialog::WndProc(message, wParam, lParam);
}

TabletNonlinearDialog::TabletNonlinearDialog(TabletNonlinear* block, ChangeCallback onChange, void* userValue)
    : TableDialog(block, block->table, block->linear, block->symmetric, kCharacteristicKind, onChange, userValue) {}

TabletGeneratorDialog::TabletGeneratorDialog(TabletGenerator* block, ChangeCallback onChange, void* userValue)
    : TableDialog(block, block->table, block->linear, block->repeat, kGeneratorKind, onChange, userValue) {}

int TabletNonlinear::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return RunTableDialog(new TabletNonlinearDialog(this, onChange, userValue));
}

int TabletGenerator::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return RunTableDialog(new TabletGeneratorDialog(this, onChange, userValue));
}

}  // namespace blk
