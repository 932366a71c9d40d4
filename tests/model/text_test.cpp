// Text and number helpers: number texts, parsing, heap strings, in-place edits and conversions.
#include "model/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fixtures.h"

namespace {

// Frees the heap text with std::free when the wrapper goes away, so a temporary inside an EXPECT
// needs no cleanup line. Do not copy one: the implicit copy would share p, and both destructors
// would free it.
struct Heap16 {
  char16_t* p;
  explicit Heap16(char16_t* text) : p(text) {}
  ~Heap16() { std::free(p); }
  // A null p is shown as the text <null>, because building a string from a null pointer is
  // undefined. It also keeps a null result apart from an empty one.
  std::u16string str() const { return p ? p : u"<null>"; }
};

// The byte counterpart of Heap16, under the same rule against copying. Some tests read p directly,
// which is valid only while the wrapper lives.
struct Heap8 {
  char* p;
  explicit Heap8(char* text) : p(text) {}
  ~Heap8() { std::free(p); }
  std::string str() const { return p ? p : "<null>"; }
};

// Passes 0 for the digits, which selects the automatic form in FormatDouble. The text has to leave
// as a std::u16string, since the local buffer ends with the call.
std::u16string Auto(double x) {
  char16_t buffer[kNumberBufferSize];
  return FormatDouble(x, buffer, 0);
}

}  // namespace

TEST(FormatDouble, AutomaticLadder) {
  // The rows sit on both sides of the switch points: 2e-5 is written out but 1e-5 takes an
  // exponent, and 999999999 stays plain but 1e9 does not. The plain form drops trailing zeros
  // (-2.50 gives -2.5), while the exponent form keeps six decimals.
  struct Case {
    double x;
    const char16_t* want;
  } cases[] = {
      {1e-16, u"0"},        {0.0, u"0"},           {-1e-15 / 2, u"0"},     {1e-5, u"1.000000e-05"},
      {1e9, u"1.000000e+09"}, {0.005, u"0.005"},   {2e-5, u"0.00002"},     {999999999, u"999999999"},
      {-2.50, u"-2.5"},     {3.0, u"3"},           {0.125, u"0.125"},      {1.23456789, u"1.2345679"},
      {-1e10, u"-1.000000e+10"}, {5e-6, u"5.000000e-06"}, {100, u"100"},
  };
  for (const Case& c : cases) EXPECT_EQ(Auto(c.x), c.want) << "x = " << c.x;
}

// A computed parameter keeps the short form where it holds the value, else 15 digits: a typed
// 0.000123456 comes back whole where the short form said 0.0001235, and a root's last bits stay
// unshown.
TEST(FormatDouble, ParameterTextsHoldTheValue) {
  // 2.5e9 fits the short form exactly and keeps its padded zeros, while 1.23456789e-7 would lose
  // digits there and gets the longer text. At 15 digits 0.4999999999999999 rounds to 0.5. Tiny
  // values are the exception to holding the value: 1e-16 still prints as 0.
  struct Case {
    double x;
    const char16_t* want;
  } cases[] = {
      {0.5, u"0.5"},           {3.0, u"3"},           {1e-5, u"1.000000e-05"}, {0.000123456, u"0.000123456"},
      {1.23456789e-7, u"1.23456789e-07"}, {1e-16, u"0"}, {0.4999999999999999, u"0.5"},
      {-9.1234567891, u"-9.1234567891"},  {2.5e9, u"2.500000e+09"}, {1.0 / 3, u"0.333333333333333"},
  };
  char16_t buffer[kNumberBufferSize];
  for (const Case& c : cases) EXPECT_EQ(std::u16string(FormatParameterNumber(c.x, buffer)), c.want) << "x = " << c.x;
}

