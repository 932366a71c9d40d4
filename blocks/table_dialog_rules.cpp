// The table dialogs' rules (see table_dialog_rules.h): the table text, the row commands and the
// check of every cell before OK.
#include "blocks/table_dialog_rules.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/expression.h"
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

// Where the cells came from: the block's table and the stored point each row shows.
struct Stored {
  const PointTable* table;
  const StoredRows* rows;
};

// Whether the cell holds the stored text of its own row's point: a cell the scheme stored and the
// user left as it is, wherever its row has moved. The same text in another row was typed there.
bool IsStoredCell(const grid::CellTexts& cells, int32_t column, int32_t row, const Stored& stored) {
  const char16_t* text = cells.Get(column, row);
  const int32_t point = stored.rows ? stored.rows->PointOf(row) : -1;
  if (!stored.table || !text || point < 0 || point >= stored.table->count) return false;
  const char16_t* own = (column == kXColumn ? stored.table->xTexts : stored.table->yTexts)[point];
  return own && StringsEqual(own, text);
}

// The text a cell is read as, and kept as: a stored text as it is; a typed one with its
// blank-like characters (pasted no-break spaces) made plain blanks.
std::u16string CellAsRead(const grid::CellTexts& cells, int32_t column, int32_t row, const Stored& stored) {
  const char16_t* text = cells.Get(column, row);
  return IsStoredCell(cells, column, row, stored) ? std::u16string(text) : WithPlainBlanks(text);
}

}  // namespace

NumberFieldRule CellRule(bool timeCell) {
  NumberFieldRule rule;
  if (timeCell) rule.minimum = 0.0;
  return rule;
}

namespace {

// Evaluates one cell; kNone or the failure with its message. A stored text keeps the evaluator's
// own reading; a typed one is read by the rule of typed texts, as a parameter field is, and its
// refusal names the cell by its row and its column's heading.
TableCheck::Failure EvaluateCell(const grid::CellTexts& cells, int32_t column, int32_t row, const Stored& stored,
                                 SchemeVariableTable* variables, bool timeCell, double& value,
                                 std::u16string& message) {
  const std::u16string text = CellAsRead(cells, column, row, stored);
  if (IsStoredCell(cells, column, row, stored)) {
    value = EvaluateRealExpression(text.c_str(), variables);
    if (g_expressionErrorText) {
      message = g_expressionErrorText;
      return TableCheck::kBadExpression;
    }
  } else {
    const char16_t* heading = cells.Get(column, 0);
    const TypedExpression read =
        ReadTypedText(text.c_str(), variables, FormatString(u"Строка %d, столбец \"%s\"", row, heading ? heading : u""),
                      CellRule(timeCell));
    if (!read.taken) {
      message = read.refusal;
      return TableCheck::kBadExpression;
    }
    value = read.value;
  }
  if (timeCell && value < 0) {
    message = u"Время не может быть отрицательным!";
    return TableCheck::kNegativeTime;
  }
  return TableCheck::kNone;
}

// Fills `prepared` from the cells; the first failure, or kNone.
TableCheck FillPrepared(const grid::CellTexts& cells, const Stored& stored, SchemeVariableTable* variables,
                        bool timeColumn, PointTable& prepared) {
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
    check.failure =
        EvaluateCell(cells, kXColumn, row, stored, variables, timeColumn, prepared.points[i].x, check.message);
    if (!check.ok()) return check;
    check.column = kYColumn;
    check.failure = EvaluateCell(cells, kYColumn, row, stored, variables, false, prepared.points[i].y, check.message);
    if (!check.ok()) return check;
    if (!prepared.SetTexts(i, CellAsRead(cells, kXColumn, row, stored).c_str(),
                           CellAsRead(cells, kYColumn, row, stored).c_str())) {
      check = TableCheck();
      check.failure = TableCheck::kNoMemory;
      check.message = u"Не удалось разметить строки в памяти блока!";
      return check;
    }
  }
  return TableCheck();
}

}  // namespace

GridTable::GridTable(const char16_t* header, const grid::CellTexts& cells) : header_(header), cells_(cells) {}

