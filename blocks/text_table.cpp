// The text-table reader (see text_table.h): encoding and HTML detection, rows, numbers, pairs.
#include "blocks/text_table.h"

#include <charconv>
#include <cstdlib>

#include "model/format.h"
#include "model/stream.h"

namespace {

constexpr unsigned kLineFeed = 0x0A;
constexpr unsigned kNoBreakSpace = 0xA0;
// The longest tag or mark the reader looks for ("<HTML", "</TR>").
constexpr int kLongestPattern = 8;

bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }
unsigned FoldAscii(unsigned c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

// ---- Number text -------------------------------------------------------------------------------

bool TableNumberText::Continues(unsigned c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || c == ',';
}

void TableNumberText::Append(unsigned c) {
  if (Full()) return;
  text_[length_++] = c == ',' ? '.' : static_cast<char>(c);
}

TableNumberText::Conversion TableNumberText::Convert(double& value) const {
  double parsed = 0;
  std::from_chars_result r = std::from_chars(text_, text_ + length_, parsed);
  if (r.ec == std::errc::result_out_of_range) return kOutOfRange;
  if (r.ec != std::errc() || r.ptr == text_) return kNotANumber;
  value = parsed;
  return kNumber;
}

// ---- Reader ------------------------------------------------------------------------------------

TextTableReader::TextTableReader(CMemoryStream* stream) : stream_(stream) {
  stream_->Seek(0, 0);
  uint8_t mark[2];
  if (stream_->Read(mark, 2) < 2) {
    stream_->Seek(0, 0);
    return;
  }
  const int64_t size = stream_->GetSize();
  const uint8_t* data = stream_->GetData();
  if (mark[0] == 0xFF && mark[1] == 0xFE) {
    utf16_ = true;  // the position stays behind the mark
  } else {
    stream_->Seek(0, 0);
    for (int64_t at = 1; at < size && at < limits::kTextTableProbeBytes; at += 2)
      if (data[at] == 0) {
        utf16_ = true;
        break;
      }
  }
  // "<HTML" anywhere from offset 2 on, but not ending at the very end of the data.
  static const char kHtml[] = "<HTML";
  const int64_t length = sizeof kHtml - 1;
  const int64_t cs = CharSize();
  for (int64_t at = 2; at < size - length * cs && !html_; at += cs) {
    int64_t i = 0;
    while (i < length && FoldAscii(CharAt(at + i * cs)) == static_cast<unsigned>(kHtml[i])) ++i;
    html_ = i == length;
  }
}

unsigned TextTableReader::CharAt(int64_t at) const {
  const uint8_t* data = stream_->GetData();
  if (!utf16_) return data[at];
  return static_cast<unsigned>(data[at] | (data[at + 1] << 8));
}

int64_t TextTableReader::TextEnd() const {
  const int64_t size = stream_->GetSize();
  return utf16_ ? size - (size & 1) : size;
}

int64_t TextTableReader::Find(int64_t start, const char* text) const {
  if (!utf16_) return stream_->FindText(start, text);
  char16_t wide[kLongestPattern + 1];
  int i = 0;
  for (; text[i] && i < kLongestPattern; ++i) wide[i] = static_cast<char16_t>(text[i]);
  wide[i] = 0;
  return stream_->FindWText(start, wide);
}

int64_t TextTableReader::FindCharBefore(int64_t start, int64_t end, unsigned c) const {
  for (int64_t at = start; at < end; at += CharSize())
    if (CharAt(at) == c) return at;
  return -1;
}

bool TextTableReader::StartsNumber(int64_t at, int64_t end) const {
  const unsigned c = CharAt(at);
  if (IsDigit(c) || c == '-') return true;
  return c == '.' && at + CharSize() < end && IsDigit(CharAt(at + CharSize()));
}

bool TextTableReader::NextRow() {
  const int64_t cs = CharSize();
  const int64_t position = stream_->GetPosition();
  if (html_) {
    int64_t found = Find(position, "</TR>");
    if (found < 0) return false;
    stream_->Seek(found + 5 * cs, 0);
    return true;
  }
  // A line feed that is the last character ends the text, not a row.
  const int64_t lastChar = TextEnd() - cs;
  for (int64_t at = position; at < lastChar; at += cs)
    if (CharAt(at) == kLineFeed) {
      stream_->Seek(at + cs, 0);
      return true;
    }
  return false;
}

bool TextTableReader::ReadNumber(double& value) {
  return html_ ? ReadHtmlNumber(value) : ReadTextNumber(value);
}

bool TextTableReader::ReadTextNumber(double& value) {
  const int64_t cs = CharSize();
  const int64_t end = TextEnd();
  int64_t at = stream_->GetPosition();
  for (;;) {
    while (at < end && !StartsNumber(at, end)) at += cs;
    if (at >= end) {
      stream_->Seek(at, 0);
      return false;
    }
    const int64_t start = at;
    TableNumberText number;
    // The first character that is not part of the number is left for the next read.
    while (at < end && !number.Full() && TableNumberText::Continues(CharAt(at))) {
      number.Append(CharAt(at));
      at += cs;
    }
    TableNumberText::Conversion conversion = number.Convert(value);
    if (conversion != TableNumberText::kNotANumber) {
      stream_->Seek(at, 0);
      return conversion == TableNumberText::kNumber;
    }
    at = start + cs;  // a sign that starts no number is skipped
  }
}

bool TextTableReader::ReadHtmlNumber(double& value) {
  const int64_t cs = CharSize();
  const int64_t cell = Find(stream_->GetPosition(), "<TD");
  if (cell < 0) return false;
  const int64_t tagEnd = Find(cell + 3 * cs, ">");
  if (tagEnd < 0) return false;
  const int64_t content = tagEnd + cs;
  const int64_t end = Find(content, "</TD");
  if (end < 0 || content >= end) return false;

  int64_t at = content;
  // The last ';' search of this cell: from where, and what it found (-1: none before the cell
  // end). A run of rejected signs before one '&' then costs one search, not one each.
  int64_t semicolonFrom = -1;
  int64_t semicolon = -1;
  for (;;) {
    // Tags inside the cell (bold, font ...) are skipped whole.
    while (at < end && !StartsNumber(at, end)) {
      if (CharAt(at) == '<') {
        int64_t close = Find(at, ">");
        if (close < 0) return false;
        at = close + cs;
      } else {
        at += cs;
      }
    }
    if (at >= end) return false;
    const int64_t start = at;
    TableNumberText number;
    // Blanks and character entities inside a number are thousands separators ("1&nbsp;234,5").
    while (at < end && !number.Full()) {
      const unsigned c = CharAt(at);
      if (c == ' ' || (utf16_ && c == kNoBreakSpace)) {
        at += cs;
      } else if (c == '&') {
        // A ';' at or beyond the cell end ends the number as a missing one does.
        if (!(semicolonFrom >= 0 && at >= semicolonFrom && (semicolon < 0 || at <= semicolon))) {
          semicolonFrom = at;
          semicolon = FindCharBefore(at, end, ';');
        }
        if (semicolon < 0) break;
        at = semicolon + cs;
      } else if (TableNumberText::Continues(c)) {
        number.Append(c);
        at += cs;
      } else {
        break;
      }
    }
    TableNumberText::Conversion conversion = number.Convert(value);
    if (conversion != TableNumberText::kNotANumber) {
      stream_->Seek(end, 0);
      return conversion == TableNumberText::kNumber;
    }
    at = start + cs;
  }
}

// ---- Pairs -------------------------------------------------------------------------------------

namespace {

void FreePairs(ArrayOf<POINT2D>& pairs) {
  std::free(pairs.items);
  pairs.items = nullptr;
  pairs.capacity = 0;
  pairs.count = 0;
}

}  // namespace

bool ReadTablePairs(CMemoryStream* stream, ArrayOf<POINT2D>& pairs) {
  FreePairs(pairs);
  TextTableReader reader(stream);
  POINT2D pair{0, 0};
  if (!reader.ReadNumber(pair.x)) return false;
  while (reader.ReadNumber(pair.y)) {
    if (pairs.Add(pair) < 0) {
      FreePairs(pairs);
      return false;
    }
    if (!reader.NextRow() || !reader.ReadNumber(pair.x)) break;
  }
  return pairs.count > 0;
}

TableImportResult ReadTablePairsFromFile(const char16_t* path, ArrayOf<POINT2D>& pairs) {
  FreePairs(pairs);
  CMemoryStream stream;
  if (!stream.LoadFromFile(path)) return TableImportResult::kReadFailed;
  return ReadTablePairs(&stream, pairs) ? TableImportResult::kImported : TableImportResult::kNoPairs;
}

std::u16string TableImportErrorText(TableImportResult result, const char16_t* path) {
  switch (result) {
    case TableImportResult::kReadFailed: return FormatString(u"Ошибка чтения файла \"%s\"!", path ? path : u"");
    case TableImportResult::kNoPairs: return u"Ошибка разбора файла!";
    default: return std::u16string();
  }
}