TEST(FormatDouble, FixedDigitsAndVariants) {
  char16_t w[kNumberBufferSize];
  char a[kNumberBufferSize];
  EXPECT_EQ(std::u16string(FormatDouble(3.14159, w, 2)), u"3.14");
  // Here 0 really means no decimals, so 2.7 rounds to 3, whereas FormatDouble takes 0 as
  // automatic. In the Digits and A variants the automatic form is -1.
  EXPECT_EQ(std::u16string(FormatDoubleDigits(2.7, w, 0)), u"3");
  EXPECT_EQ(std::u16string(FormatDoubleDigits(0.005, w, -1)), u"0.005");
  EXPECT_EQ(std::string(FormatDoubleA(0.00001, a, -1)), "1.000000e-05");
  EXPECT_EQ(std::string(FormatDoubleA(-1.5, a, 3)), "-1.500");
  // A fixed result past 17 digits is the shortest text that reads back: never cut at the buffer's
  // end into another number.
  EXPECT_EQ(std::u16string(FormatDouble(1e300, w, 5)), u"1e+300");
  // This is 2^60, which has 19 digits in full, so even a request for 0 decimals falls back to the
  // exponent text.
  EXPECT_EQ(std::string(FormatDoubleA(1152921504606846976.0, a, 0)), "1.152921504606847e+18");
}

