// The text of a table (see table_text.h): encoding and HTML detection, lines, HTML rows and cells,
// and the split of a line into cells by one separator.
#include "model/table_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/limits.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_number.h"

namespace {

constexpr char16_t kQuote = u'"';

unsigned FoldAscii(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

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

bool HasUtf16Mark(const uint8_t* data, int64_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xFE; }

// Whether unmarked bytes are UTF-16: the high bytes (at odd offsets) of at least half its first
// characters are zeros (every ASCII character's is), and more of them than of the low bytes. A
// stray zero in 8-bit text is no evidence, nor are the zeros that end the bytes: an 8-bit text
// copied as a C string, or a block padded, ends in them whatever its length. A Cyrillic letter's
// high byte is no zero, so a Cyrillic heading counts on the digits, tabs and line ends of the rows
// below it.
bool HoldsUtf16Zeros(const uint8_t* data, int64_t size) {
  const int64_t whole = size;
  while (size > 0 && data[size - 1] == 0) --size;
  const int64_t probed = std::min(size, limits::kTextTableProbeBytes);
  int64_t high = 0, low = 0;
  for (int64_t at = 0; at < probed; ++at)
    if (data[at] == 0) ++(at % 2 ? high : low);
  // Cut short within a character, the text left the zero high byte of its last one behind.
  if (probed == size && size < whole && size % 2) ++high;
  const int64_t characters = (probed + 1) / 2;
  return high > low && 2 * high >= characters;
}

// Whether the text holds "<html" in any case: an HTML file or a web page's table, wherever the tag
// stands (at the very first character too).
bool HoldsHtmlTag(const std::u16string& text) {
  static const char kTag[] = "<HTML";
  const size_t length = sizeof kTag - 1;
  for (size_t at = text.find(u'<'); at != std::u16string::npos && at + length <= text.size();
       at = text.find(u'<', at + 1)) {
    size_t i = 1;
    while (i < length && FoldAscii(text[at + i]) == static_cast<unsigned>(kTag[i])) ++i;
    if (i == length) return true;
  }
  return false;
}

// A blank: the space, the tab or a blank-like character (no printable ASCII character is one, so
// the table of characters is asked only for the others).
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || ((c < 0x21 || c > 0x7E) && IsBlankLike(c)); }

// The text [begin, end) without the blanks around it.
std::u16string Trimmed(const char16_t* begin, const char16_t* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::u16string(begin, end);
}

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
// text too. `starts`, where given, gets where each cell's text begins.
void SplitLine(const char16_t* begin, const char16_t* end, CellSeparator separator, std::vector<std::u16string>& cells,
               std::vector<const char16_t*>* starts = nullptr) {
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
      field += Trimmed(rest, at);
      cells.push_back(Trimmed(field.data(), field.data() + field.size()));
    } else {
      at = p;
      while (at < end && !IsSeparator(*at, separator)) ++at;
      cells.push_back(Trimmed(p, at));
    }
    if (at == end) return;
    p = at + 1;  // behind the separator
    if (!blanks && p == end) {
      cells.emplace_back();  // a separator ends the line: an empty last cell
      return;
    }
  }
}

// A row whose cells hold nothing holds no cells.
void DropIfEmpty(TextRow& row) {
  for (const std::u16string& cell : row.cells)
    if (!cell.empty()) return;
  row.cells.clear();
}

// A line break inside an HTML cell (<br>, or a paragraph or block that starts or ends there).
constexpr char16_t kCellLineBreak = u'\n';

// Whether an HTML tag breaks the line of the text around it: "2<br>3" is two numbers, never 23.
bool BreaksLine(const std::u16string& tag) { return tag == u"BR" || tag == u"P" || tag == u"DIV" || tag == u"LI"; }

// An HTML cell's text as it is read: its blanks (the page source's line breaks among them, which
// reach here as spaces) made one space, none at its ends or beside a line break.
std::u16string HtmlCellText(const std::u16string& content) {
  std::u16string text;
  for (char16_t c : content) {
    if (c == u' ' && (text.empty() || text.back() == u' ' || text.back() == kCellLineBreak)) continue;
    if (c == kCellLineBreak && !text.empty() && text.back() == u' ') text.pop_back();
    text.push_back(c);
  }
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == kCellLineBreak)) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == kCellLineBreak)) --end;
  return Trimmed(text.data() + begin, text.data() + end);
}

}  // namespace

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
    utf16_ = HasUtf16Mark(data, size) || HoldsUtf16Zeros(data, size);
    Decode(data, size);
  }
  Prepare();
}

TextTableReader::TextTableReader(std::u16string text, bool isHtml)
    : utf16_(true), html_(isHtml), text_(std::move(text)) {
  Prepare();
}

// A text copied as a C string ends with its terminator: zeros at the very end are no characters.
void TextTableReader::Prepare() {
  while (!text_.empty() && text_.back() == 0) text_.pop_back();
  html_ = html_ || HoldsHtmlTag(text_);
  FindLines();
}

