// The numbers of a table's text (see table_numbers.h): headings, the separator, the rows' cells and
// each cell's number with its digit groups and decimal mark.
#include "model/table_numbers.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "model/format.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"

namespace {

// A refusal is cut to this many characters (a cell may be a whole line of text).
constexpr size_t kRefusalChars = 512;

// Which decimal mark a cell shows by itself.
enum class DecimalMark { kNone, kPoint, kComma };

// A cell read on its own: a number, or one that reads two ways ("1,250": 1250 with a thousands
// comma, 1.25 with a decimal one), or none.
struct ScannedCell {
  enum Kind { kEmpty, kNumber, kTwoWays, kNotANumber } kind = kNotANumber;
  std::u16string plain;    // kNumber: ASCII with a decimal point; kTwoWays: the thousands reading
  std::u16string decimal;  // kTwoWays: the decimal-comma reading
  DecimalMark shows = DecimalMark::kNone;
};

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A run of digits in a cell, [begin, end).
struct DigitRun {
  size_t begin, end;
  size_t size() const { return end - begin; }
};

// Digit groups as a thousands separator makes them: the first `count` runs, the first of one to
// three digits, not led by a zero, every other of three.
bool AreDigitGroups(const std::u16string& cell, const std::vector<DigitRun>& runs, size_t count) {
  if (count == 0 || runs[0].size() == 0 || runs[0].size() > 3 || cell[runs[0].begin] == u'0') return false;
  for (size_t i = 1; i < count; ++i)
    if (runs[i].size() != 3) return false;
  return true;
}

// Reads a cell's text (its blanks around already gone) as sign, digit runs with the marks between
// them (group blanks, commas, points) and exponent, and decides what the marks are.
ScannedCell ScanCell(const std::u16string& cell) {
  ScannedCell scanned;
  if (cell.empty()) {
    scanned.kind = ScannedCell::kEmpty;
    return scanned;
  }
  size_t at = 0;
  const size_t end = cell.size();
  const bool hasSign = cell[0] == u'+' || cell[0] == u'-';
  if (hasSign) ++at;
  std::vector<DigitRun> runs;
  runs.reserve(4);
  runs.push_back({at, at});
  std::u16string marks;  // ' ' for a group blank, ',' or '.'
  for (; at < end; ++at) {
    const char16_t c = cell[at];
    if (IsAsciiDigit(c)) {
      runs.back().end = at + 1;
      continue;
    }
    const bool groupBlank = IsDigitGroupBlank(c);
    if (c != u'.' && c != u',' && !groupBlank) break;
    // Only a first decimal mark may follow no digits (".5").
    if (runs.back().size() == 0 && (!marks.empty() || groupBlank)) return scanned;
    marks.push_back(groupBlank ? u' ' : c);
    runs.push_back({at + 1, at + 1});
  }
  const size_t exponentBegin = at;
  if (at < end && (cell[at] == u'e' || cell[at] == u'E')) {
    ++at;
    if (at < end && (cell[at] == u'+' || cell[at] == u'-')) ++at;
    const size_t digits = at;
    while (at < end && IsAsciiDigit(cell[at])) ++at;
    if (at == digits) return scanned;
  }
  const size_t n = runs.size();
  // Digits must end the mantissa, but for a decimal point behind some ("1.").
  if (at != end || (runs.back().size() == 0 && (marks.empty() || marks.back() != u'.' || runs[n - 2].size() == 0)))
    return scanned;
  const bool exponent = exponentBegin < end;
  size_t points = 0, commas = 0, blanks = 0;
  for (char16_t m : marks) points += m == u'.', commas += m == u',', blanks += m == u' ';
  // The number's plain text: the sign, the first `whole` runs, a point and the last run where
  // `decimal`, the exponent.
  auto plainText = [&](size_t whole, bool decimal) {
    std::u16string plain = hasSign ? cell.substr(0, 1) : std::u16string();
    for (size_t i = 0; i < whole; ++i) plain.append(cell, runs[i].begin, runs[i].size());
    if (decimal) plain.append(1, u'.').append(cell, runs[n - 1].begin, runs[n - 1].size());
    return plain.append(cell, exponentBegin, end - exponentBegin);
  };
  auto number = [&](size_t whole, bool decimal, DecimalMark shows) {
    scanned.kind = ScannedCell::kNumber;
    scanned.plain = plainText(whole, decimal);
    scanned.shows = shows;
    return scanned;
  };
  if (marks.empty()) return number(1, false, DecimalMark::kNone);
  if (points > 1) return scanned;
  if (points == 1) {
    // The point is the decimal mark, the last; commas or blanks before it group the digits.
    if (marks.back() != u'.' || (commas > 0 && blanks > 0) || (n > 2 && !AreDigitGroups(cell, runs, n - 1)))
      return scanned;
    return number(n - 1, true, DecimalMark::kPoint);
  }
  if (commas == 0) return AreDigitGroups(cell, runs, n) ? number(n, false, DecimalMark::kNone) : scanned;
  if (commas == 1 && blanks == 0) {
    // A lone comma: decimal, unless its digits are groups as well ("1,250" is 1.25 or 1250).
    if (!exponent && AreDigitGroups(cell, runs, 2)) {
      scanned.kind = ScannedCell::kTwoWays;
      scanned.plain = plainText(2, false);
      scanned.decimal = plainText(1, true);
      return scanned;
    }
    return number(1, true, DecimalMark::kComma);
  }
  if (commas == 1 && marks.back() == u',')  // "1 250,5": blanks group, the comma is decimal
    return AreDigitGroups(cell, runs, n - 1) ? number(n - 1, true, DecimalMark::kComma) : scanned;
  // Commas alone, two or more: they group the digits, as a decimal point's locale writes them.
  return blanks == 0 && AreDigitGroups(cell, runs, n) ? number(n, false, DecimalMark::kPoint) : scanned;
}

// A cell's number by the text's decimal mark, or why it holds none (empty: taken). A refusal offers
// a text to type only where `rule` holds its value.
std::u16string ReadCell(const std::u16string& cell, DecimalMark textMark, const NumberFieldRule& rule, double& value) {
  const ScannedCell scanned = ScanCell(cell);
  if (scanned.kind == ScannedCell::kEmpty) return kEmptyCellRefusal;
  TypedNumber read{TypedNumberKind::kNotANumber, 0};
  if (scanned.kind != ScannedCell::kNotANumber)
    read = ReadTypedNumber(scanned.kind == ScannedCell::kTwoWays && textMark == DecimalMark::kComma
                               ? scanned.decimal.c_str()
                               : scanned.plain.c_str());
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

// Whether any character of the text is a digit, or a character a user types for one ("½"): a row
// without one before the table's first number is a heading.
bool HoldsDigit(const char16_t* begin, const char16_t* end) {
  for (const char16_t* p = begin; p < end;) {
    size_t units = 0;
    const char32_t c = CharacterAt(p, &units);
    if (ClassOfCharacter(c) == TypedCharacterClass::kDigit) return true;
    const char16_t* form = TypedFormOf(c).text;
    if (form && *form >= u'0' && *form <= u'9') return true;
    p += units ? units : 1;
  }
  return false;
}

bool RowHoldsDigit(const TextRow& row) {
  for (const std::u16string& cell : row.cells)
    if (HoldsDigit(cell.data(), cell.data() + cell.size())) return true;
  return false;
}

// The rows from the first that holds a digit on: the headings before it are passed over. Rows
// without cells stay (the shape decides about those among the numbers); those at the end go.
std::vector<TextRow> DataRows(std::vector<TextRow> rows) {
  size_t first = 0;
  while (first < rows.size() && !RowHoldsDigit(rows[first])) ++first;
  size_t last = rows.size();
  while (last > first && rows[last - 1].cells.empty()) --last;
  return std::vector<TextRow>(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(first)),
                              std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(last)));
}

