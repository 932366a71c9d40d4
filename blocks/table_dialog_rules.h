// What the table blocks' dialogs decide without a window: the table text they copy and export,
// which row commands apply to the current row, and the check of every cell before OK writes
// anything into the block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/tables.h"
#include "model/table_rows.h"
#include "model/typed_number.h"
#include "platform/grid_model.h"

class CStream;
class SchemeVariableTable;

namespace blk {

// The first line of the copied or exported table of each dialog.
constexpr char16_t kCharacteristicTableHeader[] = u"x\ty\r\n";
constexpr char16_t kGeneratorTableHeader[] = u"Время [сек]\tЗначение\r\n";

// The table the dialogs copy and export: `header`, then for each data row of `cells` (row 0 is
// the grid's header) its x text (nothing when empty), TAB, its y text, CR LF. It reads the cells
// as they are while it is written.
class GridTable : public TableRows {
 public:
  GridTable(const char16_t* header, const grid::CellTexts& cells);
  int64_t Count() const override;
  void AppendRow(int64_t index, std::u16string& text) const override;
  int64_t MostChars() const override;

 private:
  const char16_t* header_;
  const grid::CellTexts& cells_;
};

// The whole table into the stream as UTF-16 without terminator; false as soon as a write falls
// short.
bool WriteTable(CStream* stream, const char16_t* header, const grid::CellTexts& cells);

// Which row commands apply, with `current` the grid's current row and `rows` its row count (row
// 0 the header): delete from row 1, move up from row 2, move down above the last row. A current
// row beyond the grid (after its last row was deleted) allows none of them. Adding always applies.
struct RowCommands {
  bool remove;
  bool moveUp;
  bool moveDown;
};
RowCommands RowCommandsFor(int32_t current, int32_t rows);

// Which stored point of the block each grid row shows, followed through the row commands, so that a
// cell keeps its stored reading only where it still shows its own stored text: a row the user
// added, or any row of a pasted or imported table, shows none. Row 0 is the header.
class StoredRows {
 public:
  // Rows 1..points show the points 0..points - 1.
  void ShowStored(int32_t points);
  // `rows` grid rows, the header with them, none of them stored.
  void ShowNew(int32_t rows);
  void Append();
  // As the grid drops the row; nothing for a row that does not exist.
  void Delete(int32_t row);
  void Exchange(int32_t a, int32_t b);
  // The stored point that `row` shows, or -1.
  int32_t PointOf(int32_t row) const;

 private:
  std::vector<int32_t> points_;
};

// The outcome of checking a dialog's table; the cell is in grid coordinates (row 1 = point 0).
struct TableCheck {
  enum Failure {
    kNone,
    kBlankCell,      // "Необходимо заполнить или удалить строку!"
    kBadExpression,  // the evaluator's message for a stored text, the refusal naming the cell for a typed one
    kNegativeTime,   // "Время не может быть отрицательным!"
    kNoMemory,       // "Не удалось разметить строки в памяти блока!" (no cell)
  };
  Failure failure = kNone;
  int32_t column = -1;
  int32_t row = -1;
  std::u16string message;  // empty for kNone
  bool ok() const { return failure == kNone; }
};

// What a cell of a table's column holds: a time cell no negative value (the texts a refusal offers
// to type follow it).
NumberFieldRule CellRule(bool timeCell);

// Checks every data cell of `cells` as OK must before it changes anything: first that no cell is
// blank (rows in order, x before y), then that each text evaluates over `variables` (null: names
// read as 1.0) and, with `timeColumn`, that no x is negative. A cell whose row shows a point of
// `stored` (the block's table; null: none) by `rows` and that still holds that point's own text of
// its column is one the user left as the scheme stored it, and keeps the evaluator's own reading;
// any other is typed, the same text as a stored cell of another row too, and is taken by the rule
// of typed texts, as a parameter field's is (model/typed_expression.h: characters by their class,
// blank-like ones as blanks, read to its end, grouped as arithmetic groups it, a finite value). On
// success `prepared` holds the texts as read and their values in row order; after a failure it is
// empty. Variables the evaluation created are removed again either way: a refused OK leaves the
// scheme as it was.
TableCheck PrepareTable(const grid::CellTexts& cells, const PointTable* stored, const StoredRows* rows,
                        SchemeVariableTable* variables, bool timeColumn, PointTable& prepared);

// Checks the one cell (column, row) of `cells` as PrepareTable checks it, for a cell whose edit has
// just ended: a blank cell passes (OK asks for it later); any other is read by its rule, and a
// refusal comes back with the cell and its message. Variables the reading created are removed again.
TableCheck CheckCell(const grid::CellTexts& cells, int32_t column, int32_t row, const PointTable* stored,
                     const StoredRows* rows, SchemeVariableTable* variables, bool timeColumn);

// Puts the prepared cells into the block's table (an exchange: nothing can fail) and evaluates them
// over `variables`, creating the variables they name, as the block's check would. `prepared` is
// left holding the old cells.
void CommitTable(PointTable& table, PointTable& prepared, SchemeVariableTable* variables);

}  // namespace blk
