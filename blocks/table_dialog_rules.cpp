// The table dialogs' rules (see table_dialog_rules.h): the table text, the row commands and the
// check of every cell before OK.
#include "blocks/table_dialog_rules.h"

#include <utility>

#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_expression.h"
#include "model/typed_number.h"
#include "model/variables.h"

namespace blk {

namespace {

constexpr int32_t kXColumn = 0;
constexpr int32_t kYColumn = 1;
constexpr int32_t kFirstDataRow = 1;

// Removes the variables appended after `last` (null: every variable).
void DropVariablesAfter(SchemeVariableTable* variables, SchemeVariable* last) {
  if (!variables) return;
  while (variables->last && variables->last != last) variables->Remove(variables->last);
}

// A cell is read as its plain text: pasted no-break spaces are blanks, and the block keeps what
// was read.
std::u16string PlainCell(const grid::CellTexts& cells, int32_t column, int32_t row) {
  return WithPlainBlanks(cells.Get(column, row));
}

// Evaluates one cell by the rule of typed texts, as a parameter field is read; kNone or the failure
// with its message, which names the cell by its row and its column's heading.
TableCheck::Failure EvaluateCell(const grid::CellTexts& cells, int32_t column, int32_t row,
                                 SchemeVariableTable* variables, bool timeCell, double& value,
                                 std::u16string& message) {
  const std::u16string text = PlainCell(cells, column, row);
  const char16_t* heading = cells.Get(column, 0);
  const TypedExpression read = ReadTypedText(
      text.c_str(), variables, FormatString(u"Строка %d, столбец \"%s\"", row, heading ? heading : u""));
  if (!read.taken) {
    message = read.refusal;
    return TableCheck::kBadExpression;
  }
  value = read.value;
  if (timeCell && value < 0) {
    message = u"Время не может быть отрицательным!";
    return TableCheck::kNegativeTime;
  }
  return TableCheck::kNone;
}

// Fills `prepared` from the cells; the first failure, or kNone.
TableCheck FillPrepared(const grid::CellTexts& cells, SchemeVariableTable* variables, bool timeColumn,
                        PointTable& prepared) {
  TableCheck check;
  const int32_t points = cells.rowCount - kFirstDataRow;
  if (!prepared.SetCount(points)) {
    check.failure = TableCheck::kNoMemory;
    check.message = u"Не удалось разметить строки в памяти блока!";
    return check;
  }
  for (int32_t i = 0; i < points; ++i) {
    const int32_t row = i + kFirstDataRow;
    check.row = row;
    check.column = kXColumn;
    check.failure = EvaluateCell(cells, kXColumn, row, variables, timeColumn, prepared.points[i].x, check.message);
    if (!check.ok()) return check;
    check.column = kYColumn;
    check.failure = EvaluateCell(cells, kYColumn, row, variables, false, prepared.points[i].y, check.message);
    if (!check.ok()) return check;
    if (!prepared.SetTexts(i, PlainCell(cells, kXColumn, row).c_str(), PlainCell(cells, kYColumn, row).c_str())) {
      check = TableCheck();
      check.failure = TableCheck::kNoMemory;
      check.message = u"Не удалось разметить строки в памяти блока!";
      return check;
    }
  }
  return TableCheck();
}

}  // namespace

bool WriteTable(CStream* stream, const char16_t* header, const grid::CellTexts& cells) {
  if (!stream->WriteWText(header)) return false;
  for (int32_t row = kFirstDataRow; row < cells.rowCount; ++row) {
    const char16_t* x = cells.Get(kXColumn, row);
    const char16_t* y = cells.Get(kYColumn, row);
    if ((x && !stream->WriteWText(x)) || !stream->WriteWText(u"\t") || (y && !stream->WriteWText(y)) ||
        !stream->WriteWText(u"\r\n"))
      return false;
  }
  return true;
}

RowCommands RowCommandsFor(int32_t current, int32_t rows) {
  const bool exists = current < rows;
  return RowCommands{exists && current >= 1, exists && current >= 2, current >= 1 && current < rows - 1};
}

TableCheck PrepareTable(const grid::CellTexts& cells, SchemeVariableTable* variables, bool timeColumn,
                        PointTable& prepared) {
  prepared.SetCount(0);
  TableCheck check;
  for (int32_t row = kFirstDataRow; row < cells.rowCount; ++row)
    for (int32_t column : {kXColumn, kYColumn})
      if (IsBlankText(PlainCell(cells, column, row).c_str())) {
        check.failure = TableCheck::kBlankCell;
        check.column = column;
        check.row = row;
        check.message = u"Необходимо заполнить или удалить строку!";
        return check;
      }
  SchemeVariable* lastBefore = variables ? variables->last : nullptr;
  check = FillPrepared(cells, variables, timeColumn, prepared);
  DropVariablesAfter(variables, lastBefore);
  if (!check.ok()) prepared.SetCount(0);
  return check;
}

void CommitTable(PointTable& table, PointTable& prepared, SchemeVariableTable* variables) {
  std::swap(table.count, prepared.count);
  std::swap(table.xTexts, prepared.xTexts);
  std::swap(table.yTexts, prepared.yTexts);
  std::swap(table.points, prepared.points);
  table.EvaluateQuietly(variables);
  prepared.evaluated = false;
}

}  // namespace blk
