// Intel HEX reading: records, extended addresses, bounds and malformed text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avr/hex.h"
#include "support/avr_machine.h"

namespace {

// The length is passed along, so the loader need not look for a terminating null.
bool Load(avr::AVR& a, const std::string& text) { return avr::LoadHexText(a, text.data(), text.size()); }

TEST(AvrHex, RecordCases) {
  struct Case {
    const char* name;
    const char* text;
    // The memory limit for the case, in words: 4096 words end at byte 8191, and bytes beyond are
    // dropped without failing the load.
    uint32_t flashWords;
    bool ok;
    // The one word checked afterwards. Bytes are stored low first, so 12 34 at address 0 reads as
    // 0x3412. A segment of 0x1000 adds 0x1000 * 16 = 0x10000 bytes and so leads to word 0x8000; a
    // linear record of 1 adds the same 0x10000 bytes.
    uint32_t word;
    // 0xFFFF is a word that nothing was written to. A half-written word keeps FF in its other
    // byte: 0xABFF when the high byte came, 0xFF12 when the low one did.
    uint16_t value;
  } cases[] = {
      {"data record", ":0400000012345678E8\n", 8192, true, 0, 0x3412},
      {"second word", ":0400000012345678E8\n", 8192, true, 1, 0x7856},
      {"wrong checksum stored alike", ":040000001234567800\n", 8192, true, 1, 0x7856},
      {"segment 0 changes nothing", ":020000020000FC\n:0200040011223F\n", 8192, true, 2, 0x2211},
      {"end of file does not stop", ":00000001FF\n:020008005566FF\n", 8192, true, 4, 0x6655},
      {"far bytes dropped", ":02FFFE00AABBFF\n", 4096, true, 0x0FFF, 0xFFFF},
      {"byte at 8191 kept", ":011FFF00AB00\n", 4096, true, 0x0FFF, 0xABFF},
      {"byte at 8192 dropped", ":0120000077E8\n", 4096, true, 0x1000, 0xFFFF},
      {"segment record applied", ":020000021000EC\n:02000000A1B200\n", 0x20000, true, 0x8000, 0xB2A1},
      {"linear record applied", ":020000040001F9\n:02000200C3D400\n", 0x20000, true, 0x8001, 0xD4C3},
      {"linear beyond memory dropped", ":020000040001F9\n:02000200C3D400\n", 8192, true, 1, 0xFFFF},
      {"blank lines and CRLF", "\r\n  :020000001122CB\r\n\r\n", 8192, true, 0, 0x2211},
      {"CR alone ends a line", ":020000001122CB\r:020002003344FF\r", 8192, true, 1, 0x4433},
      {"CR alone before a bad record", ":020000001122CB\r:zz\r", 8192, false, 0, 0x2211},
      {"empty text", "", 8192, true, 0, 0xFFFF},
      {"missing colon", "020000001122CB\n", 8192, false, 0, 0xFFFF},
      {"bad digit", ":02000000G122CB\n", 8192, false, 0, 0xFFFF},
      {"truncated record keeps the bytes read", ":0400000012", 8192, false, 0, 0xFF12},
      {"records before the fault stay", ":020000001122CB\n:zz\n", 8192, false, 0, 0x2211},
      // A record after a checksum on the same line is read, whatever came before it.
      {"second record on a line", ":020000001122CB:020002003344FF\n", 8192, true, 1, 0x4433},
      {"after blanks", ":020000001122CB \t:020002003344FF\n", 8192, true, 1, 0x4433},
      {"after end of file", ":00000001FF:020002003344FF\n", 8192, true, 1, 0x4433},
      {"after a passed-over record", ":0400000300001234B3:020002003344FF\n", 8192, true, 1, 0x4433},
      {"after a missing checksum", ":020000001122:020002003344FF\n", 8192, true, 1, 0x4433},
      {"after an extended address", ":020000040000FA:020002003344FF\n", 8192, true, 1, 0x4433},
      {"bad record after a checksum", ":020000001122CB:zz\n", 8192, false, 0, 0x2211},
      {"record behind other text fails", ":020000001122CB x :020002003344FF\n", 8192, false, 1, 0xFFFF},
      {"text after the checksum passed over", ":020000001122CB x\n:020002003344FF\n", 8192, true, 1, 0x4433},
  };
  for (const Case& c : cases) {
    // A new core for each case, so that a word left by an earlier text cannot pass for a result.
    auto a = avr_test::MakeAvr();
    a->flashWords = c.flashWords;
    EXPECT_EQ(Load(*a, c.text), c.ok) << c.name;
    // The word is checked even when loading fails, because bytes read before the fault stay. Where
    // bytes are dropped, the word may lie past flashWords, which shows that nothing was written
    // there.
    EXPECT_EQ(a->flash[c.word], c.value) << c.name;
  }
}

TEST(AvrHex, NullTextFailsAndSymbolsAreEmptied) {
  auto a = avr_test::MakeAvr();
  // A symbol from an earlier program has to go even though the load that follows fails.
  a->symbols.Add(avr::kSymbolCode, "main", 0x34);
  EXPECT_FALSE(avr::LoadHexText(*a, nullptr, 0));
  EXPECT_EQ(a->symbols.count, 0);
}

TEST(AvrHex, UncoveredWordsKeepTheirContents) {
  auto a = avr_test::MakeAvr();
  a->flash[10] = 0x1234;
  // The record covers word 0 alone; loading does not erase the rest of the flash first.
  EXPECT_TRUE(Load(*a, ":020000001122CB\n"));
  EXPECT_EQ(a->flash[10], 0x1234);
}

TEST(AvrHex, FixtureFromAvraLoads) {
  // avra's file starts with ":020000020000FC"; the vector jumps to main at 0x34.
  auto a = avr_test::MakeAvr();
  ASSERT_TRUE(avr_test::LoadFixtureHex(*a, "blink"));
  // RJMP counts from the word after itself: 0 + 1 + 0x33 = 0x34, the word checked next.
  EXPECT_EQ(a->flash[0], 0xC033);  // RJMP main
  // The constant is split around the register digit: E-0-0-8 loads 0x08 into r16, since LDI
  // numbers its registers from 16.
  EXPECT_EQ(a->flash[0x34], 0xE008);  // LDI r16,high(RAMEND)
}

}  // namespace
