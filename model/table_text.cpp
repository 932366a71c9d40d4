// The text of a table (see table_text.h): encoding and HTML detection, lines, and the split of a
// line into cells by one separator.
#include "model/table_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/limits.h"
#include "model/stream.h"
#include "model/table_html.h"
#include "model/text.h"
#include "model/typed_number.h"

namespace {

constexpr char16_t kQuote = u'"';

// Appends the code point as UTF-16.
void AppendCodePoint(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The bytes as UTF-8 into `text`; false (text then undefined) where they are not valid UTF-8.
bool DecodeUtf8(const uint8_t* bytes, size_t size, std::u16string& text) {
  text.clear();
  text.reserve(size);
  for (size_t i = 0; i < size;) {
    const unsigned lead = bytes[i];
    if (lead < 0x80) {
      text.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > size) return false;
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
    const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    AppendCodePoint(text, c);
    i += length;
  }
  return true;
}

// The byte-order marks of UTF-16: FF FE (little-endian), FE FF (big-endian).
bool HasMark(const uint8_t* data, int64_t size, uint8_t first, uint8_t second) {
  return size >= 2 && data[0] == first && data[1] == second;
}
bool HasLittleEndianMark(const uint8_t* data, int64_t size) { return HasMark(data, size, 0xFF, 0xFE); }
bool HasBigEndianMark(const uint8_t* data, int64_t size) { return HasMark(data, size, 0xFE, 0xFF); }

// A byte no 8-bit text holds: a control character other than the tab and the line breaks, the
// zero among them. In UTF-16 it is the high byte of every ASCII character (0) and of every letter
// of an alphabet such as Cyrillic (0x04).
constexpr uint8_t kFirstPrintableByte = 0x20;
bool IsNoTextByte(uint8_t b) { return b < kFirstPrintableByte && b != '\t' && b != '\n' && b != '\r'; }

bool IsNoTextCharacter(char16_t c) { return c < kFirstPrintableByte && IsNoTextByte(static_cast<uint8_t>(c)); }

// The character at `at` of unmarked UTF-16 bytes whose high byte is the one at `highAt` (0 or 1)
// within each character's two.
char16_t Utf16CharacterAt(const uint8_t* data, int64_t at, int highAt) {
  return static_cast<char16_t>(data[2 * at + 1 - highAt] | (data[2 * at + highAt] << 8));
}

// Whether the characters read in the order whose high byte is at `highAt` are text: none that no
// text holds, every surrogate of a pair.
bool ReadsAsUtf16Text(const uint8_t* data, int64_t characters, int highAt) {
  for (int64_t at = 0; at < characters; ++at) {
    const char16_t c = Utf16CharacterAt(data, at, highAt);
    if (IsNoTextCharacter(c)) return false;
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (at + 1 == characters) return false;
      const char16_t next = Utf16CharacterAt(data, ++at, highAt);
      if (next < 0xDC00 || next > 0xDFFF) return false;
    }
  }
  return true;
}

// The encoding of unmarked bytes on the evidence of the bytes as a whole. UTF-16 puts a zero (every
// ASCII character's: the digits, separators and line ends of a table) or one alphabet's byte no
// 8-bit text holds (0x04 for Cyrillic, 0x01 for Latin letters such as "Ā") in the high byte of its
// characters, and a zero in their low byte only now and then (a box line U+2500, "Ā" U+0100, an
// ideographic space U+3000): the high bytes are at the offsets (even or odd) that hold more of those
// regular bytes. Where they are that regular often enough (limits::kUtf16RegularShare) the bytes are
// UTF-16 whatever the other characters. Where they are not (a long Chinese heading over a short
// table) the bytes are UTF-16 still when their zeros fall clearly at the high bytes' offsets, at
// least two of them, and the bytes read in that order as text: 8-bit text holds no zero, so a stray
// one stays 8-bit and is refused as such. The zeros that end the bytes are left out: a terminator or
// padding, which 8-bit text copied as a C string ends in too. A last character they cut short is no
// evidence, so a text too short to tell ("7;5" and zeros) is 8-bit, and so is one whose regular bytes
// fall at even and odd offsets alike: kUtf8 stands for 8-bit text here (DecodeEightBit tells UTF-8
// from Windows-1251).
TextEncoding Utf16OrderOnEvidence(const uint8_t* data, int64_t size) {
  while (size > 0 && data[size - 1] == 0) --size;
  const int64_t characters = size / 2;
  int64_t zeros[2] = {};  // at the even offsets, at the odd ones
  int64_t alphabet[2][kFirstPrintableByte] = {};
  for (int64_t at = 0; at < 2 * characters; ++at) {
    const uint8_t b = data[at];
    if (b == 0) ++zeros[at % 2];
    else if (IsNoTextByte(b)) ++alphabet[at % 2][b];
  }
  int64_t regular[2];
  for (int at = 0; at < 2; ++at)
    regular[at] = zeros[at] + *std::max_element(alphabet[at], alphabet[at] + kFirstPrintableByte);
  if (regular[0] == regular[1]) return TextEncoding::kUtf8;
  const int high = regular[1] > regular[0] ? 1 : 0;
  const TextEncoding order = high == 1 ? TextEncoding::kUtf16LittleEndian : TextEncoding::kUtf16BigEndian;
  if (regular[high] * limits::kUtf16RegularShare > characters) return order;
  constexpr int64_t kLeastZeros = 2;
  const bool zerosClearlyHigh = zeros[high] >= kLeastZeros && zeros[1 - high] * 2 < zeros[high];
  return zerosClearlyHigh && ReadsAsUtf16Text(data, characters, high) ? order : TextEncoding::kUtf8;
}

// A blank: the space, the tab or a blank-like character (no printable ASCII character is one, so
// the table of characters is asked only for the others).
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || ((c < 0x21 || c > 0x7E) && IsBlankLike(c)); }

