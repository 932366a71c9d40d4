// The table dialogs' import: the (x, y) pairs of a pasted or imported table's text (each row one
// point of two cells, read by model/table_numbers.h), and the messages of a failed import.
#pragma once
#include <cstdint>
#include <string>

#include "model/array.h"
#include "model/point2d.h"
#include "model/table_numbers.h"
#include "model/typed_number.h"

class CMemoryStream;

enum class TableImportResult : int32_t {
  kImported = 0,
  kReadFailed = 1,   // the file could not be read whole
  kNoPairs = 2,      // it holds no row of numbers (or memory ran out)
  kRefusedCell = 3,  // a row or a cell is not a point's: see row, column and refusal
};

// What reading a table gave; for a refusal, where it stands in the text and why.
struct TableImport {
  TableImportResult result = TableImportResult::kNoPairs;
  int32_t row = 0;      // from 1, as the text's rows are counted (TextRow::number)
  int32_t column = 0;   // from 1, among the row's cells
  std::u16string refusal;
};

// The pairs of a table: every row after the headings is one point, its x cell and its y cell,
// each one plain number; a row with a cell missing, empty or too many, or a cell that is no
// number, refuses the whole table; so does a column of numbers (table_numbers.h). A text whose
// cells show no decimal mark reads by the user's own, as the program holds it (UserDecimalMark).
// A refused cell offers a text to type only where its column holds the value (`xRule` for the x
// cells, any number for the y cells). Unless kImported, `pairs` holds nothing.
TableImport ReadTablePairs(const TextTableReader& reader, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule = {});
// The same of a stream's bytes, read from its start.
TableImport ReadTablePairs(CMemoryStream* stream, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule = {});
// The pairs of a table file (read whole into memory).
TableImport ReadTablePairsFromFile(const char16_t* path, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule = {});
// The message that reports a failed import of the file `path` (empty for success).
std::u16string TableImportErrorText(const TableImport& import, const char16_t* path);
// The message that reports a failed paste of the clipboard's text (empty for success).
std::u16string TablePasteErrorText(const TableImport& import);