TEST(ParseDouble, FiltersAndSeparators) {
  // The second argument, 7, comes back for null and for numbers out of range either way (1e999,
  // 1e-400), but text without a number gives 0. Spaces are dropped, and both ',' and '=' act as
  // the decimal point. So "x = 3,25" reads like ".3.25", which ends at its second point and gives
  // 0.3.
  struct Case {
    const char16_t* text;
    double want;
  } cases[] = {
      {u"", 0},          {u"   ", 0},       {u"1 2,5", 12.5}, {u"1=5", 1.5},   {u"x = 3,25", 0.3},
      {u"abc", 0},       {u"-2.5e3", -2500}, {u"+4", 4},       {u"+-5", 0},     {u".5", 0.5},
      {u"1e", 1},        {u"12кг", 12},    {u"1e999", 7},    {u"-1e999", 7},  {u"3.0.1", 3},
      {u"1e-400", 7},    {u"--1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDouble(c.text, 7), c.want) << Utf8(c.text);
  EXPECT_EQ(ParseDouble(nullptr, 7), 7);
  // Only 127 filtered characters are read.
  std::u16string longDigits(200, u'1');
  // 127 ones are about 1.1e126 and 200 ones about 1.1e199. Both fit a double, so equality shows
  // the cut and not two equal fallbacks.
  EXPECT_EQ(ParseDouble(longDigits.c_str(), 0), ParseDouble(longDigits.substr(0, 127).c_str(), 0));
}

TEST(HeapStrings, AppendSetDeleteInsert) {
  // AppendString accepts null as the start and returns the pointer to keep. The result must
  // replace the old variable each time, and only the last one is freed.
  char16_t* text = AppendString(nullptr, u"ab");
  text = AppendString(text, u"");
  text = AppendString(text, u"cd");
  EXPECT_EQ(std::u16string(text), u"abcd");
  std::free(text);

  OwnedStringRecord record{nullptr};
  SetOwnedString(&record, u"x");
  EXPECT_EQ(std::u16string(record.text), u"x");
  SetOwnedString(&record, record.text);  // its own string: nothing happens
  EXPECT_EQ(std::u16string(record.text), u"x");
  // An empty text is stored as null, so the record owns nothing afterwards and the test has
  // nothing to free.
  SetOwnedString(&record, u"");
  EXPECT_EQ(record.text, nullptr);

  // A count of 0 does not mean nothing: it deletes from the position to the end, so {2, 0} leaves
  // "ab". A count past the end is clipped, and a position equal to the length changes nothing.
  struct DeleteCase {
    size_t position, count;
    const char16_t* want;
  } deletes[] = {{2, 0, u"ab"}, {2, 2, u"abef"}, {2, 9, u"ab"}, {6, 1, u"abcdef"}, {0, 6, u""}};
  for (const DeleteCase& c : deletes) {
    char16_t* t = CopyString(u"abcdef");
    DeleteSubstring(t, c.position, c.count);
    EXPECT_EQ(std::u16string(t), c.want) << c.position << "," << c.count;
    std::free(t);
  }
  char16_t* none = nullptr;
  DeleteSubstring(none, 0, 1);
  EXPECT_EQ(none, nullptr);

  char16_t* t = CopyString(u"abc");
  // "abc" becomes "aXYbc", then position 99 is clamped to the end and adds "!". Inserting null
  // reports success and changes nothing.
  EXPECT_TRUE(InsertSubstring(t, 1, u"XY"));
  EXPECT_TRUE(InsertSubstring(t, 99, u"!"));
  EXPECT_TRUE(InsertSubstring(t, 0, nullptr));
  EXPECT_EQ(std::u16string(t), u"aXYbc!");
  std::free(t);
  // The pointer is passed by reference, so a null variable receives a newly allocated string even
  // when the position lies past its end. The caller frees it.
  char16_t* fresh = nullptr;
  EXPECT_TRUE(InsertSubstring(fresh, 5, u"new"));
  EXPECT_EQ(std::u16string(fresh), u"new");
  std::free(fresh);
}

TEST(InPlaceEdits, TrimUpperStrip) {
  // The edits share one signature and work in the caller's buffer. StripPath cuts after the last
  // separator, and '|' counts as one, but a separator at index 0 is kept, as the last row shows.
  // ToUpperCyrillic leaves 'Ω' alone.
  struct Case {
    void (*edit)(char16_t*);
    const char16_t* in;
    const char16_t* want;
  } cases[] = {
      {TrimSpaces, u"  \t", u""},
      {TrimSpaces, u"\r\n a b \t", u"a b"},
      {ToUpperCyrillic, u"abz ёжя Ω1", u"ABZ ЁЖЯ Ω1"},
      {StripPath, u"C:\\dir\\sub\\file.dalv", u"file.dalv"},
      {StripPath, u"dir/a|b.txt", u"b.txt"},
      {StripPath, u"file.dalv", u"file.dalv"},
      {StripPath, u"\\file.dalv", u"\\file.dalv"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    std::u16string text = cases[i].in;
    cases[i].edit(&text[0]);
    // An edit may move the terminator but cannot change text.size(), so the result is read again
    // through c_str() up to the first null.
    EXPECT_EQ(std::u16string(text.c_str()), cases[i].want) << "case " << i;
  }
  TrimSpaces(nullptr);
  StripPath(nullptr);
}

TEST(InPlaceEdits, BoundedConcatenation) {
  char buffer[6] = "ab";
  // The size includes the terminator: 6 bytes hold "ab", three more characters and the null, so
  // "fgh" is cut off.
  StrCatBounded(buffer, sizeof buffer, "cdefgh");
  EXPECT_STREQ(buffer, "abcde");
  // A buffer without a terminator inside its size is left alone, never read past.
  char full[4] = {'w', 'x', 'y', 'z'};
  StrCatBounded(full, sizeof full, "q");
  EXPECT_EQ(std::string(full, 4), "wxyz");
  char16_t wide[5] = u"ж";
  // The size counts char16_t elements, not bytes, hence 5 and not sizeof.
  WcsCatBounded(wide, 5, u"123456");
  EXPECT_EQ(std::u16string(wide), u"ж123");
  WcsCatBounded(wide, 0, u"x");
  WcsCatBounded(nullptr, 5, u"x");
}

TEST(Conversions, Cp1251Cases) {
  EXPECT_EQ(Heap8(WideToCp1251(u"Ёж№")).str(), "\xA8\xE6\xB9");
  // Characters without a byte are dropped without a substitute, so a text made up of them becomes
  // empty, not null.
  EXPECT_EQ(Heap8(WideToCp1251(u"αβ")).str(), "");
  EXPECT_EQ(Heap8(WideToCp1251(u"aΩb")).str(), "ab");
  EXPECT_EQ(Heap16(Cp1251ToWide("\xB8\xB3")).str(), u"ёі");
  EXPECT_EQ(Heap8(WideToCp1251(u"ЇЈј")).str(), "\xA7\xA3\xBC") << "'Ї' keeps 0xA7; 'Ј', 'ј' are 0xA3, 0xBC";
  EXPECT_EQ(Heap16(Cp1251ToWide("\xA7\xBC\xB0")).str(), u"Їј°");
  EXPECT_EQ(Heap8(WideToCp1251(u"€«»©–")).str(), "\x88\xAB\xBB\xA9\x96") << "the signs of the code page are kept";
  // Both 0xA7 and 0xAF read as 'Ї', but writing uses 0xA7 only, so a 0xAF byte does not survive a
  // round trip.
  EXPECT_EQ(Heap16(Cp1251ToWide("\x88\xAB\xAF\x98")).str(), u"€«Ї\u0098") << "0xAF is 'Ї' as well";
  EXPECT_EQ(Heap8(WideToCp1251(u"§")).str(), "") << "0xA7 is taken by 'Ї'";
  EXPECT_EQ(WideToCp1251(nullptr), nullptr);
  EXPECT_EQ(Cp1251ToWide(nullptr), nullptr);
}

// The checked conversion names the first character the table cannot write, so that no door
// drops one unseen.
TEST(Conversions, FindUnwritableCp1251Cases) {
  // The field at is an index in char16_t units, or kCp1251AllWritable for null, empty and fully
  // writable texts. With two bad characters the first one counts, and a surrogate pair is reported
  // at its first half.
  struct Case {
    const char16_t* text;
    size_t at;
  };
  const Case cases[] = {
      {nullptr, kCp1251AllWritable},     {u"", kCp1251AllWritable},      {u"Ёж№ €«»", kCp1251AllWritable},
      {u"a\u2212b", 1},                  {u"K\u03B1", 1},                {u"\uFF15", 0},
      {u"x§", 1},                        {u"ab\U0001F600", 2},           {u"\u4E2D\u2212", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindUnwritableCp1251(c.text), c.at) << (c.text ? Utf8(c.text) : "null");
    if (c.text && c.at == kCp1251AllWritable) {
      // A text reported as writable must come back unchanged. The inner Heap8 temporary lives
      // until the whole statement ends, so its p stays valid while Cp1251ToWide reads it.
      EXPECT_EQ(Heap16(Cp1251ToWide(Heap8(WideToCp1251(c.text)).p)).str(), c.text) << Utf8(c.text);
    }
  }
}

TEST(Conversions, Utf8Cases) {
  EXPECT_EQ(Heap8(WideToUtf8(u"№")).str(), "\xE2\x84\x96");
  EXPECT_EQ(Heap16(Utf8ToWide("a\xD0\xB6\xE2\x84\x96")).str(), u"aж№");
  EXPECT_EQ(Heap16(Utf8ToWide("ab\xE2\x84")).str(), u"ab") << "stops at a sequence cut by the terminator";
  EXPECT_EQ(Heap16(Utf8ToWide("\xD0")).str(), u"");
  // Each UTF-16 unit is encoded on its own, so the pair gives two three-byte sequences and not the
  // single four-byte one of standard UTF-8.
  const char16_t surrogates[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(Heap8(WideToUtf8(surrogates)).str(), "\xED\xA0\xBD\xED\xB8\x80");
}

// Python's codecs (tools/gen_codec_tables.py) against the system's conversions.
TEST(Conversions, MatchPythonCodecTables) {
  std::ifstream cp1251(Utf8(FixturePath("codecs/cp1251_decode.txt")));
  ASSERT_TRUE(cp1251.good());
  // Counting the rows keeps an empty or shortened fixture from passing with nothing compared.
  int checked = 0;
  for (std::string line; std::getline(cp1251, line);) {
    if (line.empty() || line[0] == '#') continue;
    unsigned byte = 0, python = 0;
    std::istringstream(line) >> std::hex >> byte >> python;
    char16_t ours = Cp1251ByteToWide(static_cast<unsigned char>(byte));
    // The whole code page, but 0xA7 reads as 'Ї' (as schemes hold it) and 0x98, undefined in the
    // code page, as U+0098.
    char16_t want = byte == 0xA7 ? u'Ї' : byte == 0x98 ? u'\u0098' : static_cast<char16_t>(python);
    // CodePage1251Char follows the code page at 0xA7, where Cp1251ByteToWide gives 'Ї', so the two
    // need separate expected values.
    EXPECT_EQ(CodePage1251Char(static_cast<unsigned char>(byte)), byte == 0x98 ? u'\u0098' : static_cast<char16_t>(python)) << std::hex << byte;
    EXPECT_EQ(ours, want) << std::hex << byte;
    ++checked;
  }
  EXPECT_EQ(checked, 256);

  std::ifstream bmp(Utf8(FixturePath("codecs/bmp_encode.txt")));
  ASSERT_TRUE(bmp.good());
  checked = 0;
  for (std::string line; std::getline(bmp, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, cp, utf8;
    fields >> code >> cp >> utf8;
    char16_t c[2] = {static_cast<char16_t>(std::stoul(code, nullptr, 16)), 0};
    int ours = WideCharToCp1251Byte(c[0]);
    // A "-" in the fixture marks a character Python cannot encode, which matches the -1 returned
    // by WideCharToCp1251Byte.
    int python = cp == "-" ? -1 : static_cast<int>(std::stoul(cp, nullptr, 16));
    // The code page has 'Ї' at 0xAF, but it is written as 0xA7, which in turn leaves '§' without a
    // byte. These rows must be picked out before the plain comparison with Python.
    if (c[0] == u'Ї') {
      EXPECT_EQ(ours, 0xA7);
    } else if (c[0] == u'ј') {
      EXPECT_EQ(ours, 0xBC);
    } else if (c[0] == u'§') {
      EXPECT_EQ(ours, -1);
    } else if (c[0] == u'\u0098') {
      EXPECT_EQ(ours, 0x98);  // the undefined byte comes back as it was read
    } else {
      EXPECT_EQ(ours, python) << code;
    }
    Heap8 encoded(WideToUtf8(c));
    std::string hex;
    // The masks keep the index within 0 to 15 even where char is signed: 0xD0 is then -48, shifted
    // it is -3, and the mask makes 13, the digit 'd'.
    for (const char* p = encoded.p; *p; ++p) hex += "0123456789abcdef"[(*p >> 4) & 0xF], hex += "0123456789abcdef"[*p & 0xF];
    EXPECT_EQ(hex, utf8) << code;
    // Lone surrogates are checked in the encoding direction only.
    if (c[0] < 0xD800 || c[0] > 0xDFFF) {
      EXPECT_EQ(Heap16(Utf8ToWide(encoded.p)).str(), std::u16string(c)) << code;
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(FixedFormatters, TruncateAndTerminate) {
  char16_t w4[4];
  // The return value is the 3 characters stored, not the 5 that the whole number would need, as
  // snprintf would report.
  EXPECT_EQ(FormatText4(w4, u"%d", 12345), 3);
  EXPECT_EQ(std::u16string(w4), u"123");
  char a6[6];
  FormatTextA6(a6, "%s", "abcdefgh");
  EXPECT_STREQ(a6, "abcde");
  // The '#' filling shows that a size of 0 writes not even a terminator. A null format or a null
  // target also returns 0.
  char16_t w[3] = {u'#', u'#', u'#'};
  EXPECT_EQ(FormatText(w, 0, u"x"), 0);
  EXPECT_EQ(w[0], u'#');
  EXPECT_EQ(FormatText(w, 3, nullptr), 0);
  EXPECT_EQ(FormatText512(nullptr, u"x"), 0);
}

TEST(ParseDouble, TryTellsNothingFromZero) {
  double v = 7;
  // ParseDouble gives 0 for "abc" just as for "0"; here the return value tells them apart. The
  // cast on nullptr is needed because the list's elements must all deduce to one type.
  for (const char16_t* text : {u"abc", u"", u"+-5", u"1e999", static_cast<const char16_t*>(nullptr)})
    EXPECT_FALSE(TryParseDouble(text, &v)) << (text ? Utf8(text) : "null");
  EXPECT_EQ(v, 7) << "untouched";
  EXPECT_TRUE(TryParseDouble(u"0", &v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(TryParseDouble(u"12кг", &v));
  EXPECT_EQ(v, 12);
}
