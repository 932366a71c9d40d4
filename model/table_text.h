// The text of a pasted or imported table: its characters (from UTF-16 or 8-bit bytes), whether it
// is an HTML table, and its rows of cells as one separator splits every line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CMemoryStream;

// What separates the cells of a row. A plain text's lines are split by one of the first four,
// decided once for the whole text (model/table_numbers.h); an HTML table's rows hold TD cells.
enum class CellSeparator : int32_t { kTab, kSemicolon, kComma, kBlanks, kHtml };

// What a table's bytes were read as.
enum class TextEncoding : int32_t { kUtf16LittleEndian, kUtf16BigEndian, kUtf8, kWindows1251 };

// One row of a table's text: where it stands and its cells' texts, each without the blanks around
// it and, for a quoted CSV field, without its quotes ("" inside a quoted field is one quote).
struct TextRow {
  int32_t number = 0;  // from 1: the text's line, or the HTML table's row
  std::vector<std::u16string> cells;
};

// The characters of a table's text and its rows. A row is a line (ended by LF, CR LF or CR) or an
// HTML table row (TR); a row without any cell text (a blank line, or cells all empty) holds none.
class TextTableReader {
 public:
  // Reads the stream's bytes from its start, in the encoding their door states. `isHtml`: the
  // clipboard's "HTML Format", an HTML page whatever tags it holds, 8-bit text up to its first zero
  // byte (the block's terminator and padding). Otherwise (a file) the bytes are UTF-16 by a
  // byte-order mark, FF FE little-endian or FE FF big-endian, or on the evidence of the bytes as a
  // whole: more zeros among the high bytes of its characters than among their low ones (in one
  // order or the other), and those high bytes a zero or one alphabet's byte such as Cyrillic's 0x04
  // often enough, whatever the other characters; the zeros that end the bytes left out. 8-bit text
  // is UTF-8 where it is valid UTF-8 (its mark dropped), Windows-1251 otherwise. The stream is read
  // only here.
  explicit TextTableReader(CMemoryStream* stream, bool isHtml = false);
  // A text as it stands (the clipboard's).
  explicit TextTableReader(std::u16string text, bool isHtml = false);

  TextEncoding Encoding() const { return encoding_; }
  bool IsUtf16() const {
    return encoding_ == TextEncoding::kUtf16LittleEndian || encoding_ == TextEncoding::kUtf16BigEndian;
  }
  // The text holds "<html" (in any case) anywhere, or came as the clipboard's "HTML Format": its
  // rows are its HTML tables' rows. A page without a table is read as the text it shows, a plain
  // text.
  bool IsHtml() const { return html_; }
  // Bytes read in the encoding their evidence gave hold a control character no text holds: the
  // reading is not the text its writer meant, and no refusal shows it as theirs.
  bool IsMisread() const { return misread_; }

  // The rows of the text in order, the rows without cells too: an HTML text's table rows
  // (HtmlTableRows, model/table_html.h), whatever `separator`; a plain text's lines split by
  // `separator` (kHtml splits nothing: each line one cell). A separator inside a quoted field
  // belongs to the field.
  std::vector<TextRow> Rows(CellSeparator separator) const;
  // Where the text of cell `column` (from 1) of row `number` begins as Rows(separator) splits a
  // plain text, as an offset into Text(): a column beyond the row's cells, the line's end (where a
  // missing cell would stand). 0 for an HTML text or a row it does not have.
  size_t CellStart(int32_t number, CellSeparator separator, int32_t column) const;
  // Whether every quoted field of a plain text, its lines split by `separator`, closes where its
  // cell ends, as a CSV writer quotes: "8,207,314",112.829 is two cells between commas, never one
  // between blanks.
  bool QuotesCloseCells(CellSeparator separator) const;
  // The lines of a plain text as [begin, end) offsets into Text(), the line breaks left out.
  struct Line {
    size_t begin, end;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  const std::u16string& Text() const { return text_; }

 private:
  void Decode(const uint8_t* data, int64_t size);
  void DecodeEightBit(const uint8_t* data, int64_t size);
  void Prepare();
  void FindLines();
  std::vector<TextRow> HtmlRows() const;

  TextEncoding encoding_ = TextEncoding::kUtf8;
  bool html_ = false;
  bool misread_ = false;
  std::u16string text_;
  std::vector<Line> lines_;
};

// The text [begin, end) without the blanks around it (spaces, tabs, blank-like characters).
std::u16string TrimmedText(const char16_t* begin, const char16_t* end);
// A row whose cells hold nothing holds no cells.
void DropIfEmpty(TextRow& row);

// Whether `c` may stand between the digit groups of a number ("1 250,5" as a Russian spreadsheet
// copies it): the space, the no-break space U+00A0, the narrow no-break space U+202F and the thin
// space U+2009.
bool IsDigitGroupBlank(char16_t c);
