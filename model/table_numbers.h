// The numbers of a pasted or imported table: one line a row, one cell a number. The separator and
// the decimal mark are decided together, once for the whole text, each row must have the cells the
// grid takes, and a text that reads two ways is refused, never guessed.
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
  // The decimal mark of the user's own settings ('.' or ','; the doors pass UserDecimalMark()): a
  // text whose cells show neither mark ("1,125" beside whole numbers) reads by it, as the
  // spreadsheet that wrote it on this machine read it.
  char16_t userDecimalMark = u'.';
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

// The decimal mark of the user's own settings, held for every door that reads a table's text: the
// program holds its settings' mark as it starts (ui/clipboard_text.h), since under Wine another
// program starting later may rewrite those settings. '.' until a mark is held.
void HoldUserDecimalMark(char16_t mark);
char16_t UserDecimalMark();

// Reads the table's text. The separator of a plain text is the tab where the text holds tabs, else
// the semicolon, else the comma or blanks, whichever reads as the shape's numbers, the blanks' a
// number a line too where pairs are wanted (a text both read as numbers is refused as reading two
// ways at the first line the commas split, but read between commas where the text shows they
// separate, by a heading of names split by commas, quoted fields or the user's point mark, and
// they stand in no digit groups; of two that do not read, the one whose cells are numbers, else
// the one read further, names the fault). A line that is one number with blanks between its digit
// groups, split by blanks beside a line that is not one number ("1 000" over "4 5"), refuses the
// text: no column and no pairs. A text without a tab or a semicolon whose one row
// of numbers the cell rule reads as one number ("1 000", "1,125"), pasted in place, is that cell's
// number whatever groups its digits. Heading rows are passed over (before the first row with a
// digit, the rows without). The decimal mark is the text's one: the one its cells show (a point,
// or commas between digit groups, anywhere: the point; a comma that can only be decimal, "0,5":
// the comma), refused naming the first cell that shows the other; where no cell shows one, the
// comma of a semicolon text, else the shape's userDecimalMark. Each cell must then be one plain
// number (model/typed_number.h) by that mark: digit groups split by a no-break, thin or plain
// space, or by commas in a text of decimal points, are one number; "1,250" is 1.25 with the comma,
// 1250 with the point. The first row or cell refused (in text order, a row's cells from the left,
// then its missing or extra cell) refuses the whole text. Lines that the cell rule reads as one
// number each, with blanks between digit groups on one at least, are a column: a number a line
// pasted in place, refused at its first line where pairs are wanted. A text that the evidence of
// its bytes misread (TextTableReader::IsMisread) is refused without being shown.
TableNumbers ReadTableNumbers(const TextTableReader& reader, const TableShape& shape);

// The refusal of a text whose bytes, read in `encoding` as their evidence gave it, hold characters
// no text holds (TextTableReader::IsMisread): it names what the bytes were read as.
std::u16string MisreadRefusal(TextEncoding encoding);

// The refusal of a table pasted from the clipboard: «Не удалось разобрать текст в буфере обмена:
// строка N, столбец M: …» (no row: the message alone).
std::u16string ClipboardTableRefusal(const TableNumbers& numbers);

// The words of the refusals, for the readers' tests and the messages around them.
constexpr const char16_t* kEmptyCellRefusal = u"Пустая ячейка: в каждой ячейке таблицы должно быть число";
constexpr const char16_t* kTwoReadingsRefusal =
    u"Текст читается двояко: ячейки разделены запятыми или пробелами; разделите их табуляцией или точкой с "
    u"запятой";
constexpr const char16_t* kColumnRefusal =
    u"В строке одно число \"%s\": строки текста — столбец чисел с пробелами между разрядами, а не пары чисел; "
    u"разделите числа пары табуляцией или точкой с запятой";
constexpr const char16_t* kDecimalCommaOrSeparatorRefusal =
    u"Текст читается двояко: запятая в \"%s\" — десятичная или разделяет ячейки; разделите ячейки табуляцией или "
    u"точкой с запятой";
constexpr const char16_t* kGroupsSplitRefusal =
    u"В строке одно число \"%s\" с пробелами между разрядами, а в строке %d — не одно: \"%s\"; пишите в строке "
    u"одно число или разделяйте числа табуляцией или точкой с запятой";
constexpr const char16_t* kMisreadRefusal =
    u"Текст не читается: в нём есть байты, которых не бывает в тексте ни в кодировке UTF-8 или Windows-1251, ни в "
    u"UTF-16; сохраните файл как текст в одной из них";
constexpr const char16_t* kMisreadUtf16Refusal =
    u"Текст не читается: по его байтам это текст в кодировке %s, но в нём есть знаки, которых не бывает в "
    u"тексте; сохраните файл как текст заново";
constexpr const char16_t* kTwoMarksRefusal =
    u"Число \"%s\" записано с десятичной %s, а \"%s\" в строке %d — с десятичной %s: у чисел таблицы должна быть "
    u"одна десятичная метка";
