// Pasting a table's text into a grid's cells in place: one line a row, one cell a number, from a
// cell rightwards and downwards, all of it or nothing.
#include <optional>
#include <string>

#include "model/format.h"
#include "model/table_numbers.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/user_dialogs.h"

namespace {

constexpr char16_t kPlacingRefusal[] = u"Не удалось вставить текст из буфера обмена: строка %d, столбец %d: %s";

void RefusePaste(CQelGrid* grid, const std::u16string& text) {
  GetUserDialogs().ShowMessage(GetOwnerForm(grid->hwnd), text.c_str(), u"Ошибка", MB_ICONERROR);
}

}  // namespace

bool CQelGrid::TakesPastedNumber(int column, int row) {
  return !readOnly && Inside(column, row) && !IsHeaderRow(row) && Notify(kGridTakesNumber, column, row) != 0;
}

bool CQelStringGrid::TakesPastedNumber(int column, int row) {
  return !readOnly && Inside(column, row) && !IsHeaderRow(row);
}

void CQelGrid::PasteClipboardCells(grid::Cell at) {
  if (!Inside(at.column, at.row) || IsHeaderRow(at.row)) return;
  // A paste aimed at a cell that takes no number (one that shows a value, a tick, a read-only
  // table) says so, as one that runs into such a cell does.
  if (!TakesPastedNumber(at.column, at.row)) {
    RefusePaste(this, u"Не удалось вставить текст из буфера обмена: выбранная ячейка таблицы не принимает чисел.");
    return;
  }
  std::optional<TextTableReader> table;
  const ClipboardRead read = ReadClipboardTable(hwnd, table);
  if (read == ClipboardRead::kNoText) RefusePaste(this, u"Не удалось вставить: в буфере обмена нет текста.");
  if (read == ClipboardRead::kText) PasteCells(at, *table);
}

TableNumbers CQelGrid::ReadPastedNumbers(grid::Cell at, const TextTableReader& table) {
  TableShape shape = {1, columnCount - at.column, false, true, {}, UserDecimalMark()};
  for (int column = at.column; column < columnCount; ++column) shape.columnRules.push_back(PastedNumberRule(column));
  return ReadTableNumbers(table, shape);
}

void CQelGrid::PasteCells(grid::Cell at, const TextTableReader& table) {
  if (!TakesPastedNumber(at.column, at.row)) return;
  const TableNumbers numbers = ReadPastedNumbers(at, table);
  if (!numbers.ok()) {
    RefusePaste(this, ClipboardTableRefusal(numbers));
    return;
  }
  // Every cell the numbers reach is checked before any changes.
  const int rows = static_cast<int>(numbers.rowNumbers.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < numbers.columns; ++c) {
      const int column = at.column + c, row = at.row + r;
      const char16_t* fault = nullptr;
      if (row >= rowCount && !AddsRowsForPaste()) fault = u"в таблице нет строки для этого числа";
      if (row < rowCount && !TakesPastedNumber(column, row)) fault = u"ячейка таблицы, куда пришлось это число, не принимает чисел";
      if (fault) {
        RefusePaste(this, FormatString(kPlacingRefusal, numbers.rowNumbers[static_cast<size_t>(r)], c + 1, fault));
        return;
      }
    }
  }
  DropEdit();  // the cell being typed in is the first one pasted
  if (at.row + rows > rowCount) AddRowsForPaste(at.row + rows - rowCount);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < numbers.columns; ++c)
      SetCellText(at.column + c, at.row + r,
                  FormatShortestNumber(numbers.values[static_cast<size_t>(r * numbers.columns + c)]).c_str());
}