// Whether a line from `fromLine` (from 1) on holds the character.
bool LinesHold(const TextTableReader& reader, int32_t fromLine, char16_t c) {
  const std::u16string& text = reader.Text();
  const auto& lines = reader.Lines();
  if (fromLine < 1 || lines.empty()) return false;
  const size_t from = lines[static_cast<size_t>(fromLine - 1)].begin;
  return std::find(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), c) != text.end();
}

const char16_t* SeparatorWords(CellSeparator separator) {
  switch (separator) {
    case CellSeparator::kTab: return u"ячейки разделены табуляцией";
    case CellSeparator::kSemicolon: return u"ячейки разделены точкой с запятой";
    case CellSeparator::kComma: return u"ячейки разделены запятыми";
    case CellSeparator::kBlanks: return u"ячейки разделены пробелами";
    default: return u"ячейки таблицы HTML";
  }
}

// "1 ячейка", "3 ячейки", "5 ячеек": the Russian count of a noun by its three forms.
std::u16string CountOf(int64_t n, const char16_t* one, const char16_t* few, const char16_t* many) {
  const int64_t tens = n % 100, units = n % 10;
  const char16_t* form = (tens >= 11 && tens <= 14) ? many : units == 1 ? one : (units >= 2 && units <= 4) ? few : many;
  return FormatString(u"%lld %s", static_cast<long long>(n), form);
}

