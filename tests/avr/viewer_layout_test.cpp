// The register tree's parts and scrolling, the memory dump's byte positions and scrolling, and the
// bytes that edited texts stand for (or their refusals).
#include <gtest/gtest.h>

#include <string>

#include "avr/viewer_layout.h"
#include "model/format.h"
#include "model/text.h"
#include "support/avr_machine.h"
#include "support/fixtures.h"

namespace {

using namespace avr::viewer;

// Checks layout arithmetic and the reading of edited texts against tables of worked cases. Pixel
// positions go in and a row part or a byte index comes out; the scroll functions make ranges that
// are passed on to the wheel functions, which keep the new position within the maximum and page
// found there. Edited texts go through two readers that return either a byte or a refusal. Only
// the last test needs a simulated machine, whose change epoch shows whether an edit was noted.
TEST(AvrViewerLayout, RowParts) {
  constexpr int kWidth = 300;
  // The value columns and the bit boxes are placed from the right edge, the expander and the check
  // box from the row's first number: with 10 the expander is hit from x = 6, with 36 the check box
  // is hit at 52.
  const RowShape byteRow = {10, true, false, true, 0};
  // The bit boxes are 13 pixels apart with bit 7 first: in a width of 300 they start at 102, bit 0
  // starts at 102 + 7 * 13 = 193, and 206 is already past them.
  const RowShape namedBits = {36, false, false, true, 0x81};
  const RowShape bitRow = {36, false, true, true, 0};
  const RowShape bitRowWithIcon = {36, true, true, true, 0};
  const RowShape header = {10, true, false, false, 0};
  struct Case {
    const char* name;
    const RowShape& row;
    int x;
    int part;
  } const cases[] = {
      {"left of the expander", byteRow, 5, kNoPart},
      {"expander", byteRow, 6, kPartRow},
      {"decimal", byteRow, kWidth - 90, kPartDecimal},
      {"hexadecimal", byteRow, kWidth - 31, kPartHex},
      {"character", byteRow, kWidth - 30, kPartCharacter},
      {"right edge", byteRow, kWidth, kPartRow},
      {"bit 7 box", namedBits, kWidth - 198, kPartBit7},
      {"bit 0 box", namedBits, kWidth - 198 + 7 * 13, kPartBit0},
      {"past the bit boxes", namedBits, kWidth - 94, kPartRow},
      {"value beside named bits", namedBits, kWidth - 60, kPartHex},
      {"bit row check box", bitRow, 36 + 16, kPartBit0},
      {"bit row caption", bitRow, 36 + 33, kPartRow},
      {"bit row shows no value", bitRow, kWidth - 60, kPartRow},
      {"bit row with an icon", bitRowWithIcon, 36 + 20, kPartRow},
      {"row without value", header, kWidth - 60, kPartRow},
  };
  for (const Case& c : cases) EXPECT_EQ(RowPartAt(c.row, c.x, kWidth), c.part) << c.name;
}

TEST(AvrViewerLayout, TreeScrolling) {
  // 10 rows (8 + 180 pixels) fit in 200: no range, offset 0 whatever it was.
  ScrollRange fits = TreeScrollRange(10, 200, 70);
  EXPECT_EQ(fits.maximum, 0);
  EXPECT_EQ(fits.page, 0);
  EXPECT_EQ(fits.position, 0);
  // 40 rows (728 pixels) in 200: scroll to the end, then collapse to 20 rows (368): pulled back.
  ScrollRange range = TreeScrollRange(40, 200, 1000);
  // The position stops at maximum - page, 728 - 200 = 528, though 1000 was asked for.
  EXPECT_EQ(range.maximum, 728);
  EXPECT_EQ(range.page, 200);
  EXPECT_EQ(range.position, 528);
  // The old position 528 goes back in and becomes 368 - 200 = 168, so no empty space is left below
  // the shorter tree.
  range = TreeScrollRange(20, 200, range.position);
  EXPECT_EQ(range.position, 168);
  // The wheel moves 50 pixels, within 0 and maximum - page.
  EXPECT_EQ(TreeWheelOffset(range, -120), 168);
  // A negative delta scrolls down, 100 + 50 = 150. The next check goes up from 30 and stops at 0
  // instead of -20.
  EXPECT_EQ(TreeWheelOffset(TreeScrollRange(20, 200, 100), -120), 150);
  EXPECT_EQ(TreeWheelOffset(TreeScrollRange(20, 200, 30), 120), 0);
  EXPECT_EQ(TreeWheelOffset(TreeScrollRange(20, 200, 100), 0), 100);
}

TEST(AvrViewerLayout, DumpPositions) {
  constexpr int kCharWidth = 7;
  // This is y = 41, inside the second row: the rows start at 20 and are 18 pixels high. With 20
  // bytes in the dump this row holds only the indexes 16 to 19.
  const int row2 = kHeaderHeight + kDumpRowHeight + 3;
  struct Case {
    const char* name;
    int x, y;
    // The index of the first byte shown, not a row number: 16 scrolls by one row.
    uint64_t top;
    // -1 where the point hits no byte.
    int64_t index;
    bool character;
  } const cases[] = {
      {"first byte", 50, 20, 0, 0, false},
      {"last hex of row 1", 305, 20, 0, 15, false},
      {"row 2 first byte", 50, row2, 0, 16, false},
      {"row 2 fourth byte", 50 + 3 * 16, row2, 0, 19, false},
      {"row 2 fifth byte (beyond the size)", 50 + 4 * 16, row2, 0, -1, false},
      {"row 2 fourth character", 314 + 3 * kCharWidth, row2, 0, 19, true},
      {"right of row 2's fourth character", 314 + 4 * kCharWidth, row2, 0, -1, false},
      {"between the areas", 310, 20, 0, -1, false},
      {"past the sixteenth character", 314 + 16 * kCharWidth, 20, 0, -1, false},
      {"header", 60, 19, 0, -1, false},
      {"address column", 49, 30, 0, -1, false},
      {"row 3 (none)", 50, row2 + kDumpRowHeight, 0, -1, false},
      {"scrolled by a row", 50, 20, 16, 16, false},
  };
  for (const Case& c : cases) {
    // Hex cells are 16 pixels wide from x = 50, so 305 still falls in cell (305 - 50) / 16 = 15.
    // The characters start at 314 and take kCharWidth pixels each.
    const DumpHit hit = DumpByteAt(c.x, c.y, c.top, 20, kCharWidth);
    EXPECT_EQ(hit.index, c.index) << c.name;
    if (hit.index >= 0) {
      EXPECT_EQ(hit.character, c.character) << c.name;
    }
  }
  // Before the first paint the character width is unknown: the character area hits nothing.
  EXPECT_EQ(DumpByteAt(320, 20, 0, 20, 0).index, -1);
}

TEST(AvrViewerLayout, DumpScrolling) {
  // The last argument is a byte offset, 16 / 16 = row 1. The page counts the rows below the
  // header, (110 - 20) / 18 = 5. Unlike in the tree, the position stays 1 although both rows would
  // fit.
  const ScrollRange range = DumpScrollRange(20, 20 + 5 * 18, 16);
  EXPECT_EQ(range.maximum, 2);  // 20 bytes make two rows
  EXPECT_EQ(range.page, 5);
  EXPECT_EQ(range.position, 1);
  // A view lower than the header gets a page of 0, not a negative one.
  EXPECT_EQ(DumpScrollRange(2048, 10, 0).page, 0);
  const ScrollRange big = DumpScrollRange(0x40000, 20 + 10 * 18, 0);
  EXPECT_EQ(big.maximum, 0x4000);
  EXPECT_EQ(DumpWheelRow(big, -120), 2);
  // Height 200 gives a page of 10, so two rows down from 0x4000 - 11 is cut back to the last
  // start, 0x4000 - 10.
  EXPECT_EQ(DumpWheelRow(DumpScrollRange(0x40000, 200, 16 * (0x4000 - 11)), -120), 0x4000 - 10);
  EXPECT_EQ(DumpWheelRow(DumpScrollRange(0x40000, 200, 16), 120), 0);
  EXPECT_EQ(DumpWheelRow(range, 0), 1);
}

// A typed byte is one number a byte holds, or it is refused with its reason and the byte stays.
TEST(AvrViewerLayout, EditedBytesAreReadStrictly) {
  // Shared by the texts that are numbers but lie outside the range; 1e400 counts among them, not
  // as a text that is no number.
  const std::u16string notAByte = u"Введено не значение байта (от -128 до 255): ";
  struct Case {
    const char16_t* text;
    // Hex texts may carry a sign and leading spaces but no 0x prefix. Negative values wrap in both
    // modes: -2 becomes 0xFE, and hex -1 becomes 0xFF.
    bool hex;
    int byte;  // -1: refused
    std::u16string refusal;
  } const cases[] = {
      {u"-2", false, 0xFE, u""},
      {u" 255 ", false, 0xFF, u""},
      {u"-128", false, 0x80, u""},
      {u"+12", false, 12, u""},
      {u"", false, -1, u"Поле пусто: введите целое число"},
      {u"  ", false, -1, u"Поле пусто: введите целое число"},
      {u"300", false, -1, notAByte + u"\"300\""},
      {u"-129", false, -1, notAByte + u"\"-129\""},
      {u"1e400", false, -1, notAByte + u"\"1e400\""},
      {u"5abc", false, -1, u"Введено не число: \"5abc\""},
      {u"2 3", false, -1, u"Введено не число: \"2 3\""},
      {u"2.5", false, -1, u"Введено не целое число: \"2.5\""},
      {u"1e-400", false, -1, u"Введено не целое число: \"1e-400\""},  // it would be 0
      // The number meant is offered only where it is a byte.
      {u"\u22125", false, -1, u"Введено не число: \"\u22125\"; введите: -5"},
      {u"\uFF15\uFF10\uFF10", false, -1, u"Введено не число: \"\uFF15\uFF10\uFF10\""},
      {u"1f", true, 0x1F, u""},
      {u" FF", true, 0xFF, u""},
      {u"-1", true, 0xFF, u""},
      {u"", true, -1, u"Поле пусто: введите целое число"},
      {u"ZZ", true, -1, u"Введено не шестнадцатеричное число: \"ZZ\""},
      {u"5Z", true, -1, u"Введено не шестнадцатеричное число: \"5Z\""},
      {u"0x1F", true, -1, u"Введено не шестнадцатеричное число: \"0x1F\""},
      {u"1FF", true, -1, notAByte + u"\"1FF\""},
  };
  for (const Case& c : cases) {
    const EditedByte read = ReadEditedByte(c.text, c.hex);
    const std::string name = Utf8(c.text) + (c.hex ? " hex" : " decimal");
    EXPECT_EQ(read.taken, c.byte >= 0) << name;
    if (c.byte >= 0) {
      EXPECT_EQ(read.byte, c.byte) << name;
    }
    // Compared for accepted texts too, which must leave the refusal empty.
    EXPECT_EQ(read.refusal, c.refusal) << name;
  }
}

// A character becomes its code page byte (every byte the view shows comes back as it was); one
// the code page has no byte for is refused by name and writes nothing.
TEST(AvrViewerLayout, EditedCharacters) {
  struct Case {
    const char16_t* text;
    int byte;  // -1: refused
    // The character in quotes and its code point, as the refusal shows them. A surrogate pair
    // counts as one character, U+1F600.
    const char16_t* named;
  };
  const Case cases[] = {
      {u"A", 'A', nullptr},          {u"Я", 0xDF, nullptr},        {u"ё", 0xB8, nullptr},
      {u"€", 0x88, nullptr},         {u"§", 0xA7, nullptr},        {u"Ї", 0xAF, nullptr},
      {u"»", 0xBB, nullptr},         {u"", 0, nullptr},            {nullptr, 0, nullptr},
      {u"\u2212", -1, u"\"\u2212\" (U+2212)"}, {u"\uFF15", -1, u"\"\uFF15\" (U+FF15)"},
      {u"\u4E2D", -1, u"\"\u4E2D\" (U+4E2D)"}, {u"\U0001F600", -1, u"\"\U0001F600\" (U+1F600)"},
  };
  for (const Case& c : cases) {
    // An empty text and a null pointer are both accepted and give byte 0.
    const EditedByte read = ReadEditedCharacter(c.text);
    const std::string name = c.text ? Utf8(c.text) : "null";
    EXPECT_EQ(read.taken, c.byte >= 0) << name;
    if (c.byte >= 0) {
      EXPECT_EQ(read.byte, c.byte) << name;
      EXPECT_EQ(read.refusal, u"") << name;
    } else {
      // The message is built from the inside out: the character's name goes into the reason, and
      // the reason into the general message.
      EXPECT_EQ(read.refusal, FormatString(kNotACharacterByteMessage, FormatString(u"символа %s нет в кодировке Windows-1251",
                                                                                   c.named).c_str()))
          << name;
    }
  }
  // Bytes below 0x20 are left out. The range includes 0x98, which Windows-1251 leaves unassigned,
  // so that byte too must survive the way to a character and back.
  for (int byte = 0x20; byte < 0x100; ++byte) {
    const char16_t shown[2] = {CodePage1251Char(static_cast<unsigned char>(byte)), 0};
    EXPECT_EQ(ReadEditedCharacter(shown).byte, byte) << byte;
  }
}

// Only bytes of the modules' register space wake the modules; registers, SRAM and other memory not.
TEST(AvrViewerLayout, EditsOfModuleRegistersAreNoted) {
  auto core = avr_test::MakeAvr();
  struct Case {
    const char* name;
    const uint8_t* byte;
    bool noted;
  } const cases[] = {
      {"PORTB", &core->data[0x25], true},
      {"last module byte", &core->data[core->PeripheralSpaceEnd() - 1], true},
      {"SRAM", &core->data[core->PeripheralSpaceEnd()], false},
      {"register file", &core->r[16], false},
      {"EEPROM", &core->eeprom[0], false},
  };
  for (const Case& c : cases) {
    // Read anew for each case, since a noted edit before it has already moved the epoch.
    const uint32_t before = core->ChangeEpoch();
    NoteByteEdited(core.get(), c.byte);
    EXPECT_EQ(core->ChangeEpoch() != before, c.noted) << c.name;
  }
  // Without a machine the call must simply return; there is no epoch to compare.
  NoteByteEdited(nullptr, &core->data[0x25]);
}

}  // namespace
