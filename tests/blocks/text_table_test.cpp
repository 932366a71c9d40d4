// The table dialogs' import: a table's rows as points (the dialogs' own copy, files and pastes in
// every form), cells that are no plain number, numbers taken exactly, and the file import with its
// messages.
#include "blocks/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/format.h"
#include "model/stream.h"
#include "platform/file.h"
#include "support/fixtures.h"

namespace {

using Pairs = std::vector<std::pair<double, double>>;

// UTF-16 little-endian bytes of a text, with an optional byte-order mark and terminator.
std::string Wide(const std::u16string& text, bool mark, bool terminator = false) {
  std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
  std::u16string all = text;
  if (terminator) all.push_back(0);
  for (char16_t c : all) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The pairs of the bytes, read in place; `import` receives the reader's outcome.
Pairs Read(const std::string& bytes, TableImport& import) {
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  ArrayOf<POINT2D> pairs;
  import = ReadTablePairs(&stream, pairs);
  Pairs result;
  for (int64_t i = 0; i < pairs.count; ++i) result.emplace_back(pairs.items[i].x, pairs.items[i].y);
  return result;
}

struct PairCase {
  const char* name;
  std::string bytes;
  Pairs expected;            // empty: the import fails
  int32_t refusedRow = 0;    // a failure by a refused cell: where it stands
  int32_t refusedColumn = 0;
};

TEST(TextTableReader, PairsOfTables) {
  const std::string kHtmlTable =
      "<!-- x --><HTML><body><table><tr><th>x</th><th>y</th></tr>"
      "<tr><td>1</td><td>2</td></tr>\r\n<TR><Td class=a>3</tD><TD>4</TD></Tr></table></html>";
  const PairCase cases[] = {
      {"dialog clipboard text, UTF-16 without mark, header, CRLF, terminator",
       Wide(u"x\ty\r\n0\t0\r\n0.1\t0.5\r\n0.5\t1\r\n", false, true), {{0, 0}, {0.1, 0.5}, {0.5, 1}}},
      {"generator header in UTF-16 with mark", Wide(u"Время [сек]\tЗначение\r\n1\t3\r\n3\t2\r\n", true),
       {{1, 3}, {3, 2}}},
      {"8-bit LF lines, no final LF", "0\t0\n0.1\t0.5\n0.5\t1", {{0, 0}, {0.1, 0.5}, {0.5, 1}}},
      {"last line without LF", "5\t6\n1\t23", {{5, 6}, {1, 23}}},
      {"final LF ends the text", "1\t2\n", {{1, 2}}},
      {"semicolons", "1;2", {{1, 2}}},
      {"decimal commas", "1,5\t2,25", {{1.5, 2.25}}},
      {"comma-separated whole numbers are two cells", "1,2\n3,4", {{1, 2}, {3, 4}}},
      {"CSV with decimal points", "x,y\n0.1,0.5\n2,3.25", {{0.1, 0.5}, {2, 3.25}}},
      {"quoted CSV fields", "\"t\";\"v\"\n\"1,5\";\"2\"\n\"0,5\";\"-1\"", {{1.5, 2}, {0.5, -1}}},
      {"exponents", "1e-3\t-2E2", {{0.001, -200}}},
      {"blanks separate", "  7   8  \n", {{7, 8}}},
      {"no-break space between digit groups", "7\xC2\xA0" "800 9", {{7800, 9}}},
      {"empty rows passed over", "1 2\n\n  \n3 4", {{1, 2}, {3, 4}}},
      {"leading point and plus", ".5 +.25", {{0.5, 0.25}}},
      {"smallest and largest doubles", "4.9e-324 1.7976931348623157e308", {{4.9e-324, 1.7976931348623157e308}}},
      {"HTML rows and cells, TH never visited", kHtmlTable, {{1, 2}, {3, 4}}},
      {"HTML cell with tags, entity and blank inside a number",
       "xx<html><table><tr><td><b>&nbsp;1 234,5</b></td><td>7</td></tr></table></html>", {{1234.5, 7}}},
      {"HTML in UTF-16 with mark",
       Wide(u"<html><table><tr><td>1</td><td>2</td></tr><tr><td>3\u00A0000</td><td>4</td></tr></table></html>", true),
       {{1, 2}, {3000, 4}}},
      {"HTML text header row in TD cells passed over",
       "  <html><table><tr><td>x</td><td>y</td></tr><tr><td>1</td><td>2</td></tr></table></html>", {{1, 2}}},
      {"html tag at the first byte", "<html><tr><td>1</td><td>2</td></tr></html>", {{1, 2}}},
      {"no number", "x y z\n", {}},
      {"empty", "", {}},
      // Every row is one point: a row with a cell too few or too many is refused, never paired
      // with another row's numbers.
      {"one number alone", "5", {}, 1, 2},
      {"a third column", "1 2 99\n3 4 x", {}, 1, 3},
      {"a row of one number", "1\n2 3\n4 5", {}, 1, 2},
      {"CSV of three columns", "1,2,3\n4,5,6", {}, 1, 3},
      {"an empty cell", "0\t1\n1\t\n2\t5\n3\t7", {}, 2, 2},
      {"separators mixed", "1;2\n3,5 4", {}, 2, 1},
      {"two decimal marks in one text", "\"t\";\"v\"\n\"1,5\";\"2\"\n\"0.5\";\"-1\"", {}, 3, 1},
      // Cells that are not one plain number refuse the whole table, wherever they stand.
      {"letters and digits in one cell", "12abc34", {}, 1, 1},
      {"lone minus", "- 1 - 2", {}, 1, 1},
      {"double sign", "--5 6", {}, 1, 1},
      {"a text row after the numbers", "1 2\nитого 3\n5 6", {}, 2, 1},
      {"HTML text row after the numbers",
       "  <html><table><tr><td>1</td><td>2</td></tr><tr><td>a</td><td>2</td></tr>"
       "<tr><td>5</td><td>6</td></tr></table></html>",
       {}, 2, 1},
      {"HTML minus entity", "  <html><tr><td>1</td><td>&minus;5</td></tr></html>", {}, 1, 2},
      {"HTML entity without end stays text", "  <html><tr><td>-&-&5</td><td>6</td></tr></html>", {}, 1, 1},
      {"out-of-range number", "1 2\n3 1e999\n5 6", {}, 2, 2},
      {"number too small for a double", "1 1e-400", {}, 1, 2},
      {"Cyrillic UTF-16 without mark: its alphabet's high bytes tell, and its cell is no number",
       Wide(std::u16string(600, u'Ж') + u"1 2", false), {}, 1, 1},
      {"UTF-16 without mark under a long Cyrillic heading",
       Wide(u"Входное напряжение регулятора\tВыходное напряжение регулятора\r\n0\t1,5\r\n1\t2", false),
       {{0, 1.5}, {1, 2}}},
      {"three bytes and zeros are too short for UTF-16", std::string("7;5\0\0\0\0", 7), {{7, 5}}},
      {"a column of grouped numbers is no pairs", "1 000\n2 000\n3 000", {}, 1, 2},
  };
  for (const PairCase& c : cases) {
    TableImport import;
    Pairs got = Read(c.bytes, import);
    const TableImportResult expected = !c.expected.empty() ? TableImportResult::kImported
                                       : c.refusedRow      ? TableImportResult::kRefusedCell
                                                           : TableImportResult::kNoPairs;
    EXPECT_EQ(import.result, expected) << c.name;
    EXPECT_EQ(import.row, c.refusedRow) << c.name;
    EXPECT_EQ(import.column, c.refusedColumn) << c.name;
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.expected[i].first) << c.name << " pair " << i;
      EXPECT_EQ(got[i].second, c.expected[i].second) << c.name << " pair " << i;
    }
  }
}