std::u16string Cells(int64_t n) { return CountOf(n, u"ячейка", u"ячейки", u"ячеек"); }

const NumberFieldRule& ColumnRule(const TableShape& shape, size_t column) {
  static const NumberFieldRule kAnyNumber;
  return column < shape.columnRules.size() ? shape.columnRules[column] : kAnyNumber;
}

struct Refusal {
  int32_t row, column;
  std::u16string words;
  bool pastEdge = false;  // a row of cells pasted in place that runs past the grid's edge
};

const char16_t* MarkWords(DecimalMark mark) { return mark == DecimalMark::kComma ? u"запятой" : u"точкой"; }

// The decimal mark of the rows' text, decided once before any cell is read: the mark its cells
// show (a point, or commas that group digits, in any number: the point; a comma that can only be
// decimal, "0,5" or "2,25": the comma); where none shows, the comma of a semicolon text (as a
// decimal-comma spreadsheet writes one), else the user's own; `shown` says whether a cell showed
// it. False, with the refusal at the first cell that shows the other mark, where the cells show
// both.
bool DecideMark(const std::vector<TextRow>& rows, CellSeparator separator, char16_t userMark, DecimalMark& mark,
                bool& shown, Refusal& refused) {
  mark = DecimalMark::kNone;
  const TextRow* shownRow = nullptr;
  const std::u16string* shownCell = nullptr;
  for (const TextRow& row : rows)
    for (size_t c = 0; c < row.cells.size(); ++c) {
      const DecimalMark shows = ScanCell(row.cells[c]).shows;
      if (shows == DecimalMark::kNone || shows == mark) continue;
      if (mark == DecimalMark::kNone) {
        mark = shows;
        shownRow = &row;
        shownCell = &row.cells[c];
        continue;
      }
      refused = {row.number, static_cast<int32_t>(c + 1),
                 FormatString(kTwoMarksRefusal, row.cells[c].c_str(), MarkWords(shows), shownCell->c_str(),
                              shownRow->number, MarkWords(mark))};
      return false;
    }
  shown = mark != DecimalMark::kNone;
  if (!shown)
    mark = separator == CellSeparator::kSemicolon || userMark == u',' ? DecimalMark::kComma : DecimalMark::kPoint;
  return true;
}

// The cells every row must have, by the first row's count: the shape's least or most where it
// has too few or too many.
size_t RowWidth(size_t firstCount, const TableShape& shape) {
  return std::min(std::max(firstCount, static_cast<size_t>(shape.leastCells)), static_cast<size_t>(shape.mostCells));
}