// What separates cells in a line split by blanks: the space and every blank-like character that
// never stands between digit groups (a no-break space inside "1 250" is part of its number).
bool IsBlankSeparator(char16_t c) { return IsBlank(c) && (c == u' ' || !IsDigitGroupBlank(c)); }

bool IsSeparator(char16_t c, CellSeparator separator) {
  switch (separator) {
    case CellSeparator::kTab: return c == u'\t';
    case CellSeparator::kSemicolon: return c == u';';
    case CellSeparator::kComma: return c == u',';
    case CellSeparator::kBlanks: return IsBlankSeparator(c);
    default: return false;
  }
}

// Reads a quoted field that opens at `at` (a quote) within [at, end): its text without the quotes
// into `field` and `at` behind the closing quote. False (nothing moved) when the quote is not closed
// on the line: it is then a character of the field like any other.
bool ReadQuoted(const char16_t*& at, const char16_t* end, std::u16string& field) {
  std::u16string inner;
  for (const char16_t* p = at + 1; p < end; ++p) {
    if (*p != kQuote) {
      inner.push_back(*p);
    } else if (p + 1 < end && p[1] == kQuote) {
      inner.push_back(kQuote);
      ++p;
    } else {
      field += inner;
      at = p + 1;
      return true;
    }
  }
  return false;
}

// The cells of the line [begin, end) split by `separator`. Separators other than blanks make a cell
// between every two of them, empty ones too ("1;;2" has three); blanks in a run are one separator,
// and the blanks at the line's ends separate nothing. A field that opens with a quote holds the
// separators up to its closing quote; what follows the closing quote up to the separator is its
// text too. `starts`, where given, gets where each cell's text begins; `quoteRunsOn` is set where
// text follows a closing quote in its cell.
void SplitLine(const char16_t* begin, const char16_t* end, CellSeparator separator, std::vector<std::u16string>& cells,
               std::vector<const char16_t*>* starts = nullptr, bool* quoteRunsOn = nullptr) {
  const bool blanks = separator == CellSeparator::kBlanks;
  const char16_t* p = begin;
  for (;;) {
    if (blanks) {
      while (p < end && IsBlankSeparator(*p)) ++p;
      if (p == end) return;
    }
    // The field's leading blanks, then its quote if it opens with one.
    const char16_t* start = p;
    while (!blanks && start < end && !IsSeparator(*start, separator) && IsBlank(*start)) ++start;
    if (starts) starts->push_back(start);
    std::u16string field;
    const char16_t* at = start;
    if (at < end && *at == kQuote && ReadQuoted(at, end, field)) {
      const char16_t* rest = at;
      while (at < end && !IsSeparator(*at, separator)) ++at;
      const std::u16string after = TrimmedText(rest, at);
      if (quoteRunsOn && !after.empty()) *quoteRunsOn = true;
      field += after;
      cells.push_back(TrimmedText(field.data(), field.data() + field.size()));
    } else {
      at = p;
      while (at < end && !IsSeparator(*at, separator)) ++at;
      cells.push_back(TrimmedText(p, at));
    }
    if (at == end) return;
    p = at + 1;  // behind the separator
    if (!blanks && p == end) {
      cells.emplace_back();  // a separator ends the line: an empty last cell
      return;
    }
  }
}

}  // namespace

std::u16string TrimmedText(const char16_t* begin, const char16_t* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::u16string(begin, end);
}

void DropIfEmpty(TextRow& row) {
  for (const std::u16string& cell : row.cells)
    if (!cell.empty()) return;
  row.cells.clear();
}

bool IsDigitGroupBlank(char16_t c) { return c == u' ' || c == 0x00A0 || c == 0x202F || c == 0x2009; }

