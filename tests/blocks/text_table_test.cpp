// Text-table reader: encodings, separators, HTML rows and cells, empty and ragged rows, number
// edge cases, hostile sizes, and the file import with its messages.
#include "blocks/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The pairs of the bytes, read in place; `ok` receives the reader's result.
Pairs Read(const std::string& bytes, bool& ok) {
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  ArrayOf<POINT2D> pairs;
  ok = ReadTablePairs(&stream, pairs);
  Pairs result;
  for (int64_t i = 0; i < pairs.count; ++i) result.emplace_back(pairs.items[i].x, pairs.items[i].y);
  return result;
}

struct PairCase {
  const char* name;
  std::string bytes;
  Pairs expected;  // empty: the import fails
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
      {"comma-separated integers read as decimals", "1,2\n3,4", {{1.2, 3.4}}},
      {"exponents", "1e-3\t-2E2", {{0.001, -200}}},
      {"letters split numbers", "12abc34", {{12, 34}}},
      {"blanks separate", "  7   8  \n", {{7, 8}}},
      {"third column skipped", "1 2 99\n3 4 98", {{1, 2}, {3, 4}}},
      {"single number takes y from the next row", "1\n2 3\n4 5", {{1, 2}, {4, 5}}},
      {"empty rows crossed while looking for a number", "1 2\n\n\n3 4", {{1, 2}, {3, 4}}},
      {"lone minus is not a number", "- 1 - 2", {{1, 2}}},
      {"double sign skips the first", "--5 6", {{-5, 6}}},
      {"leading point", ".5 -.25", {{0.5, -0.25}}},
      {"a point alone is text", "a. 1 2", {{1, 2}}},
      {"HTML rows and cells, TH never visited", kHtmlTable, {{1, 2}, {3, 4}}},
      {"HTML cell with tags, entity and blank as separators",
       "xx<html><table><tr><td><b>&nbsp;1 234,5</b></td><td>7</td></tr></table></html>", {{1234.5, 7}}},
      {"HTML signs without an entity end are skipped, an entity inside a number is",
       "  <html><tr><td>-&-&5</td><td>-&amp;6</td></tr></html>", {{5, -6}}},
      {"HTML in UTF-16 with mark",
       Wide(u"<html><table><tr><td>1</td><td>2</td></tr><tr><td>3\u00A0000</td><td>4</td></tr></table></html>", true),
       {{1, 2}, {3000, 4}}},
      {"HTML text header row in TD cells fails",
       "  <html><table><tr><td>x</td><td>y</td></tr><tr><td>1</td><td>2</td></tr></table></html>", {}},
      {"HTML data row before a text row stops there",
       "  <html><table><tr><td>1</td><td>2</td></tr><tr><td>a</td><td>2</td></tr>"
       "<tr><td>5</td><td>6</td></tr></table></html>",
       {{1, 2}}},
      {"html tag at byte 0 is plain text", "<html>1 2</html>", {{1, 2}}},
      {"Cyrillic UTF-16 start without mark reads as 8-bit",
       Wide(std::u16string(600, u'Ж') + u"1 2", false), {{1, 2}}},  // 0x0416: bytes 16 04, no zero
      {"no number", "x y z\n", {}},
      {"empty", "", {}},
      {"one byte", "5", {}},
      {"out-of-range number ends the import", "1 2\n3 1e999\n5 6", {{1, 2}}},
  };
  for (const PairCase& c : cases) {
    bool ok = false;
    Pairs got = Read(c.bytes, ok);
    EXPECT_EQ(ok, !c.expected.empty()) << c.name;
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].first, c.expected[i].first) << c.name << " pair " << i;
      EXPECT_DOUBLE_EQ(got[i].second, c.expected[i].second) << c.name << " pair " << i;
    }
  }
}

TEST(TextTableReader, DetectsEncodingAndHtml) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf16;
    bool html;
  } cases[] = {
      {"8-bit", "1 2", false, false},
      {"mark", Wide(u"1 2", true), true, false},
      {"zero byte at an odd offset", Wide(u"1 2", false), true, false},
      {"zero byte only at an even offset", std::string("\0a1 2", 5), false, false},
      {"zero beyond the probed bytes", std::string(1100, 'a') + std::string("\0\0", 2), false, false},
      {"html tag beyond byte 1, any case", "  <HtMl> ", false, true},
      {"html tag ending at the very end is not seen", "  <html", false, false},
      {"UTF-16 html", Wide(u" <html>    ", true), true, true},
      {"short UTF-16 text cannot be html", Wide(u"<html", true), true, false},
  };
  for (const Case& c : cases) {
    CMemoryStream stream;
    stream.AttachReadOnly(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    TextTableReader reader(&stream);
    EXPECT_EQ(reader.IsUtf16(), c.utf16) << c.name;
    EXPECT_EQ(reader.IsHtml(), c.html) << c.name;
  }
}

