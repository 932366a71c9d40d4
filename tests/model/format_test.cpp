// The project's printf-style formatter: the same text in every build.
#include "model/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Format, NumbersMatchCRules) {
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
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, TextsInBothWidths) {
  EXPECT_EQ(FormatString(u"[%s|%5s|%-5s|%.2s]", u"ab", u"ab", u"ab", u"abc"), u"[ab|   ab|ab   |ab]");
  EXPECT_EQ(FormatString("[%s|%c|%3c]", "ab", 'x', 'y'), "[ab|x|  y]");
  EXPECT_EQ(FormatString(u"%c%c", u'ж', u'Ё'), u"жЁ");
  EXPECT_EQ(FormatString(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  // Windows-1251 bytes widen to Cyrillic and back.
  EXPECT_EQ(FormatString(u"%hs", "\xC0\xE1\xE2"), u"Абв");
  EXPECT_EQ(FormatString("%ls", u"Класс"), "\xCA\xEB\xE0\xF1\xF1");
  EXPECT_EQ(FormatString("100%% %q done"), "100% %q done");
}

TEST(Format, BufferBoundsAndReturnedLength) {
  char16_t buffer[8];
  for (char16_t& c : buffer) c = u'#';
  auto format = [&](size_t size, const char16_t* f, ...) {
    va_list args;
    va_start(args, f);
    int n = FormatV(buffer, size, f, args);
    va_end(args);
    return n;
  };
  EXPECT_EQ(format(0, u"abc"), 3);
  EXPECT_EQ(buffer[0], u'#') << "size 0 writes nothing";
  EXPECT_EQ(format(4, u"%d", 123456), 6);
  EXPECT_EQ(std::u16string(buffer), u"123");
  EXPECT_EQ(buffer[4], u'#') << "nothing past the buffer";
  EXPECT_EQ(format(8, u"%s", u"ok"), 2);
  EXPECT_EQ(std::u16string(buffer), u"ok");
}

TEST(Format, LongResultsAreComplete) {
  std::u16string wide(5000, u'я');
  EXPECT_EQ(FormatString(u"<%s>", wide.c_str()).size(), 5002u);
}