// A cell copied from a document or a spreadsheet is one plain number or the table is refused, with
// the typed rule's word on it and its hint where the text holds a character meant for another.
TEST(TextTableReader, CellsThatAreNoPlainNumberAreRefusedWithTheTypedRulesWord) {
  const struct {
    std::u16string cell;
    std::u16string refusal;
  } cases[] = {
      {u"\u22125", u"Введено не число: \"\u22125\"; введите: -5"},
      {u"(8-2)-1", u"Введено не число: \"(8-2)-1\""},
      {u"K+1", u"Введено не число: \"K+1\""},
      {u"8-2-1", u"Введено не число: \"8-2-1\""},
      {u"1e308*1e308", u"Введено не число: \"1e308*1e308\""},
      {u"1e999", u"Введено не конечное число: \"1e999\""},
      {u"1e-400", u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
  };
  for (const auto& c : cases) {
    const std::string bytes = Wide(u"x\ty\r\n0\t0\r\n1\t" + c.cell + u"\r\n", true);
    TableImport import;
    Pairs got = Read(bytes, import);
    EXPECT_TRUE(got.empty());
    ASSERT_EQ(import.result, TableImportResult::kRefusedCell) << Utf8(c.cell);
    EXPECT_EQ(import.row, 3) << Utf8(c.cell);
    EXPECT_EQ(import.column, 2) << Utf8(c.cell);
    EXPECT_EQ(import.refusal, c.refusal) << Utf8(c.cell);
  }
  TableImport refused;
  refused.result = TableImportResult::kRefusedCell;
  refused.row = 3;
  refused.column = 2;
  refused.refusal = u"Введено не число: \"K+1\"";
  EXPECT_EQ(TablePasteErrorText(refused),
            u"Не удалось разобрать текст в буфере обмена: строка 3, столбец 2: Введено не число: \"K+1\"");
  EXPECT_EQ(TableImportErrorText(refused, u"C:\\a.txt"),
            u"Ошибка разбора файла: строка 3, столбец 2: Введено не число: \"K+1\"");
  EXPECT_EQ(TablePasteErrorText(TableImport()), u"Не удалось разобрать текст в буфере обмена!");
}

// Bytes that hold characters no text holds as their evidence reads them are refused without
// showing any of them, in words that say what the bytes were read as: no text of any encoding the
// reader knows, or UTF-16 of one order holding such characters (a UTF-32 file).
TEST(TextTableReader, AFileItsEvidenceMisreadsIsRefusedNamingWhatItIs) {
  std::string utf32;
  for (char c : std::string("1\t2\r\n3\t4\r\n")) utf32 += std::string(1, c) + std::string(3, '\0');
  const struct {
    const char* name;
    std::string bytes;
    std::u16string refusal;
  } cases[] = {
      {"a control byte in 8-bit text", std::string("x\x01y\t1\n2\t3"), kMisreadRefusal},
      {"a Chinese text that shows too few characters of a table", Wide(u"日本語の表のテキスト\t1", false),
       kMisreadRefusal},
      {"UTF-32", utf32, FormatString(kMisreadUtf16Refusal, u"UTF-16 LE")},
      {"UTF-32 big-endian, marked as UTF-16", "\xFE\xFF" + std::string(utf32.rbegin(), utf32.rend()),
       FormatString(kMisreadUtf16Refusal, u"UTF-16 BE")},
  };
  for (const auto& c : cases) {
    TableImport import;
    EXPECT_TRUE(Read(c.bytes, import).empty()) << c.name;
    EXPECT_EQ(import.result, TableImportResult::kRefusedCell) << c.name;
    EXPECT_EQ(import.refusal, c.refusal) << c.name;
  }
}

// Both doors of the table dialogs, "Вставить" and "Импорт из файла", read a text whose cells show no
// decimal mark by the one the program holds as the user's.
TEST(TextTableReader, TheDialogsDoorsReadByTheUsersHeldMark) {
  const std::u16string path = ScratchPath(u"table_mark.txt");
  {
    CFileStream file;
    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    ASSERT_TRUE(file.WriteText("1\t1,250\r\n"));
  }
  const std::string text = "1\t1,250\r\n";
  for (const auto& mark : {std::make_pair(u',', 1.25), std::make_pair(u'.', 1250.0)}) {
    HoldUserDecimalMark(mark.first);
    ArrayOf<POINT2D> pasted;  // "Вставить" reads the clipboard's own text
    const TableImport fromClipboard = ReadTablePairs(TextTableReader(std::u16string(u"1\t1,250\r\n")), pasted);
    TableImport bytesRead;
    const Pairs read = Read(text, bytesRead);
    ArrayOf<POINT2D> imported;
    const TableImport fromFile = ReadTablePairsFromFile(path.c_str(), imported);
    HoldUserDecimalMark(u'.');
    ASSERT_EQ(fromClipboard.result, TableImportResult::kImported) << static_cast<char>(mark.first);
    EXPECT_EQ(pasted.items[0].y, mark.second) << static_cast<char>(mark.first);
    ASSERT_EQ(read.size(), 1u) << static_cast<char>(mark.first);
    EXPECT_EQ(read[0].second, mark.second) << static_cast<char>(mark.first);
    ASSERT_EQ(fromFile.result, TableImportResult::kImported) << static_cast<char>(mark.first);
    EXPECT_EQ(imported.items[0].y, mark.second) << static_cast<char>(mark.first);
  }
  EXPECT_TRUE(DeleteFileAt(path.c_str()));
}

// The numbers of a table are taken as they stand, to the last bit, and shown so they read back.
TEST(TextTableReader, NumbersAreTakenExactlyAndShownSoTheyReadBack) {
  TableImport import;
  Pairs got = Read("0 1e-8\n0.000123456789 123456789012\n", import);
  ASSERT_EQ(import.result, TableImportResult::kImported);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second, 1e-8);
  EXPECT_EQ(got[1].first, 0.000123456789);
  EXPECT_EQ(got[1].second, 123456789012.0);
  const struct {
    double value;
    const char16_t* shown;
  } shown[] = {{1e-8, u"1e-08"}, {0.000123456789, u"0.000123456789"}, {123456789012.0, u"123456789012"},
               {0.1, u"0.1"}, {-1.25, u"-1.25"}, {0, u"0"}};
  for (const auto& s : shown) EXPECT_EQ(FormatShortestNumber(s.value), s.shown) << s.value;
}

