// The numbers of a pasted or imported table: one line a row, one cell a number. The separator is
// decided once for the whole text, each row must have the cells the grid takes, and a text or a
// number that reads two ways is refused, never guessed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/table_text.h"
#include "model/typed_number.h"

// The rows a grid takes: each with leastCells to mostCells cells, every row as many as the first.
struct TableShape {
  int32_t leastCells = 2;
  int32_t mostCells = 2;
  // A row without cells among the numbers is passed over (a table of points, where no row has a
  // place of its own), else refused as empty cells (cells pasted in place, where it would move
  // every later row up).
  bool emptyRowsPassed = true;
  // A row of more than mostCells cells is said as one that runs past the grid's edge (cells pasted
  // in place) rather than as one with cells too many.
  bool cellsInPlace = false;
  // What the text's first columns hold, for the text a refused cell offers to type (a column
  // beyond them holds any number).
  std::vector<NumberFieldRule> columnRules;
};

enum class TableReadResult : int32_t {
  kRead = 0,
  kNoNumbers = 1,  // no row holds a number
  kRefused = 2,    // a row or a cell is not what the grid takes: see row, column and refusal
};

// The numbers of a table's text, row after row.
struct TableNumbers {
  TableReadResult result = TableReadResult::kNoNumbers;
  int32_t row = 0;     // a refusal's row in the text, from 1 (TextRow::number)
  int32_t column = 0;  // its column, from 1
  std::u16string refusal;
  CellSeparator separator = CellSeparator::kTab;
  int32_t columns = 0;                // cells in each row
  std::vector<int32_t> rowNumbers;    // each row's number in the text
  std::vector<double> values;         // row after row, `columns` each

  bool ok() const { return result == TableReadResult::kRead; }
};

// Reads the table's text: the separator of a plain text is the tab where the text holds tabs, else
// the semicolon, else the comma where the commas make every row of numbers the shape's cells
// (where blanks do too, and both readings are numbers, the text is refused as reading two ways),
// else blanks; heading rows are passed over (before the first row with a digit, the rows without).
// Each cell must be one plain number (model/typed_number.h): a decimal comma where the comma does
// not separate cells; digit groups split by a no-break, thin or plain space, or by commas in front
// of a decimal point, are one number; a comma before three digits that could be either ("1,250")
// takes the text's decimal mark, and is refused where the text shows none or both. The first row
// or cell refused (in text order, a row's cells from the left, then its missing or extra cell)
// refuses the whole text.
TableNumbers ReadTableNumbers(const TextTableReader& reader, const TableShape& shape);

// The refusal of a table pasted from the clipboard: «Не удалось разобрать текст в буфере обмена:
// строка N, столбец M: …» (no row: the message alone).
std::u16string ClipboardTableRefusal(const TableNumbers& numbers);

// The words of the refusals, for the readers' tests and the messages around them.
constexpr const char16_t* kEmptyCellRefusal = u"Пустая ячейка: в каждой ячейке таблицы должно быть число";
constexpr const char16_t* kTwoReadingsRefusal =
    u"Текст читается двояко: ячейки разделены запятыми или пробелами; разделите их табуляцией или точкой с "
    u"запятой";
constexpr const char16_t* kTwoNumbersRefusal = u"Число читается двояко: \"%s\" (%s или %s)";