// Reads the rows' numbers by the text's mark into `numbers`; the first refusal, if any, in text
// order.
bool ReadRows(const std::vector<TextRow>& rows, CellSeparator separator, DecimalMark mark, const TableShape& shape,
              TableNumbers& numbers, Refusal& refused) {
  size_t expected = 0;  // the first row's count
  for (const TextRow& row : rows) {
    if (row.cells.empty()) {
      if (shape.emptyRowsPassed) continue;
      refused = {row.number, 1, kEmptyCellRefusal};
      return false;
    }
    const size_t count = row.cells.size();
    if (!expected) expected = RowWidth(count, shape);
    for (size_t c = 0; c < count && c < expected; ++c) {
      double value = 0;
      std::u16string refusal = ReadCell(row.cells[c], mark, ColumnRule(shape, c), value);
      if (!refusal.empty()) {
        refused = {row.number, static_cast<int32_t>(c + 1), std::move(refusal)};
        return false;
      }
      numbers.values.push_back(value);
    }
    if (count != expected) {
      const int32_t column = static_cast<int32_t>((count < expected ? count : expected) + 1);
      if (shape.cellsInPlace && count > static_cast<size_t>(shape.mostCells)) {
        refused = {row.number, column,
                   FormatString(u"В строке %s, а в таблице от ячейки вставки до её края %s", Cells(count).c_str(),
                                CountOf(shape.mostCells, u"столбец", u"столбца", u"столбцов").c_str()),
                   true};
      } else {
        refused = {row.number, column,
                   FormatString(u"В строке %s вместо %lld (%s)", Cells(count).c_str(), static_cast<long long>(expected),
                                SeparatorWords(separator))};
      }
      return false;
    }
    numbers.rowNumbers.push_back(row.number);
  }
  numbers.columns = static_cast<int32_t>(expected);
  return true;
}

// The text read with one separator: its rows of numbers, its decimal mark decided for them, and
// the numbers or the first refusal.
struct Reading {
  std::vector<TextRow> rows;
  DecimalMark mark = DecimalMark::kNone;  // none: the cells show two
  bool markShown = false;                 // a cell shows the mark, not the user's settings
  TableNumbers numbers;
  Refusal refused{0, 0, {}};
  bool read = false;
};

Reading ReadWith(const TextTableReader& reader, CellSeparator separator, const TableShape& shape) {
  Reading reading;
  reading.rows = DataRows(reader.Rows(separator));
  reading.numbers.separator = separator;
  if (!DecideMark(reading.rows, separator, shape.userDecimalMark, reading.mark, reading.markShown, reading.refused)) {
    reading.mark = DecimalMark::kNone;
    return reading;
  }
  reading.read = ReadRows(reading.rows, separator, reading.mark, shape, reading.numbers, reading.refused);
  return reading;
}

// Whether `a`'s refusal lies further into the text than `b`'s: by its row, then by where its cell
// begins in the line. Two readings split a line differently, so their column numbers do not
// compare: in "-45 409 857,abc" the third cell between blanks begins before the second between
// commas, which is the cell the user wrote wrong.
bool RefusesFurther(const TextTableReader& reader, const Reading& a, const Reading& b) {
  if (a.refused.row != b.refused.row) return a.refused.row > b.refused.row;
  return reader.CellStart(a.refused.row, a.numbers.separator, a.refused.column) >
         reader.CellStart(b.refused.row, b.numbers.separator, b.refused.column);
}

// Whether every cell of a reading that was refused is a number or empty, so that only its rows'
// shape is wrong ("694,122" alone on a line of a blank-separated table), not its cells.
bool CellsAreNumbers(const Reading& reading) {
  if (reading.mark == DecimalMark::kNone) return false;
  double value = 0;
  for (const TextRow& row : reading.rows)
    for (const std::u16string& cell : row.cells)
      if (!cell.empty() && !ReadCell(cell, reading.mark, NumberFieldRule{}, value).empty()) return false;
  return true;
}

// The rows of a reading with other than its first row's count of cells (the shape's count where
// the first has too few or too many).
size_t MisshapenRows(const Reading& reading, const TableShape& shape) {
  size_t expected = 0, misshapen = 0;
  for (const TextRow& row : reading.rows) {
    const size_t count = row.cells.size();
    if (count == 0) continue;
    if (!expected) expected = RowWidth(count, shape);
    misshapen += count != expected;
  }
  return misshapen;
}

bool HoldsPlainBlank(const Reading& reading) {
  for (const TextRow& row : reading.rows)
    for (const std::u16string& cell : row.cells)
      if (cell.find(u' ') != std::u16string::npos) return true;
  return false;
}