TEST(TextTableReader, LongNumberIsOneCell) {
  const std::string digits(70, '1');
  TableImport import;
  Pairs got = Read(digits + " 2", import);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(got[0].first, 1.1111111111111111e69);
}

TEST(TextTableImport, FileAndMessages) {
  std::u16string path = ScratchPath(u"table_import.csv");
  {
    CFileStream file;
    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    ASSERT_TRUE(file.WriteText("t;v\r\n0;1,5\r\n2;-3\r\n"));
  }
  ArrayOf<POINT2D> pairs;
  EXPECT_EQ(ReadTablePairsFromFile(path.c_str(), pairs).result, TableImportResult::kImported);
  ASSERT_EQ(pairs.count, 2);
  EXPECT_EQ(pairs.items[1].x, 2);
  EXPECT_EQ(pairs.items[1].y, -3);
  ASSERT_TRUE(DeleteFileAt(path.c_str()));

  const TableImport failed = ReadTablePairsFromFile(path.c_str(), pairs);
  EXPECT_EQ(failed.result, TableImportResult::kReadFailed);
  EXPECT_EQ(pairs.count, 0);
  EXPECT_EQ(TableImportErrorText(failed, u"C:\\a.txt"), u"Ошибка чтения файла \"C:\\a.txt\"!");
  EXPECT_EQ(TableImportErrorText(TableImport(), u"C:\\a.txt"), u"Ошибка разбора файла!");
  TableImport imported;
  imported.result = TableImportResult::kImported;
  EXPECT_EQ(TableImportErrorText(imported, u"C:\\a.txt"), u"");
}

}  // namespace