TextTableReader::TextTableReader(CMemoryStream* stream, bool isHtml) : html_(isHtml) {
  stream->Seek(0, 0);
  const uint8_t* data = stream->GetData();
  int64_t size = stream->GetSize();
  if (isHtml) {
    const void* zero = size > 0 ? std::memchr(data, 0, static_cast<size_t>(size)) : nullptr;
    if (zero) size = static_cast<const uint8_t*>(zero) - data;
    DecodeEightBit(data, size);
  } else {
    Decode(data, size);
  }
  Prepare();
  misread_ = !isHtml && std::any_of(text_.begin(), text_.end(), IsNoTextCharacter);
}

TextTableReader::TextTableReader(std::u16string text, bool isHtml)
    : encoding_(TextEncoding::kUtf16LittleEndian), html_(isHtml), text_(std::move(text)) {
  Prepare();
}

// A text copied as a C string ends with its terminator: zeros at the very end are no characters.
// An HTML text without a table is the text it shows: "<p>1 000</p>" is the number "1 000" is.
void TextTableReader::Prepare() {
  while (!text_.empty() && text_.back() == 0) text_.pop_back();
  html_ = html_ || HoldsHtmlTag(text_);
  if (html_ && HtmlRows().empty()) {
    text_ = HtmlShownText(text_);
    html_ = false;
  }
  FindLines();
}

void TextTableReader::Decode(const uint8_t* data, int64_t size) {
  int64_t start = 2;
  if (HasLittleEndianMark(data, size)) {
    encoding_ = TextEncoding::kUtf16LittleEndian;
  } else if (HasBigEndianMark(data, size)) {
    encoding_ = TextEncoding::kUtf16BigEndian;
  } else {
    encoding_ = Utf16OrderOnEvidence(data, size);
    start = 0;
  }
  if (!IsUtf16()) {
    DecodeEightBit(data, size);
    return;
  }
  const int highAt = encoding_ == TextEncoding::kUtf16BigEndian ? 0 : 1;  // within a character's two bytes
  text_.reserve(static_cast<size_t>((size - start) / 2));
  for (int64_t at = 0; start + 2 * at + 1 < size; ++at) text_.push_back(Utf16CharacterAt(data + start, at, highAt));
}

void TextTableReader::DecodeEightBit(const uint8_t* data, int64_t size) {
  int64_t start = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) start = 3;
  encoding_ = TextEncoding::kUtf8;
  if (DecodeUtf8(data + start, static_cast<size_t>(size - start), text_)) return;
  encoding_ = TextEncoding::kWindows1251;
  text_.clear();
  for (int64_t at = start; at < size; ++at) text_.push_back(Cp1251ByteToWide(data[at]));
}

// Lines end at LF, CR LF or a lone CR; a line break at the very end starts no further line.
void TextTableReader::FindLines() {
  size_t begin = 0;
  for (size_t at = 0; at < text_.size(); ++at) {
    if (text_[at] != u'\n' && text_[at] != u'\r') continue;
    lines_.push_back({begin, at});
    if (text_[at] == u'\r' && at + 1 < text_.size() && text_[at + 1] == u'\n') ++at;
    begin = at + 1;
  }
  if (begin < text_.size()) lines_.push_back({begin, text_.size()});
}

std::vector<TextRow> TextTableReader::Rows(CellSeparator separator) const {
  if (html_) return HtmlRows();
  std::vector<TextRow> rows(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    rows[i].number = static_cast<int32_t>(i + 1);
    const char16_t* begin = text_.data() + lines_[i].begin;
    const char16_t* end = text_.data() + lines_[i].end;
    if (separator == CellSeparator::kHtml) {
      rows[i].cells.push_back(TrimmedText(begin, end));
    } else {
      SplitLine(begin, end, separator, rows[i].cells);
    }
    DropIfEmpty(rows[i]);
  }
  return rows;
}

size_t TextTableReader::CellStart(int32_t number, CellSeparator separator, int32_t column) const {
  if (html_ || number < 1 || static_cast<size_t>(number) > lines_.size()) return 0;
  const Line& line = lines_[static_cast<size_t>(number - 1)];
  if (separator == CellSeparator::kHtml) return column <= 1 ? line.begin : line.end;
  std::vector<std::u16string> cells;
  std::vector<const char16_t*> starts;
  SplitLine(text_.data() + line.begin, text_.data() + line.end, separator, cells, &starts);
  if (column < 1 || static_cast<size_t>(column) > starts.size()) return line.end;
  return static_cast<size_t>(starts[static_cast<size_t>(column - 1)] - text_.data());
}

bool TextTableReader::QuotesCloseCells(CellSeparator separator) const {
  if (html_) return true;
  bool runsOn = false;
  std::vector<std::u16string> cells;
  for (const Line& line : lines_) {
    if (std::find(text_.begin() + line.begin, text_.begin() + line.end, kQuote) == text_.begin() + line.end) continue;
    cells.clear();
    SplitLine(text_.data() + line.begin, text_.data() + line.end, separator, cells, nullptr, &runsOn);
    if (runsOn) return false;
  }
  return true;
}

std::vector<TextRow> TextTableReader::HtmlRows() const { return HtmlTableRows(text_); }
