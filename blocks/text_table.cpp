// The text-table reader (see text_table.h): encoding and HTML detection, rows and their cells, and
// the pairs of a table read cell by cell as typed numbers.
#include "blocks/text_table.h"

#include <cstdlib>
#include <utility>

#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kQuote = u'"';
// A refusal is cut to this many characters (a cell may be a whole line of text).
constexpr size_t kRefusalChars = 512;

unsigned FoldAscii(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// What separates the cells of a line (the line feed ends the row).
bool IsCellSeparator(char16_t c) {
  return c == u'\t' || c == u' ' || c == u';' || c == u'\r' || c == 0 || IsBlankLike(c);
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

// A cell's text without the quotes of a quoted CSV field ("" inside stands for one quote).
std::u16string Unquoted(const std::u16string& piece) {
  if (piece.size() < 2 || piece.front() != kQuote || piece.back() != kQuote) return piece;
  std::u16string inner;
  for (size_t i = 1; i + 1 < piece.size(); ++i) {
    inner.push_back(piece[i]);
    if (piece[i] == kQuote && i + 2 < piece.size() && piece[i + 1] == kQuote) ++i;
  }
  return inner;
}

// An empty cell (",," or an empty quoted field) is no cell: only what holds text is read.
void AddCell(std::u16string cell, std::vector<std::u16string>& cells) {
  if (!cell.empty()) cells.push_back(std::move(cell));
}

// Adds the cells of one field (what stands between separators) to `cells`.
void SplitField(const std::u16string& field, std::vector<std::u16string>& cells) {
  size_t commas = 0;
  bool point = false, quoted = false, inQuotes = false;
  for (char16_t c : field) {
    if (c == kQuote) {
      inQuotes = !inQuotes;
      quoted = true;
    } else if (!inQuotes) {
      commas += c == u',';
      point = point || c == u'.';
    }
  }
  // One comma and no point: the decimal comma of one number; otherwise commas separate CSV cells.
  const bool csv = commas > 1 || (commas == 1 && (point || quoted));
  std::u16string piece;
  inQuotes = false;
  for (char16_t c : field) {
    if (c == kQuote) inQuotes = !inQuotes;
    if (csv && !inQuotes && c == u',') {
      AddCell(Unquoted(piece), cells);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  AddCell(Unquoted(piece), cells);
}

// The cells of one line of plain text, [begin, end); separators inside a quoted field are its text.
void SplitLine(const char16_t* begin, const char16_t* end, std::vector<std::u16string>& cells) {
  std::u16string field;
  bool inQuotes = false;
  for (const char16_t* p = begin; p < end; ++p) {
    if (*p == kQuote) inQuotes = !inQuotes;
    if (!inQuotes && IsCellSeparator(*p)) {
      if (!field.empty()) SplitField(field, cells);
      field.clear();
    } else {
      field.push_back(*p);
    }
  }
  if (!field.empty()) SplitField(field, cells);
}

// An HTML cell's text as it is read: blanks inside a number separate its thousands ("1&nbsp;234,5").
std::u16string HtmlCellText(const std::u16string& content) {
  std::u16string text;
  for (char16_t c : content)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && !IsBlankLike(c)) text.push_back(c);
  return text;
}

// Whether any character of the cells is a digit, or a character a user types for one ("½"): a row
// without one before the table's first number is a heading.
bool HoldsDigit(const std::vector<std::u16string>& cells) {
  for (const std::u16string& cell : cells) {
    for (const char16_t* p = cell.c_str(); *p;) {
      size_t units = 0;
      const char32_t c = CharacterAt(p, &units);
      if (ClassOfCharacter(c) == TypedCharacterClass::kDigit) return true;
      const char16_t* form = TypedFormOf(c).text;
      if (form && *form >= u'0' && *form <= u'9') return true;
      p += units ? units : 1;
    }
  }
  return false;
}

// The number a cell of a column of `rule` holds, or why it holds none (empty refusal: taken).
std::u16string ReadCellNumber(const std::u16string& cell, const NumberFieldRule& rule, double& value) {
  const TypedNumber read = ReadTypedNumber(cell.c_str());
  if (read.kind == TypedNumberKind::kNotANumber || read.kind == TypedNumberKind::kEmpty) {
    char16_t refusal[kRefusalChars];
    FormatTypedNumberRefusal(refusal, kRefusalChars, cell.c_str(), false, NumberFieldTakes(rule));
    return refusal;
  }
  // A number no double holds is refused, not made another (infinity, or 0 for 1e-400).
  std::u16string unheld = UnheldNumberRefusal(read, cell.c_str());
  if (!unheld.empty()) return unheld;
  value = read.value;
  return {};
}

void FreePairs(ArrayOf<POINT2D>& pairs) {
  std::free(pairs.items);
  pairs.items = nullptr;
  pairs.capacity = 0;
  pairs.count = 0;
}

}  // namespace

// ---- Reader ------------------------------------------------------------------------------------

TextTableReader::TextTableReader(CMemoryStream* stream) {
  stream->Seek(0, 0);
  uint8_t mark[2];
  if (stream->Read(mark, 2) < 2) {
    stream->Seek(0, 0);
    Decode(stream);
    return;
  }
  const int64_t size = stream->GetSize();
  const uint8_t* data = stream->GetData();
  if (mark[0] == 0xFF && mark[1] == 0xFE) {
    utf16_ = true;  // the text starts behind the mark
  } else {
    stream->Seek(0, 0);
    for (int64_t at = 1; at < size && at < limits::kTextTableProbeBytes; at += 2)
      if (data[at] == 0) {
        utf16_ = true;
        break;
      }
  }
  // "<HTML" anywhere from offset 2 on, but not ending at the very end of the data.
  static const char kHtml[] = "<HTML";
  const int64_t length = sizeof kHtml - 1;
  const int64_t cs = utf16_ ? 2 : 1;
  for (int64_t at = 2; at < size - length * cs && !html_; at += cs) {
    int64_t i = 0;
    while (i < length) {
      const int64_t byte = at + i * cs;
      const unsigned c = utf16_ ? static_cast<unsigned>(data[byte] | (data[byte + 1] << 8)) : data[byte];
      if (FoldAscii(c) != static_cast<unsigned>(kHtml[i])) break;
      ++i;
    }
    html_ = i == length;
  }
  Decode(stream);
}

void TextTableReader::Decode(CMemoryStream* stream) {
  const uint8_t* data = stream->GetData();
  const int64_t size = stream->GetSize();
  int64_t start = stream->GetPosition();
  if (utf16_) {
    text_.reserve(static_cast<size_t>((size - start) / 2));
    for (int64_t at = start; at + 1 < size; at += 2) text_.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    return;
  }
  if (size - start >= 3 && data[start] == 0xEF && data[start + 1] == 0xBB && data[start + 2] == 0xBF) start += 3;
  if (DecodeUtf8(data + start, static_cast<size_t>(size - start), text_)) return;
  text_.clear();
  for (int64_t at = start; at < size; ++at) text_.push_back(Cp1251ByteToWide(data[at]));
}

bool TextTableReader::NextRow(std::vector<std::u16string>& cells) {
  cells.clear();
  if (at_ >= text_.size()) return false;
  ++row_;
  return html_ ? NextHtmlRow(cells) : NextTextRow(cells);
}

bool TextTableReader::NextTextRow(std::vector<std::u16string>& cells) {
  size_t end = text_.find(kLineFeed, at_);
  if (end == std::u16string::npos) end = text_.size();
  SplitLine(text_.data() + at_, text_.data() + end, cells);
  at_ = end + 1;
  return true;
}

bool TextTableReader::NextHtmlRow(std::vector<std::u16string>& cells) {
  std::u16string content;
  bool inCell = false, inHeading = false;
  auto closeCell = [&] {
    if (inCell) {
      std::u16string text = HtmlCellText(content);
      if (!text.empty()) cells.push_back(std::move(text));
    }
    content.clear();
    inCell = false;
  };
  while (at_ < text_.size()) {
    if (text_[at_] != u'<') {
      if (!inCell || inHeading) {
        ++at_;
      } else if (text_[at_] == u'&') {
        content.push_back(ReadEntity(at_));
      } else {
        content.push_back(text_[at_++]);
      }
      continue;
    }
    const size_t tagEnd = text_.find(u'>', at_);
    if (tagEnd == std::u16string::npos) {  // a tag without its end ends the text
      at_ = text_.size();
      break;
    }
    size_t name = at_ + 1;
    const bool closing = name < tagEnd && text_[name] == u'/';
    if (closing) ++name;
    std::u16string tag;
    for (; name < tagEnd && IsAsciiLetterOrDigit(text_[name]); ++name) tag.push_back(static_cast<char16_t>(FoldAscii(text_[name])));
    at_ = tagEnd + 1;
    if (tag == u"TR" && closing) {
      closeCell();
      return true;
    }
    if (tag == u"TD") {
      closeCell();
      inHeading = false;
      inCell = !closing;
    } else if (tag == u"TH") {
      closeCell();
      inHeading = !closing;
    }
  }
  closeCell();
  return true;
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

// ---- Pairs -------------------------------------------------------------------------------------

TableImport ReadTablePairs(CMemoryStream* stream, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule) {
  FreePairs(pairs);
  TextTableReader reader(stream);
  std::vector<std::u16string> cells;
  TableImport import;
  POINT2D pair{0, 0};
  bool haveX = false, started = false;
  while (reader.NextRow(cells)) {
    if (cells.empty() || (!started && !HoldsDigit(cells))) continue;
    started = true;
    for (size_t c = 0; c < cells.size(); ++c) {
      double value = 0;
      std::u16string refusal = ReadCellNumber(cells[c], haveX ? NumberFieldRule{} : xRule, value);
      if (!refusal.empty()) {
        FreePairs(pairs);
        import.result = TableImportResult::kRefusedCell;
        import.row = reader.RowNumber();
        import.column = static_cast<int32_t>(c + 1);
        import.refusal = std::move(refusal);
        return import;
      }
      if (!haveX) {
        pair.x = value;
        haveX = true;
        continue;
      }
      pair.y = value;
      haveX = false;
      if (pairs.Add(pair) < 0) {
        FreePairs(pairs);
        return import;
      }
      break;  // the row's further cells are passed over
    }
  }
  import.result = pairs.count > 0 ? TableImportResult::kImported : TableImportResult::kNoPairs;
  return import;
}

TableImport ReadTablePairsFromFile(const char16_t* path, ArrayOf<POINT2D>& pairs, const NumberFieldRule& xRule) {
  FreePairs(pairs);
  CMemoryStream stream;
  if (!stream.LoadFromFile(path)) {
    TableImport failed;
    failed.result = TableImportResult::kReadFailed;
    return failed;
  }
  return ReadTablePairs(&stream, pairs, xRule);
}

std::u16string TableImportErrorText(const TableImport& import, const char16_t* path) {
  switch (import.result) {
    case TableImportResult::kReadFailed: return FormatString(u"Ошибка чтения файла \"%s\"!", path ? path : u"");
    case TableImportResult::kNoPairs: return u"Ошибка разбора файла!";
    case TableImportResult::kRefusedCell:
      return FormatString(u"Ошибка разбора файла: строка %d, столбец %d: %s", import.row, import.column,
                          import.refusal.c_str());
    default: return std::u16string();
  }
}

std::u16string TablePasteErrorText(const TableImport& import) {
  switch (import.result) {
    case TableImportResult::kImported: return std::u16string();
    case TableImportResult::kRefusedCell:
      return FormatString(u"Не удалось разобрать текст в буфере обмена: строка %d, столбец %d: %s", import.row,
                          import.column, import.refusal.c_str());
    default: return u"Не удалось разобрать текст в буфере обмена!";
  }
}