int64_t GridTable::Count() const { return 1 + std::max(cells_.rowCount - kFirstDataRow, 0); }

void GridTable::AppendRow(int64_t index, std::u16string& text) const {
  if (index == 0) {
    text += header_;
    return;
  }
  const int32_t row = static_cast<int32_t>(index - 1) + kFirstDataRow;
  if (const char16_t* x = cells_.Get(kXColumn, row)) text += x;
  text += u'\t';
  if (const char16_t* y = cells_.Get(kYColumn, row)) text += y;
  text += u"\r\n";
}

int64_t GridTable::MostChars() const {
  int64_t chars = std::char_traits<char16_t>::length(header_);
  for (int32_t row = kFirstDataRow; row < cells_.rowCount; ++row) {
    const char16_t* x = cells_.Get(kXColumn, row);
    const char16_t* y = cells_.Get(kYColumn, row);
    chars += 3 + (x ? std::char_traits<char16_t>::length(x) : 0) + (y ? std::char_traits<char16_t>::length(y) : 0);
  }
  return chars;
}

bool WriteTable(CStream* stream, const char16_t* header, const grid::CellTexts& cells) {
  return WriteTableRows(*stream, GridTable(header, cells));
}

void StoredRows::ShowStored(int32_t points) {
  points_.assign(1, -1);
  for (int32_t i = 0; i < points; ++i) points_.push_back(i);
}

void StoredRows::ShowNew(int32_t rows) { points_.assign(rows > 0 ? rows : 0, -1); }

void StoredRows::Append() { points_.push_back(-1); }

void StoredRows::Delete(int32_t row) {
  if (row >= 0 && static_cast<size_t>(row) < points_.size()) points_.erase(points_.begin() + row);
}

void StoredRows::Exchange(int32_t a, int32_t b) {
  if (a >= 0 && b >= 0 && static_cast<size_t>(a) < points_.size() && static_cast<size_t>(b) < points_.size())
    std::swap(points_[a], points_[b]);
}

int32_t StoredRows::PointOf(int32_t row) const {
  return row >= 0 && static_cast<size_t>(row) < points_.size() ? points_[row] : -1;
}

RowCommands RowCommandsFor(int32_t current, int32_t rows) {
  const bool exists = current < rows;
  return RowCommands{exists && current >= 1, exists && current >= 2, current >= 1 && current < rows - 1};
}

TableCheck PrepareTable(const grid::CellTexts& cells, const PointTable* storedTable, const StoredRows* rows,
                        SchemeVariableTable* variables, bool timeColumn, PointTable& prepared) {
  const Stored stored = {storedTable, rows};
  prepared.SetCount(0);
  TableCheck check;
  for (int32_t row = kFirstDataRow; row < cells.rowCount; ++row)
    for (int32_t column : {kXColumn, kYColumn})
      if (IsBlankText(CellAsRead(cells, column, row, stored).c_str())) {
        check.failure = TableCheck::kBlankCell;
        check.column = column;
        check.row = row;
        check.message = u"Необходимо заполнить или удалить строку!";
        return check;
      }
  SchemeVariable* lastBefore = variables ? variables->last : nullptr;
  check = FillPrepared(cells, stored, variables, timeColumn, prepared);
  DropVariablesAfter(variables, lastBefore);
  if (!check.ok()) prepared.SetCount(0);
  return check;
}

TableCheck CheckCell(const grid::CellTexts& cells, int32_t column, int32_t row, const PointTable* storedTable,
                     const StoredRows* rows, SchemeVariableTable* variables, bool timeColumn) {
  const Stored stored = {storedTable, rows};
  TableCheck check;
  if (row < kFirstDataRow || row >= cells.rowCount || (column != kXColumn && column != kYColumn) ||
      IsBlankText(CellAsRead(cells, column, row, stored).c_str()))
    return check;
  SchemeVariable* lastBefore = variables ? variables->last : nullptr;
  double value = 0;
  check.failure = EvaluateCell(cells, column, row, stored, variables, timeColumn && column == kXColumn, value,
                               check.message);
  DropVariablesAfter(variables, lastBefore);
  if (!check.ok()) {
    check.column = column;
    check.row = row;
  }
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
