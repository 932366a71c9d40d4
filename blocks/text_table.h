// The text-table reader: the cells of a plain-text, CSV or HTML table held in a memory stream, in
// 8-bit or UTF-16 text, row after row; and the (x, y) pairs of a table, each number a whole cell.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/limits.h"
#include "model/array.h"
#include "model/point2d.h"
#include "model/typed_number.h"

class CMemoryStream;

// Reads a text table out of a stream's data. Rows are lines (HTML: table rows, ended by "</TR>");
// cells are what stands between tabs, blanks, semicolons and line ends, a CSV field in double
// quotes as one cell (HTML: the TD cells, tags left out, character entities read, blanks inside
// dropped as thousands separators; TH cells are headings and never cells). A comma is the decimal
// comma of a cell that holds one and no point ("1,5"); in a field with more commas, or with a point
// as well, commas separate CSV cells ("0.1,0.5").
class TextTableReader {
 public:
  // Detects the encoding (a byte-order mark FF FE, else a zero byte at an odd offset among the
  // first bytes: UTF-16; else 8-bit text, UTF-8 where it is valid UTF-8 with a character beyond
  // ASCII, Windows-1251 otherwise) and whether the text is an HTML table, and reads the text from
  // its start (behind a mark). The stream is read only here.
  explicit TextTableReader(CMemoryStream* stream);

  // The cells of the next row, in order (empty for a row without any); false at the end of the text.
  bool NextRow(std::vector<std::u16string>& cells);
  // The number of the row NextRow gave last, from 1: the text's line, or the HTML table's row.
  int32_t RowNumber() const { return row_; }

  bool IsUtf16() const { return utf16_; }
  bool IsHtml() const { return html_; }

 private:
  void Decode(CMemoryStream* stream);
  bool NextTextRow(std::vector<std::u16string>& cells);
  bool NextHtmlRow(std::vector<std::u16string>& cells);
  // The character an HTML entity at `at` ('&') stands for; `at` moves behind it. Without a known
  // entity there, '&' itself.
  char16_t ReadEntity(size_t& at) const;

  bool utf16_ = false;
  bool html_ = false;
  std::u16string text_;
  size_t at_ = 0;
  int32_t row_ = 0;
};

enum class TableImportResult : int32_t {
  kImported = 0,
  kReadFailed = 1,   // the file could not be read whole
  kNoPairs = 2,      // it holds no pair of numbers (or memory ran out)
  kRefusedCell = 3,  // a cell to be read as a number is not one plain number
};

// What reading a table gave; for a refused cell, where it stands in the text and why.
struct TableImport {
  TableImportResult result = TableImportResult::kNoPairs;
  int32_t row = 0;      // from 1, as TextTableReader counts rows
  int32_t column = 0;   // from 1, among the row's cells
  std::u16string refusal;
};

// The pairs of a table: each row gives its first two cells (a row with one cell takes its y from
// the next row's first cell); cells beyond the second are passed over, and so are rows without
// cells and, before the first number, heading rows without any digit. Every cell taken must be
// one plain number, as a typed number field reads it (model/typed_number.h); the first that is
// not refuses the whole table, offering a text to type only where the column holds its value
// (`xRule` for the first, any number for the second). Reads from the stream's start. Unless
// kImported, `pairs` holds nothing.
TableImport ReadTablePairs(CMemoryStream* stream, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule = {});
// The pairs of a table file (read whole into memory).
TableImport ReadTablePairsFromFile(const char16_t* path, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule = {});
// The message that reports a failed import of the file `path` (empty for success).
std::u16string TableImportErrorText(const TableImport& import, const char16_t* path);
// The message that reports a failed paste of the clipboard's text (empty for success).
std::u16string TablePasteErrorText(const TableImport& import);