// Whether the reading is one number alone: a cell pasted on a cell is that cell's number, never
// spread into the next ("1,125" with a line end is not 1 and 125).
bool IsOneNumber(const Reading& reading) {
  return reading.read && reading.numbers.columns == 1 && reading.numbers.rowNumbers.size() == 1;
}

// The text read as one cell a line, split by nothing: a line that the cell rule reads as one
// number whatever groups its digits ("1 000", "-3 226 761,4472", "1,125") is one cell here, where
// blanks or commas would split it.
Reading ReadWholeLines(const TextTableReader& reader, const TableShape& shape) {
  return ReadWith(reader, CellSeparator::kHtml, shape);
}

// Whether the text itself shows that its commas separate cells: the user's own decimal mark is the
// point (a spreadsheet of this machine writes its decimals with points and its CSV with commas), a
// heading before the numbers holds names split by commas ("t,y"), or quoted fields close where the
// commas' cells end ("0",5). A cell with a decimal point shows it too, but a text that shows it so
// never also reads with its commas in numbers as decimal ones.
bool ShowsCommasSeparate(const TextTableReader& reader, const Reading& commas, char16_t userMark) {
  if (userMark == u'.') return true;
  const int32_t firstNumbers = commas.rows.front().number;
  for (const TextRow& row : reader.Rows(CellSeparator::kComma)) {
    if (row.number >= firstNumbers) break;
    if (std::count_if(row.cells.begin(), row.cells.end(), [](const std::u16string& c) { return !c.empty(); }) > 1)
      return true;
  }
  return reader.Text().find(u'"') != std::u16string::npos && reader.QuotesCloseCells(CellSeparator::kComma);
}

// A text that both splits read as numbers, its commas between cells or in numbers: refused as
// reading two ways at the first line where the readings part (the first the commas split), but
// read between commas where the text shows its commas separate and the blanks' reading takes them
// only as decimal marks (or by the user's mark). Commas between digit groups ("1,234.5", a point
// shown) and a plain space in a cell between commas ("1,250 500": between blanks it would
// separate) read two ways whatever shows the commas separate.
Reading CommasOrTwoWays(const TextTableReader& reader, const TableShape& shape, const Reading& blanks,
                        Reading commas) {
  const TextRow* parted = &commas.rows.front();
  for (const TextRow& row : commas.rows)
    if (row.cells.size() > 1) {
      parted = &row;
      break;
    }
  Reading twoWays;
  twoWays.numbers.separator = CellSeparator::kComma;
  twoWays.refused = {parted->number, 1, kTwoReadingsRefusal};
  const bool commasGroupDigits = blanks.markShown && blanks.mark == DecimalMark::kPoint;
  if (commasGroupDigits || HoldsPlainBlank(commas)) return twoWays;
  if (ShowsCommasSeparate(reader, commas, shape.userDecimalMark)) return commas;
  // The blanks' reading takes the comma as a decimal one (the user's is): the word names the number
  // it makes there.
  for (const TextRow& row : blanks.rows)
    if (row.number == parted->number)
      for (const std::u16string& cell : row.cells)
        if (cell.find(u',') != std::u16string::npos) {
          twoWays.refused.words = FormatString(kDecimalCommaOrSeparatorRefusal, cell.c_str());
          return twoWays;
        }
  return twoWays;
}

// Whether the text split by blanks reads as numbers where the place takes one number a row too: a
// place of the shape's width in a grid would take it ("0,5" over "1,5" as 0.5 and 1.5).
bool ReadsANumberALine(const TextTableReader& reader, const TableShape& shape) {
  if (shape.leastCells <= 1) return false;  // read so already
  TableShape aNumberALine = shape;
  aNumberALine.leastCells = 1;
  return ReadWith(reader, CellSeparator::kBlanks, aNumberALine).read;
}

