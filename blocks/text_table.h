// The text-table reader: numbers of a plain-text, CSV or HTML table held in a memory stream, in
// 8-bit or UTF-16 text, read cell after cell and row after row; and the (x, y) pairs of a table.
#pragma once
#include <cstdint>
#include <string>

#include "blocks/limits.h"
#include "model/array.h"
#include "model/point2d.h"

class CMemoryStream;

// Reads through the stream's data in place, moving its position; knows nothing of columns.
// Characters are 16-bit units in UTF-16 mode and bytes otherwise; positions are in bytes.
class TextTableReader {
 public:
  // Detects the encoding (a byte-order mark FF FE, else a zero byte at an odd offset among the
  // first bytes) and whether the text is an HTML table; the text is read from its start (behind
  // the mark). The stream must outlive the reader.
  explicit TextTableReader(CMemoryStream* stream);

  // Moves behind the next row end ("</TR>" in HTML, a line feed otherwise); false when none.
  bool NextRow();
  // Reads the next number (in HTML: of the next TD cell); false when none can be read.
  bool ReadNumber(double& value);

  bool IsUtf16() const { return utf16_; }
  bool IsHtml() const { return html_; }

 private:
  int64_t CharSize() const { return utf16_ ? 2 : 1; }
  // The character at a byte offset; the caller keeps the whole character inside the data.
  unsigned CharAt(int64_t at) const;
  // The end of the readable characters: a single trailing byte of UTF-16 text is not one.
  int64_t TextEnd() const;
  int64_t Find(int64_t start, const char* text) const;
  // The first character c in [start, end), or -1.
  int64_t FindCharBefore(int64_t start, int64_t end, unsigned c) const;
  // Whether a number starts at `at`: a digit, '-', or a '.' before a digit.
  bool StartsNumber(int64_t at, int64_t end) const;
  bool ReadHtmlNumber(double& value);
  bool ReadTextNumber(double& value);

  bool utf16_ = false;
  bool html_ = false;
  CMemoryStream* stream_;
};

// The number characters collected for one conversion: digits, signs, exponent letters and the
// point (',' stored as '.').
class TableNumberText {
 public:
  enum Conversion { kNumber, kNotANumber, kOutOfRange };

  // Number characters: what Append takes.
  static bool Continues(unsigned c);
  // Stores a number character; the caller stops collecting once the text is Full.
  void Append(unsigned c);
  bool Full() const { return length_ >= limits::kTextTableNumberChars; }
  // The value of the longest number at the start of the text (locale-free): kNotANumber when the
  // text starts with none (a lone sign), kOutOfRange beyond the double range.
  Conversion Convert(double& value) const;

 private:
  char text_[limits::kTextTableNumberChars];
  int length_ = 0;
};

// The pairs of a table: each row gives its first two numbers (a row with one number takes its y
// from the next row's first number). Reads from the stream's start. False when no pair was read
// or memory ran out; `pairs` then holds nothing.
bool ReadTablePairs(CMemoryStream* stream, ArrayOf<POINT2D>& pairs);

enum class TableImportResult : int32_t {
  kImported = 0,
  kReadFailed = 1,  // the file could not be read whole
  kNoPairs = 2,     // it holds no pair of numbers
};

// The pairs of a table file (read whole into memory).
TableImportResult ReadTablePairsFromFile(const char16_t* path, ArrayOf<POINT2D>& pairs);
// The message that reports a failed import of `path` (empty for success).
std::u16string TableImportErrorText(TableImportResult result, const char16_t* path);
