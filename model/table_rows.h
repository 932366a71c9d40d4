// The tables the program copies and exports a row at a time (the analysis windows' and the table
// dialogs'): a long table goes in slices between which the program lives, and a bound of its size
// is known before any row is written.
#pragma once
#include <cstdint>
#include <string>

class CStream;

// The most characters a table's number takes as a bound counts it: the shortest text that reads
// back is at most a sign, 17 digits, a point and a four-character exponent ("-2.2250738585072014e-308").
constexpr int64_t kTableNumberMostChars = 24;

class TableRows {
 public:
  virtual ~TableRows() = default;
  // Rows of the table, its heading rows included.
  virtual int64_t Count() const = 0;
  // Appends row `index` (0 .. Count() - 1) with its CR LF to `text`.
  virtual void AppendRow(int64_t index, std::u16string& text) const = 0;
  // The most characters the whole table takes: exact for texts, kTableNumberMostChars a number.
  virtual int64_t MostChars() const = 0;
};

// `rows` rows of at most `rowChars` characters each after `heading` characters, the largest
// int64 where that overflows.
int64_t TableCharsBound(int64_t heading, int64_t rows, int64_t rowChars);

// The text's UTF-16 little-endian bytes, written byte by byte into `out` (2 a character).
void StoreUtf16Le(const std::u16string& text, uint8_t* out);

// Every row into the stream as UTF-16, without terminator: false as soon as a write falls short.
bool WriteTableRows(CStream& stream, const TableRows& rows);