TEST(TextTableReader, NumbersAndRowsStepByStep) {
  const std::string text = "a 12x-3\n\n4,5e1 7";
  CMemoryStream stream;
  stream.AttachReadOnly(text.data(), static_cast<int64_t>(text.size()));
  TextTableReader reader(&stream);
  double v = 0;
  ASSERT_TRUE(reader.ReadNumber(v));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(stream.GetPosition(), 4);  // the 'x' is left for the next read
  ASSERT_TRUE(reader.ReadNumber(v));
  EXPECT_EQ(v, -3);
  ASSERT_TRUE(reader.NextRow());
  ASSERT_TRUE(reader.NextRow());
  EXPECT_FALSE(reader.NextRow());  // no line feed in the last line
  ASSERT_TRUE(reader.ReadNumber(v));
  EXPECT_EQ(v, 45);
  ASSERT_TRUE(reader.ReadNumber(v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(reader.ReadNumber(v));
  EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(text.size()));
}

TEST(TextTableReader, LongNumberIsCutAtItsLimit) {
  // 63 characters are kept; the rest of the digits start the next number.
  std::string digits(70, '1');
  CMemoryStream stream;
  stream.AttachReadOnly(digits.data(), static_cast<int64_t>(digits.size()));
  TextTableReader reader(&stream);
  double v = 0;
  ASSERT_TRUE(reader.ReadNumber(v));
  EXPECT_DOUBLE_EQ(v, 1.1111111111111111e62);
  ASSERT_TRUE(reader.ReadNumber(v));
  EXPECT_EQ(v, 1111111);
}

TEST(TextTableReader, HostileEndsStayInsideTheText) {
  // Each is cut so that a tag, an entity, a unit or a mark would run past the end.
  const std::string cases[] = {
      "  <html><td>1", "  <html><td", "  <html><td>1</td", "  <html><td><b 5</td>", "  <html><td>1&nbsp</td>",
      "  <html><td>-&", "\xFF\xFE" "1\0", "\xFF", "\xFF\xFE", std::string("1\0" "2", 3), "1\n", "-", ".",
  };
  for (const std::string& bytes : cases) {
    // Copies of exactly the bytes, so the sanitizer sees any read beyond them.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    CMemoryStream stream;
    stream.AttachReadOnly(exact.data(), static_cast<int64_t>(exact.size()));
    ArrayOf<POINT2D> pairs;
    ReadTablePairs(&stream, pairs);
    TextTableReader reader(&stream);
    double v;
    for (int i = 0; i < 4; ++i) {
      reader.ReadNumber(v);
      reader.NextRow();
    }
    EXPECT_LE(stream.GetPosition(), static_cast<int64_t>(exact.size()));
  }
}

TEST(TextTableImport, FileAndMessages) {
  std::u16string path = ScratchPath(u"table_import.csv");
  {
    CFileStream file;
    ASSERT_TRUE(file.Open(path.c_str(), "wb"));
    ASSERT_TRUE(file.WriteText("t;v\r\n0;1,5\r\n2;-3\r\n"));
  }
  ArrayOf<POINT2D> pairs;
  EXPECT_EQ(ReadTablePairsFromFile(path.c_str(), pairs), TableImportResult::kImported);
  ASSERT_EQ(pairs.count, 2);
  EXPECT_EQ(pairs.items[1].x, 2);
  EXPECT_EQ(pairs.items[1].y, -3);
  ASSERT_TRUE(DeleteFileAt(path.c_str()));

  EXPECT_EQ(ReadTablePairsFromFile(path.c_str(), pairs), TableImportResult::kReadFailed);
  EXPECT_EQ(pairs.count, 0);
  EXPECT_EQ(TableImportErrorText(TableImportResult::kReadFailed, u"C:\\a.txt"),
            u"Ошибка чтения файла \"C:\\a.txt\"!");
  EXPECT_EQ(TableImportErrorText(TableImportResult::kNoPairs, u"C:\\a.txt"), u"Ошибка разбора файла!");
  EXPECT_EQ(TableImportErrorText(TableImportResult::kImported, u"C:\\a.txt"), u"");
}

}  // namespace