// A plain text without a tab or a semicolon split by blanks or by commas, each with the mark its own
// cells show. Where both read as numbers, the commas where the text shows they separate, else it
// reads two ways and is refused (CommasOrTwoWays); where pairs are wanted, the blanks' reading
// counts as numbers when a place in the grid as wide would take it, a number a line too ("0,5"
// over "1,5" with the user's decimal comma), so that "Вставить" reads a text as a paste on a cell
// does. Where neither reads, the one its quotes show (their fields closing where its cells end),
// else the one whose cells are numbers (its rows' shape aside), else the one that reads further
// into the text says why.
Reading DecideSplit(const TextTableReader& reader, const TableShape& shape) {
  Reading blanks = ReadWith(reader, CellSeparator::kBlanks, shape);
  const int32_t fromLine = blanks.rows.empty() ? 0 : blanks.rows.front().number;
  if (!LinesHold(reader, fromLine, u',')) return blanks;
  Reading commas = ReadWith(reader, CellSeparator::kComma, shape);
  if (commas.read && (blanks.read || ReadsANumberALine(reader, shape)))
    return CommasOrTwoWays(reader, shape, blanks, std::move(commas));
  if (blanks.read) return blanks;
  if (commas.read) return commas;
  // A quoted field closes where its cell ends only in the reading its writer meant.
  const bool blankQuotes = reader.QuotesCloseCells(CellSeparator::kBlanks);
  if (blankQuotes != reader.QuotesCloseCells(CellSeparator::kComma)) return blankQuotes ? blanks : commas;
  const bool blankNumbers = CellsAreNumbers(blanks), commaNumbers = CellsAreNumbers(commas);
  if (blankNumbers != commaNumbers) return commaNumbers ? commas : blanks;
  if (!blankNumbers) return RefusesFurther(reader, commas, blanks) ? commas : blanks;
  // Both only misshapen: the one with fewer rows of the wrong size; even, the commas but where they
  // take a plain space for a digit group ("178 831"), which in a text split by blanks separates.
  const size_t blankRows = MisshapenRows(blanks, shape), commaRows = MisshapenRows(commas, shape);
  if (blankRows != commaRows) return blankRows < commaRows ? blanks : commas;
  return HoldsPlainBlank(commas) ? blanks : commas;
}

// Whether the text is a column of numbers: each of its lines one number by the cell rule (headings
// and blank lines aside), and blanks between digit groups on one of them at least ("1 000" over
// "2 000,5", "17,5"). Split at its blanks or at its commas it would read as other numbers.
bool IsGroupedColumn(const TextTableReader& reader, const TableShape& shape) {
  const TableShape oneColumn = {1, 1, true, true, {}, shape.userDecimalMark};
  const Reading lines = ReadWholeLines(reader, oneColumn);
  if (!lines.read) return false;
  for (const TextRow& row : lines.rows)
    for (const std::u16string& cell : row.cells)
      if (std::any_of(cell.begin(), cell.end(), IsDigitGroupBlank)) return true;
  return false;
}

// A column where pairs are wanted, refused at its first line: a column is no pairs.
Reading RefusedColumn(const TextTableReader& reader, const TableShape& shape) {
  Reading column = ReadWholeLines(reader, shape);
  const TextRow& first = column.rows.front();
  column.read = false;
  column.refused = {first.number, 2, FormatString(kColumnRefusal, first.cells.front().c_str())};
  return column;
}

// The text of a plain text's line, without the blanks around it.
std::u16string LineText(const TextTableReader& reader, int32_t number) {
  const TextTableReader::Line& line = reader.Lines()[static_cast<size_t>(number - 1)];
  return TrimmedText(reader.Text().data() + line.begin, reader.Text().data() + line.end);
}

bool IsOneNumberText(const std::u16string& text) {
  const ScannedCell::Kind kind = ScanCell(text).kind;
  return kind == ScannedCell::kNumber || kind == ScannedCell::kTwoWays;
}

// A reading between blanks that split a line which is one number with blanks between its digit
// groups ("1 000" as 1 and 0), beside a line that is not one number ("4 5", "2  000"): the lines
// are no column, and pairs they are not either; refused at the first such line, naming the other.
Reading RefusedWhereGroupsSplit(const TextTableReader& reader, Reading reading) {
  if (!reading.read || reading.numbers.separator != CellSeparator::kBlanks) return reading;
  const TextRow* grouped = nullptr;
  const TextRow* other = nullptr;
  for (const TextRow& row : reading.rows) {
    if (row.cells.empty()) continue;
    const bool oneNumber = IsOneNumberText(LineText(reader, row.number));
    if (oneNumber && row.cells.size() > 1 && !grouped) grouped = &row;
    if (!oneNumber && !other) other = &row;
  }
  if (!grouped) return reading;
  const std::u16string groupedText = LineText(reader, grouped->number);
  reading.read = false;
  reading.refused = {grouped->number, 1,
                     other ? FormatString(kGroupsSplitRefusal, groupedText.c_str(), other->number,
                                          LineText(reader, other->number).c_str())
                           : FormatString(kColumnRefusal, groupedText.c_str())};
  return reading;
}

