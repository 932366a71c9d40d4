// The map-file symbol table: lines read and ignored, lookups, capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avr/symbols.h"
#include "support/fixtures.h"

namespace {

// Loads map text and files into a symbol table and checks which entries survive and how lookups by
// kind and address answer. Of the thirteen lines in the first text six are kept: r32, x16, the EQU
// line, data address 0x10000, code address 0x20000, the bad hexadecimal and the line without an
// address leave no entry. The later tests fill the table through Add or reload it, so the order of
// entries and the count carry their checks.
TEST(AvrSymbols, MapLines) {
  const std::string text =
      "CSEG main 0000002a\n"
      "DEF temp r16\n"
      "DEF big R31\n"
      "DEF bad r32\n"
      "DEF bad2 x16\n"
      "EQU RAMEND 08ff\n"
      "DSEG counter 00000100\n"
      "DSEG far 00010000\n"
      "CSEG top 0001ffff\n"
      "CSEG beyond 00020000\n"
      "CSEG nothex 12g4\n"
      "CSEG lonely\n"
      "\tCSEG   spaced\t00000010  extra words\r\n";
  avr::MapSymbolTable t;
  avr::LoadMapText(t, text.data(), text.size());
  ASSERT_EQ(t.count, 6);
  EXPECT_STREQ(t.FindCodeLabel(0x2A), "main");
  EXPECT_STREQ(t.FindRegisterName(16), "temp");
  EXPECT_STREQ(t.FindRegisterName(31), "big");
  EXPECT_STREQ(t.FindSymbol(avr::kSymbolData, 0x100), "counter");
  EXPECT_STREQ(t.FindCodeLabel(0x1FFFF), "top");
  EXPECT_STREQ(t.FindCodeLabel(0x10), "spaced");
  EXPECT_EQ(t.FindRegisterName(0), nullptr);
  for (int32_t i = 0; i < t.count; ++i) EXPECT_EQ(t.entries[i].size, 1) << i;
}

TEST(AvrSymbols, KindOneAlsoFindsRegisterNames) {
  avr::MapSymbolTable t;
  // The register name goes in first, so a data lookup at 0x25 meets it before "shadow"; the code
  // entry at 0x26 stays out of reach of that lookup.
  t.Add(avr::kSymbolRegisterName, "PORTB", 0x25);
  t.Add(avr::kSymbolData, "shadow", 0x25);
  t.Add(avr::kSymbolCode, "code", 0x26);
  EXPECT_STREQ(t.FindSymbol(avr::kSymbolData, 0x25), "PORTB") << "the first entry of either kind wins";
  EXPECT_EQ(t.FindSymbol(avr::kSymbolData, 0x26), nullptr);
}

TEST(AvrSymbols, ResizeKeepsBlocksOf128) {
  avr::MapSymbolTable t;
  // 300 entries outgrow two blocks of 128, so the table has to grow while it fills.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(t.Add(avr::kSymbolCode, "x", i));
  EXPECT_EQ(t.count, 300);
  EXPECT_TRUE(t.Resize(-5));
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.entries, nullptr);
}

TEST(AvrSymbols, LongLinesAndFiles) {
  std::string longLine(600, 'a');
  std::string text = "CSEG " + longLine + " 00000001\nCSEG ok 00000002";
  avr::MapSymbolTable t;
  avr::LoadMapText(t, text.data(), text.size());
  EXPECT_STREQ(t.FindCodeLabel(2), "ok") << "a line without a final line feed is read";
  EXPECT_FALSE(avr::LoadMapFile(t, u"/nonexistent/folder/x.map"));
  // The failed load has also dropped the entry read from the text before.
  EXPECT_EQ(t.count, 0);
  EXPECT_TRUE(avr::LoadMapFile(t, FixturePath("avr/crc16.map").c_str()));
  EXPECT_STREQ(t.FindCodeLabel(0), "__vectors");
}

}  // namespace
