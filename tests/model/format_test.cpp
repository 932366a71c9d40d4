// The project's printf-style formatter: the same text in every build.
#include "model/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Half values round to even, so %.0f turns 2.5 into 2 and 3.5 into 4. The exponent has at least
// two digits and grows to three for 1e-300. %.20f prints digits of the stored binary value, which
// is why 0.1 does not end in zeros.
TEST(Format, NumbersMatchCRules) {
  // The length prefixes cut the argument to their width: %hd keeps 70000 − 65536 = 4464 and %hhu
  // keeps 300 − 256 = 44. Zero printed with %.0d gives no digits at all, and each * takes its
  // width from the arguments, before the value.
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatString("%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, -42, 7, 7), "42|   42|42   |-0042|+7| 7"},
      {FormatString("%u %x %X %#x %o %#o", 4000000000u, 255, 255, 255, 8, 8), "4000000000 ff FF 0xff 10 010"},
      {FormatString("%lld %I64d %zu %hd %hhu", -9000000000LL, 123456789012LL, size_t(17), 70000, 300), "-9000000000 123456789012 17 4464 44"},
      {FormatString("%.3d|%.0d|%*d|%-*d|", 5, 0, 4, 9, 3, 1), "005||   9|1  |"},
      {FormatString("%e", 0.005), "5.000000e-03"},
      {FormatString("%e|%E|%.2e", 1e9, 12345.678, -1e-300), "1.000000e+09|1.234568E+04|-1.00e-300"},
      {FormatString("%f|%0.7f|%.0f|%.0f|%.0f", 1.5, 0.1, 2.5, 3.5, 2.7), "1.500000|0.1000000|2|4|3"},
      {FormatString("%10.3f|%-10.3f|%010.3f", -3.14159, 3.14159, 3.14159), "    -3.142|3.142     |000003.142"},
      {FormatString("%g|%g|%g|%g|%g", 0.0001, 0.00001, 123456.0, 1234567.0, 100.0), "0.0001|1e-05|123456|1.23457e+06|100"},
      {FormatString("%.3g|%#g|%G", 3.14159, 1.0, 1e-10), "3.14|1.00000|1E-10"},
      {FormatString("%f %e %g", std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    std::nan("")), "inf -inf nan"},
      {FormatString("%5.1f%%", 99.44), " 99.4%"},
      {FormatString("%.20f", 0.1), "0.10000000000000000555"},
      {FormatString("%.1f", 1e22), "10000000000000000000000.0"},
  };
  // The loop uses EXPECT, so one wrong row does not hide the rest; the case number is the
  // zero-based row.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, TextsInBothWidths) {
  // Width pads on the left, or on the right with a minus, while the precision cuts: %.2s keeps
  // "ab" of "abc".
  EXPECT_EQ(FormatString(u"[%s|%5s|%-5s|%.2s]", u"ab", u"ab", u"ab", u"abc"), u"[ab|   ab|ab   |ab]");
  EXPECT_EQ(FormatString("[%s|%c|%3c]", "ab", 'x', 'y'), "[ab|x|  y]");
  EXPECT_EQ(FormatString(u"%c%c", u'ж', u'Ё'), u"жЁ");
  // The cast gives the null a text pointer's type; a null text prints as a marker and is not read.
  EXPECT_EQ(FormatString(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  // Windows-1251 bytes widen to Cyrillic and back.
  EXPECT_EQ(FormatString(u"%hs", "\xC0\xE1\xE2"), u"Абв");
  // The opposite direction: wide text in a narrow format, where each Cyrillic letter becomes one
  // byte.
  EXPECT_EQ(FormatString("%ls", u"Класс"), "\xCA\xEB\xE0\xF1\xF1");
  // An unknown conversion such as %q is copied as it stands, and %% yields one percent sign.
  EXPECT_EQ(FormatString("100%% %q done"), "100% %q done");
}

TEST(Format, BufferBoundsAndReturnedLength) {
  char16_t buffer[8];
  // The filler makes every untouched position recognisable after a call.
  for (char16_t& c : buffer) c = u'#';
  // A variadic lambda is needed because FormatV takes a va_list; va_end has to come before the
  // return.
  auto format = [&](size_t size, const char16_t* f, ...) {
    va_list args;
    va_start(args, f);
    int n = FormatV(buffer, size, f, args);
    va_end(args);
    return n;
  };
  // The result is the full length without the terminator, even when nothing can be stored.
  EXPECT_EQ(format(0, u"abc"), 3);
  EXPECT_EQ(buffer[0], u'#') << "size 0 writes nothing";
  // Size 4 counts the terminator, so three digits fit, yet the returned 6 tells the caller how
  // much room the text needed.
  EXPECT_EQ(format(4, u"%d", 123456), 6);
  EXPECT_EQ(std::u16string(buffer), u"123");
  EXPECT_EQ(buffer[4], u'#') << "nothing past the buffer";
  EXPECT_EQ(format(8, u"%s", u"ok"), 2);
  EXPECT_EQ(std::u16string(buffer), u"ok");
}

TEST(Format, LongResultsAreComplete) {
  // 5000 letters and two brackets make 5002, so a result cut to some smaller inner buffer would
  // fail.
  std::u16string wide(5000, u'я');
  EXPECT_EQ(FormatString(u"<%s>", wide.c_str()).size(), 5002u);
}

// The one rule of a number's text: the writer's own form where it reads back (a stored number) in at
// most 17 digits, else the shortest text that reads back, itself never past 17 digits. A large
// number was written in all the digits of its fixed form: 1e70 in 78 characters, the largest double
// in 316, 2^60 in the 19 digits of its whole number.
TEST(NumberText, ShortAndExact) {
  // With 6 decimals 99999999999.5 takes 11 + 6 = 17 digits and keeps its fixed form;
  // 123456789012.5 would take 18 and falls back to the shortest text. 1e-7 falls back for the
  // other reason: six decimals would read back as 0.
  struct Case {
    const char* name;
    // The fixed form may lose digits by rounding (0.123456 becomes 0.123) but obeys the same
    // limit: 1e15 + 0.25 with 3 decimals needs 16 + 3 = 19 digits, so the shortest text is used.
    std::string text;
    const char* want;
  } const cases[] = {
      {"stored 0.5", FormatStoredNumber(0.5, 6), "0.500000"},
      {"stored -0", FormatStoredNumber(-0.0, 6), "-0.000000"},
      {"stored 1e-7", FormatStoredNumber(1e-7, 6), "1e-07"},
      {"stored 17 digits", FormatStoredNumber(99999999999.5, 6), "99999999999.500000"},
      {"stored 18 digits", FormatStoredNumber(123456789012.5, 6), "123456789012.5"},
      {"stored 1e70", FormatStoredNumber(1e70, 6), "1e+70"},
      {"stored 1e300", FormatStoredNumber(1e300, 6), "1e+300"},
      {"stored 2^60", FormatStoredNumber(1152921504606846976.0, 6), "1.152921504606847e+18"},
      {"stored largest", FormatStoredNumber(-std::numeric_limits<double>::max(), 6), "-1.7976931348623157e+308"},
      {"stored single 0.1", FormatStoredNumber(0.1f, 6, true), "0.100000"},
      {"stored single 1/3", FormatStoredNumber(1.0f / 3, 6, true), "0.33333334"},
      {"stored infinity", FormatStoredNumber(-HUGE_VAL, 6), "-inf"},
      {"general 1e300", FormatStoredGeneralNumber(1e300), "1e+300"},
      {"fixed rounds", FormatFixedNumber(0.123456, 3), "0.123"},
      {"fixed 1e70", FormatFixedNumber(1e70, 3), "1e+70"},
      {"fixed 19 digits", FormatFixedNumber(1e15 + 0.25, 3), "1000000000000000.2"},
      {"fixed many decimals", FormatFixedNumber(0.5, 400), "0.5"},
      {"fixed NaN", FormatFixedNumber(std::nan(""), 2), "nan"},
      {"shortest whole", ShortestNumberText(123456789012.0), "123456789012"},
      {"shortest 18 digits", ShortestNumberText(123456789012345680.0), "1.2345678901234568e+17"},
      {"shortest small, 17 digits", ShortestNumberText(0.014985005000000001), "0.014985005000000001"},
      {"shortest single 2^60", ShortestNumberText(1152921504606846976.0, true), "1.1529215e+18"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.want) << c.name;
  EXPECT_EQ(FormatShortestNumber(1e70), u"1e+70");
  // Read as a single, the text gives 0.1f again. Read as a double it gives 0.1, which differs from
  // 0.1f widened to about 0.10000000149, so the same text fails on the next line.
  EXPECT_TRUE(KeepsNumberText("0.100000", 0.1f, true)) << "as a single";
  EXPECT_FALSE(KeepsNumberText("0.100000", 0.1f)) << "as a double";
  EXPECT_FALSE(KeepsNumberText("1152921504606846976.000000", 1152921504606846976.0)) << "reads back, but 25 digits";
}