// The reading of the text, its separator and decimal mark decided together, once: an HTML table's
// cells; the tab or the semicolon where the text holds one anywhere (its headings too: "t;y" over
// "614,716" is one cell, 614.716, not two); a column of grouped numbers (IsGroupedColumn) a number a
// line, refused where pairs are wanted; else blanks or commas, each with the mark its own cells
// show (DecideSplit), never splitting a line of grouped digits beside lines that split
// (RefusedWhereGroupsSplit); but a single number pasted in place, which is that cell's, and lines
// that neither split reads but the cell rule reads as one number each, pasted in place ("1 000"
// over "2 abc" on the last column says what the second line is): the one reading that fits.
Reading DecideReading(const TextTableReader& reader, const TableShape& shape) {
  if (reader.IsHtml()) return ReadWith(reader, CellSeparator::kHtml, shape);
  for (CellSeparator only : {CellSeparator::kTab, CellSeparator::kSemicolon})
    if (reader.Text().find(only == CellSeparator::kTab ? u'\t' : u';') != std::u16string::npos)
      return ReadWith(reader, only, shape);
  if (IsGroupedColumn(reader, shape))
    return shape.cellsInPlace ? ReadWholeLines(reader, shape) : RefusedColumn(reader, shape);
  if (!shape.cellsInPlace) return RefusedWhereGroupsSplit(reader, DecideSplit(reader, shape));
  Reading whole = ReadWholeLines(reader, shape);
  if (IsOneNumber(whole)) return whole;
  Reading split = RefusedWhereGroupsSplit(reader, DecideSplit(reader, shape));
  // The split refused only for the place's width: a number a line where that reads, else the one
  // that reads further says why ("1 000" over "2 abc" on one column: the second line, not the
  // first's blank).
  if (split.read || !split.refused.pastEdge) return split;
  return whole.read || RefusesFurther(reader, whole, split) ? whole : split;
}

}  // namespace

TableNumbers ReadTableNumbers(const TextTableReader& reader, const TableShape& shape) {
  Reading reading = DecideReading(reader, shape);
  if (reading.read) {
    reading.numbers.result = reading.rows.empty() ? TableReadResult::kNoNumbers : TableReadResult::kRead;
    return reading.numbers;
  }
  TableNumbers failed;
  failed.result = TableReadResult::kRefused;
  failed.separator = reading.numbers.separator;
  failed.row = reading.refused.row;
  failed.column = reading.refused.column;
  failed.refusal = reader.IsMisread() ? MisreadRefusal(reader.Encoding()) : std::move(reading.refused.words);
  return failed;
}

namespace {

char16_t g_userDecimalMark = u'.';

}  // namespace

void HoldUserDecimalMark(char16_t mark) { g_userDecimalMark = mark == u',' ? u',' : u'.'; }

char16_t UserDecimalMark() { return g_userDecimalMark; }

std::u16string MisreadRefusal(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf16LittleEndian: return FormatString(kMisreadUtf16Refusal, u"UTF-16 LE");
    case TextEncoding::kUtf16BigEndian: return FormatString(kMisreadUtf16Refusal, u"UTF-16 BE");
    default: return kMisreadRefusal;
  }
}

std::u16string ClipboardTableRefusal(const TableNumbers& numbers) {
  if (numbers.result != TableReadResult::kRefused)
    return numbers.ok() ? std::u16string() : u"Не удалось разобрать текст в буфере обмена!";
  return FormatString(u"Не удалось разобрать текст в буфере обмена: строка %d, столбец %d: %s", numbers.row,
                      numbers.column, numbers.refusal.c_str());
}
