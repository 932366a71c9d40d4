// The text of a table: encodings, HTML detection, lines, cells by each separator (quoted fields,
// empty cells), HTML rows and cells, and hostile ends.
#include "model/table_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/stream.h"
#include "support/fixtures.h"

namespace {

// UTF-16 bytes of a text, little-endian or big-endian, with an optional byte-order mark.
std::string TableTextUtf16(const std::u16string& text, bool mark, bool bigEndian = false) {
  std::string bytes = mark ? std::string(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2) : std::string();
  for (char16_t c : text) {
    const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

// "number:cell|cell" for each row, rows joined by " / ".
std::string TableTextRowsShown(const std::vector<TextRow>& rows) {
  std::string shown;
  for (const TextRow& row : rows) {
    if (!shown.empty()) shown += " / ";
    shown += std::to_string(row.number) + ":";
    for (size_t i = 0; i < row.cells.size(); ++i) shown += (i ? "|" : "") + Utf8(row.cells[i]);
  }
  return shown;
}

TEST(TableText, CellsOfRowsByEachSeparator) {
  const struct {
    const char* name;
    std::string bytes;
    CellSeparator separator;
    const char* rows;
  } cases[] = {
      {"tabs: empty cells kept, blanks around cells dropped", "a\t b \t\r\n\t\n1\t", CellSeparator::kTab,
       "1:a|b| / 2: / 3:1|"},
      {"semicolons", "1;2;\n;x", CellSeparator::kSemicolon, "1:1|2| / 2:|x"},
      {"commas, quoted fields keep commas and doubled quotes", "\"1,5\",\"a \"\"b\"\"\",,7\r\n", CellSeparator::kComma,
       "1:1,5|a \"b\"||7"},
      {"blanks: a run is one separator, none at the ends", "  7   8  \n x", CellSeparator::kBlanks, "1:7|8 / 2:x"},
      {"blanks: a no-break space stays in its number", "0 1\xC2\xA0" "250,5\t2", CellSeparator::kBlanks,
       "1:0|1\xC2\xA0" "250,5|2"},
      {"a quote not closed on its line is a character", "\"1,2\n3\"", CellSeparator::kComma, "1:\"1|2 / 2:3\""},
      {"lone CR ends a line, CR LF once", "1\r2\r\n\r\n3", CellSeparator::kBlanks, "1:1 / 2:2 / 3: / 4:3"},
      {"UTF-8 text", "\xE2\x88\x92" "5\t\xD0\x96", CellSeparator::kTab, "1:\xE2\x88\x92" "5|\xD0\x96"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" "1\t2", CellSeparator::kTab, "1:1|2"},
      {"Windows-1251 text", "\xC6\t5", CellSeparator::kTab, "1:\xD0\x96|5"},
      {"HTML: TH passed over, tags left out, entities read, blanks made one, rows by TR",
       "<html><tr><th>h</th><td a=1><b>1 \n 2</b>&#8722;&#x41;&amp;&zz;</td><td></td><td>&nbsp;</td></tr>"
       "<tr><td>3<tr><td>4</table><td>5",
       CellSeparator::kTab, "1:1 2\xE2\x88\x92" "A&&zz;|| / 2:3 / 3:4 / 4:5"},
      {"HTML heading row of TH cells counts as a row", "<HTML><TR><TH>x</TH></TR><TR><TD>1</TD></TR>",
       CellSeparator::kTab, "1: / 2:1"},
  };
  for (const auto& c : cases) {
    CMemoryStream stream;
    stream.AttachReadOnly(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    TextTableReader reader(&stream);
    EXPECT_EQ(TableTextRowsShown(reader.Rows(c.separator)), c.rows) << c.name;
  }
}

TEST(TableText, DetectsEncodingAndHtml) {
  constexpr TextEncoding kLittle = TextEncoding::kUtf16LittleEndian, kBig = TextEncoding::kUtf16BigEndian;
  constexpr TextEncoding kUtf8 = TextEncoding::kUtf8, k1251 = TextEncoding::kWindows1251;
  const std::u16string table = u"x\ty\r\n0\t1,5\r\n2\t3\r\n";
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    bool html;
  } cases[] = {
      {"8-bit", "1 2", kUtf8, false},
      {"Windows-1251", "\xC2\xF5\xEE\xE4 1 2", k1251, false},
      {"mark", TableTextUtf16(u"1 2", true), kLittle, false},
      {"big-endian mark", TableTextUtf16(table, true, true), kBig, false},
      {"zeros at the odd offsets of its characters", TableTextUtf16(u"1 2", false), kLittle, false},
      {"zeros at the even offsets of its characters", TableTextUtf16(table, false, true), kBig, false},
      {"a Cyrillic heading over numbers, no mark", TableTextUtf16(u"Время\tЗначение\r\n0\t1\r\n2\t3\r\n", false),
       kLittle, false},
      {"the same big-endian", TableTextUtf16(u"Время\tЗначение\r\n0\t1\r\n2\t3\r\n", false, true), kBig, false},
      {"8-bit ending in a zero at an odd offset", std::string("1\t2\n3\t4\0", 8), kUtf8, false},
      {"8-bit padded with zeros", std::string("1\t2\n3\t4\0\0\0", 10), kUtf8, false},
      {"8-bit with a stray zero at an odd offset", std::string("1\t2\n3\0\t4\n5\t6\n", 12), kUtf8, false},
      {"zero byte only at an even offset", std::string("\0a1 2", 5), kUtf8, false},
      {"zero beyond the probed bytes", std::string(1100, 'a') + std::string("\0\0", 2), kUtf8, false},
      {"html tag at the first byte", "<html><body><table><tr><td>1", kUtf8, true},
      {"html tag later, any case", "<!doctype html>\n<HtMl> <td>1", kUtf8, true},
      {"a bare <htm is no tag", "<htm", kUtf8, false},
      {"UTF-16 html at its first character", TableTextUtf16(u"<html><tr>", true), kLittle, true},
      {"a page without a table is the text it shows", "<html><p>1 000</p>", kUtf8, false},
      // The evidence of the bytes as a whole: the order whose high bytes hold more zeros than its
      // low ones, those high bytes a zero or one alphabet's byte often enough.
      {"UTF-16 ending in a terminator and padding", TableTextUtf16(u"1\t2\r\n3\t4", false) + std::string(4, '\0'),
       kLittle, false},
      {"big-endian ending in a terminator", TableTextUtf16(u"1\t2\r\n3\t4", false, true) + std::string(2, '\0'), kBig,
       false},
      {"a Cyrillic alphabet's high bytes", TableTextUtf16(std::u16string(600, u'Ж') + u"1 2", false), kLittle, false},
      {"a long Cyrillic heading over a short table, a dash in it",
       TableTextUtf16(u"Входное напряжение — регулятора\tВыходное напряжение регулятора\r\n0\t1,5\r\n1\t2", false),
       kLittle, false},
      {"a character with a zero low byte among them", std::string("1\0" "2\0" "\0" "3" "4\0" "5\0", 10), kLittle,
       false},
      {"a Chinese heading over a table", TableTextUtf16(u"日本語の表\t1\r\n2\t3", false), kLittle, false},
      {"the same big-endian", TableTextUtf16(u"日本語の表\t1\r\n2\t3", false, true), kBig, false},
      {"a long Chinese heading over a short table: its zeros at one parity",
       TableTextUtf16(u"日本語の表のテキストの見出しの行です\t時間\r\n0\t1\r\n2\t3", false), kLittle, false},
      {"the same big-endian", TableTextUtf16(u"日本語の表のテキストの見出しの行です\t時間\r\n0\t1\r\n2\t3", false, true),
       kBig, false},

      {"a heading of letters with a zero low byte (\u0100)",
       TableTextUtf16(std::u16string(20, u'\u0100') + u"\t1\r\n2\t3", false), kLittle, false},
      {"the same big-endian", TableTextUtf16(std::u16string(20, u'\u0100') + u"\t1\r\n2\t3", false, true), kBig,
       false},
      {"box lines and ideographic spaces in a heading",
       TableTextUtf16(u"Напряжение\u2500\u2500\u3000\u2300\u0400\u2200\u0100\t1\r\n2\t3\r\n", false), kLittle, false},
      {"one zero within is no evidence (the last one ends the bytes)", TableTextUtf16(u"日本語の表のテキスト\t1", false),
       k1251, false},
      {"zeros at one parity that read as no text", std::string(40, 'A') + std::string("\x01\0\x02\0", 4), kUtf8, false},
      {"zeros at even and odd offsets alike", std::string("1\0\0\0\0\0\0\0\0 2", 11), kUtf8, false},
      {"three bytes and zeros: too short to tell", std::string("7;5\0\0\0\0\0", 8), kUtf8, false},
  };
  for (const auto& c : cases) {
    CMemoryStream stream;
    stream.AttachReadOnly(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    TextTableReader reader(&stream);
    EXPECT_EQ(reader.Encoding(), c.encoding) << c.name;
    EXPECT_EQ(reader.IsUtf16(), c.encoding == kLittle || c.encoding == kBig) << c.name;
    EXPECT_EQ(reader.IsHtml(), c.html) << c.name;
  }
  EXPECT_TRUE(TextTableReader(std::u16string(u"<html><table><tr><td>1</td></tr></table></html>")).IsHtml());
  EXPECT_FALSE(TextTableReader(std::u16string(u"1\t2")).IsHtml());
}

// A byte-order mark tells the order where the bytes cannot: "1一2一" little-endian ("一1一2"
// big-endian, so that no zero ends the bytes) puts as many zeros at even offsets as at odd ones,
// and unmarked it is no text at all.
TEST(TableText, ByteOrderMarksReadTextsWhoseBytesCannotTellTheOrder) {
  for (bool bigEndian : {false, true}) {
    const std::u16string text = bigEndian ? u"一1一2" : u"1一2一";
    for (bool mark : {true, false}) {
      const std::string bytes = TableTextUtf16(text, mark, bigEndian);
      CMemoryStream stream;
      stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
      TextTableReader reader(&stream);
      const std::string name = std::string(bigEndian ? "big" : "little") + "-endian" + (mark ? ", marked" : "");
      EXPECT_EQ(reader.IsUtf16(), mark) << name;
      EXPECT_EQ(reader.IsMisread(), !mark) << name;
      if (mark) {
        EXPECT_EQ(reader.Text(), text) << name;
      }
    }
  }
}

// The clipboard's "HTML Format" block as a browser puts it there: its header of offsets, then the
// page (UTF-8) holding `fragment`.
std::string TableTextHtmlBlock(const std::string& fragment) {
  return "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000999\r\nStartFragment:0000000141\r\n"
         "EndFragment:0000000900\r\n<html><body><!--StartFragment-->" +
         fragment + "<!--EndFragment--></body></html>";
}

// An "HTML Format" block is UTF-8 up to its first zero whatever its length: its terminator, and
// any zeros it is padded with, fall at odd offsets in about half of all blocks, and are no UTF-16.
TEST(TableText, HtmlFormatBlocksOfEitherLengthReadAsTheirTable) {
  for (const char* tail : {"", " "}) {
    const std::string block = TableTextHtmlBlock(
        std::string("<table><tr><td>Вход</td><td>Выход</td></tr><tr><td>7</td><td>1,125</td></tr></table>") + tail);
    for (size_t zeros = 0; zeros <= 7; ++zeros) {
      // What follows the zeros is no text of the block's, nor UTF-8.
      const std::string bytes = block + std::string(zeros, '\0') + (zeros ? "\xC0\xFF" : "");
      CMemoryStream stream;
      stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
      TextTableReader reader(&stream, true);
      const std::string name = std::to_string(bytes.size()) + " bytes, " + std::to_string(zeros) + " zeros";
      EXPECT_FALSE(reader.IsUtf16()) << name;
      EXPECT_TRUE(reader.IsHtml()) << name;
      EXPECT_EQ(TableTextRowsShown(reader.Rows(CellSeparator::kTab)), "1:Вход|Выход / 2:7|1,125") << name;
    }
  }
}

// The clipboard's "HTML Format" is a page whatever tags it holds; a page without a table is the text
// it shows (the copied fragment, tags, heads and styles left out, entities read).
TEST(TableText, AnHtmlFormatBlockIsAPageWhateverTagsItHolds) {
  const struct {
    const char* name;
    std::string fragment;
    bool table;
    const char* shown;  // the table's rows, or the text
  } cases[] = {
      {"a table", "<table><tr><td>1</td><td>2</td></tr></table>", true, "1:1|2"},
      {"a paragraph", "<p>1 000</p>", false, "1 000"},
      {"a span", "<span>2,5</span>", false, "2,5"},
      {"paragraphs and an entity", "<p>1&nbsp;000</p>\r\n<p> 2 </p><br>", false, "1\xC2\xA0" "000\n2"},
  };
  for (const auto& c : cases) {
    // A page without an html tag, as some programs put it there.
    const std::string bytes = "Version:0.9\r\nStartHTML:0000000091\r\nEndHTML:0000000999\r\n<head><title>7 "
                              "</title><style>p{margin:0}</style></head><body><!--StartFragment-->" +
                              c.fragment + "<!--EndFragment--></body>";
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
    TextTableReader reader(&stream, true);
    EXPECT_EQ(reader.IsHtml(), c.table) << c.name;
    EXPECT_EQ(c.table ? TableTextRowsShown(reader.Rows(CellSeparator::kTab)) : Utf8(reader.Text()), c.shown) << c.name;
  }
}

TEST(TableText, HostileEndsStayInsideTheText) {
  // Each is cut so that a tag, an entity, a quote, a unit or a mark would run past the end.
  const std::string cases[] = {
      "<html><td>1", "<html><td", "<html><td>1</td", "<html><td><b 5</td>", "<html><td>1&nbsp</td>",
      "<html><td>-&", "<html><td>&#", "\xFF\xFE" "1\0", "\xFF", "\xFF\xFE", std::string("1\0" "2", 3), "1\n", "\"",
      "1,\"", "\r", "\xE2\x88",
  };
  for (const std::string& bytes : cases) {
    // Copies of exactly the bytes, so the sanitizer sees any read beyond them.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    CMemoryStream stream;
    stream.AttachReadOnly(exact.data(), static_cast<int64_t>(exact.size()));
    TextTableReader reader(&stream);
    for (CellSeparator separator : {CellSeparator::kTab, CellSeparator::kSemicolon, CellSeparator::kComma,
                                    CellSeparator::kBlanks, CellSeparator::kHtml})
      EXPECT_LE(reader.Rows(separator).size(), exact.size() + 1);
  }
}

}  // namespace