void TextTableReader::Decode(const uint8_t* data, int64_t size) {
  if (!utf16_) {
    DecodeEightBit(data, size);
    return;
  }
  const int64_t start = HasUtf16Mark(data, size) ? 2 : 0;
  text_.reserve(static_cast<size_t>((size - start) / 2));
  for (int64_t at = start; at + 1 < size; at += 2)
    text_.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
}

void TextTableReader::DecodeEightBit(const uint8_t* data, int64_t size) {
  int64_t start = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) start = 3;
  if (DecodeUtf8(data + start, static_cast<size_t>(size - start), text_)) return;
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
      rows[i].cells.push_back(Trimmed(begin, end));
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

// Rows are TR elements: a row ends at its "</tr>", at the next "<tr" or at "</table>"; the rows are
// numbered as they come, those without TD cells (headings of TH cells) too.
std::vector<TextRow> TextTableReader::HtmlRows() const {
  std::vector<TextRow> rows;
  TextRow row;
  std::u16string content;
  bool inRow = false, inCell = false, inHeading = false;
  auto closeCell = [&] {
    if (inCell) row.cells.push_back(HtmlCellText(content));
    content.clear();
    inCell = false;
  };
  auto closeRow = [&] {
    closeCell();
    inHeading = false;
    if (!inRow && row.cells.empty()) return;
    row.number = static_cast<int32_t>(rows.size() + 1);
    DropIfEmpty(row);
    rows.push_back(std::move(row));
    row = TextRow();
    inRow = false;
  };
  size_t at = 0;
  while (at < text_.size()) {
    if (text_[at] != u'<') {
      if (!inCell || inHeading) {
        ++at;
      } else if (text_[at] == u'&') {
        content.push_back(ReadEntity(at));
      } else {
        const char16_t c = text_[at++];
        content.push_back(c == u'\t' || c == u'\r' || c == u'\n' ? u' ' : c);
      }
      continue;
    }
    // A comment holds no rows and no cells, whatever tags it shows; one left open holds the rest.
    if (text_.compare(at, 4, u"<!--") == 0) {
      const size_t end = text_.find(u"-->", at + 4);
      if (end == std::u16string::npos) break;
      at = end + 3;
      continue;
    }
    const size_t tagEnd = text_.find(u'>', at);
    if (tagEnd == std::u16string::npos) break;  // a tag without its end ends the text
    size_t name = at + 1;
    const bool closing = name < tagEnd && text_[name] == u'/';
    if (closing) ++name;
    std::u16string tag;
    for (; name < tagEnd && IsAsciiLetterOrDigit(text_[name]); ++name) tag.push_back(static_cast<char16_t>(FoldAscii(text_[name])));
    at = tagEnd + 1;
    if (tag == u"TR" || (tag == u"TABLE" && closing)) {
      closeRow();
      inRow = tag == u"TR" && !closing;
    } else if (tag == u"TD") {
      closeCell();
      inHeading = false;
      inCell = !closing;
    } else if (tag == u"TH") {
      closeCell();
      inHeading = !closing;
    } else if (inCell && BreaksLine(tag)) {
      content.push_back(kCellLineBreak);
    }
  }
  closeRow();
  return rows;
}

char16_t TextTableReader::ReadEntity(size_t& at) const {
  static const struct {
    const char16_t* name;
    char16_t c;
  } kEntities[] = {{u"nbsp", 0x00A0}, {u"minus", 0x2212}, {u"amp", u'&'},    {u"lt", u'<'},
                   {u"gt", u'>'},     {u"quot", u'"'},    {u"apos", u'\''},  {u"thinsp", 0x2009},
                   {u"ensp", 0x2002}, {u"emsp", 0x2003},  {u"ndash", 0x2013}, {u"mdash", 0x2014},
                   {u"times", 0x00D7}};
  const size_t semicolon = text_.find(u';', at);
  if (semicolon == std::u16string::npos || semicolon - at > static_cast<size_t>(limits::kHtmlEntityChars) ||
      semicolon == at + 1)
    return text_[at++];
  const std::u16string name = text_.substr(at + 1, semicolon - at - 1);
  char32_t c = 0;
  if (name[0] == u'#') {
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    for (size_t i = hex ? 2 : 1; i < name.size() && c <= 0xFFFF; ++i) {
      const char16_t d = name[i];
      const int digit = d >= u'0' && d <= u'9'                    ? d - u'0'
                        : hex && d >= u'a' && d <= u'f'            ? d - u'a' + 10
                        : hex && d >= u'A' && d <= u'F'            ? d - u'A' + 10
                                                                   : -1;
      if (digit < 0) return text_[at++];
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // A character beyond one unit, or none, is no cell's: the entity stays text.
    if (c == 0 || c > 0xFFFF || name.size() == (hex ? 2u : 1u)) return text_[at++];
  } else {
    for (const auto& entity : kEntities)
      if (name == entity.name) c = entity.c;
    if (c == 0) return text_[at++];
  }
  at = semicolon + 1;
  return static_cast<char16_t>(c);
}
