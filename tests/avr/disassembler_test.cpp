// The disassembler: the line formats with and without map-file names, advances and edges.
#include <gtest/gtest.h>

#include <string>

#include "avr/disassembler.h"
#include "support/avr_machine.h"

namespace {

std::string Line(avr::AVR& a, uint32_t& address) {
  char buffer[96];
  avr::Disassemble(a, address, buffer, sizeof buffer);
  return buffer;
}

struct Case {
  const char* name;
  uint16_t words[2];
  uint32_t at;
  const char* plain;
  const char* named;  // with the symbols of NamedSymbols
  uint32_t next;
};

void NamedSymbols(avr::AVR& a) {
  a.symbols.Add(avr::kSymbolRegister, "temp", 16);
  a.symbols.Add(avr::kSymbolRegister, "acc", 24);
  a.symbols.Add(avr::kSymbolRegister, "zl", 30);
  a.symbols.Add(avr::kSymbolCode, "main", 0x34);
  a.symbols.Add(avr::kSymbolCode, "loop", 0x0F);
  a.ioNames.Add(avr::kSymbolRegisterName, "PORTB", 0x25);  // derived from the part, never saved
  a.symbols.Add(avr::kSymbolData, "counter", 0x0100);
}

const Case kCases[] = {
    {"nop", {0x0000, 0}, 0, "nop", "nop", 1},
    {"call", {0x940E, 0x0034}, 0, "call    0x0034", "call    main", 2},
    {"jmp 22-bit", {0x95FD, 0x5678}, 0, "jmp     0x3F5678", "jmp     0x3F5678", 2},
    {"sbi", {0x9A2B, 0}, 0, "sbi     0x05,3", "sbi     PORTB,3", 1},
    {"brne back", {0xF7F1, 0}, 0x10, "brne    0x000F", "brne    loop", 0x11},
    {"ldi", {0xEF0F, 0}, 0, "ldi     r16,0xFF", "ldi     temp (r16),0xFF", 1},
    {"movw", {0x01CF, 0}, 0, "movw    r25:r24,r31:r30", "movw    acc (r25:r24), zl (r31:r30)", 1},
    {"sei", {0x9478, 0}, 0, "sei", "sei", 1},
    {"clc", {0x9488, 0}, 0, "clc", "clc", 1},
    {"and", {0x2301, 0}, 0, "and     r16,r17", "and     temp (r16),r17", 1},
    {"add both named", {0x0F0E, 0}, 0, "add     r16,r30", "add     temp (r16),zl (r30)", 1},
    {"mul second named", {0x9F1E, 0}, 0, "mul     r17,r30", "mul     r17,zl (r30)", 1},
    {"muls never named", {0x0201, 0}, 0, "muls    r16,r17", "muls    r16,r17", 1},
    {"fmul named", {0x0309, 0}, 0, "fmul    r16,r17", "fmul    temp (r16), r17", 1},
    {"ld Y zero displacement", {0x8188, 0}, 0, "ld      r24,Y+0x0", "ld      acc (r24),Y+0x0", 1},
    {"std Z+63", {0xAF07, 0}, 0, "st      Z+0x3F,r16", "st      Z+0x3F,temp (r16)", 1},
    {"st X named", {0x930C, 0}, 0, "st      X,r16", "st      X, temp (r16)", 1},
    {"st -X named", {0x930E, 0}, 0, "st      -X,r16", "st      -X, temp (r16)", 1},
    {"st X+ named", {0x930D, 0}, 0, "st      X+,r16", "st      X+,temp (r16)", 1},
    {"lds", {0x9100, 0x0100}, 0, "lds     r16,0x0100", "lds     temp (r16), counter (0x0100)", 2},
    {"sts", {0x9310, 0x0100}, 0, "sts     0x0100,r17", "sts     counter (0x0100), r17", 2},
    {"in named port", {0xB105, 0}, 0, "in      r16,0x05", "in      r16,PORTB (0x05)", 1},
    {"in named register", {0xB106, 0}, 0, "in      r16,0x06", "in      temp (r16),0x06", 1},
    {"out named port", {0xB905, 0}, 0, "out     0x05,r16", "out     PORTB (0x05),r16", 1},
    {"out named register", {0xB906, 0}, 0, "out     0x06,r16", "out     0x06,temp (r16)", 1},
    {"adiw", {0x96CF, 0}, 0, "adiw    r25:r24,0x3F", "adiw    acc (r25:r24),0x3F", 1},
    {"lpm Z+", {0x9105, 0}, 0, "lpm     r16,Z+", "lpm     temp (r16),Z+", 1},
    {"elpm Z", {0x9106, 0}, 0, "elpm    r16,Z", "elpm    temp (r16),Z", 1},
    {"rcall", {0xD023, 0}, 0x10, "rcall   0x0034", "rcall   main", 0x11},
    {"rjmp wraps", {0xCFFE, 0}, 0, "rjmp    0x1FFFF", "rjmp    0x1FFFF", 1},
    {"sbrs", {0xFF07, 0}, 0, "sbrs    r16,7", "sbrs    temp (r16),7", 1},
    {"erased", {0xFFFF, 0}, 0, "", "", 1},
    {"xch not executed", {0x9304, 0}, 0, "", "", 1},
    {"spm z+ not executed", {0x95F8, 0}, 0, "", "", 1},
};

TEST(AvrDisassembler, Lines) {
  for (const Case& c : kCases) {
    for (int named = 0; named < 2; ++named) {
      auto a = avr_test::MakeAvr();
      if (named) NamedSymbols(*a);
      a->flash[c.at] = c.words[0];
      a->flash[(c.at + 1) & 0x1FFFF] = c.words[1];
      uint32_t address = c.at;
      EXPECT_EQ(Line(*a, address), named ? c.named : c.plain) << c.name;
      EXPECT_EQ(address, c.next) << c.name;
    }
  }
}

TEST(AvrDisassembler, AddressEdges) {
  auto a = avr_test::MakeAvr();
  a->flash[0x1FFFF] = 0x940C;  // JMP whose second word wraps to address 0
  a->flash[0] = 0x0034;
  uint32_t address = 0x1FFFF;
  EXPECT_EQ(Line(*a, address), "jmp     0x0034");
  EXPECT_EQ(address, 1u);
  address = 0x20000;
  EXPECT_EQ(Line(*a, address), "");
  EXPECT_EQ(address, 0x20000u);
  char small[6];
  address = 0x1FFFF;
  avr::Disassemble(*a, address, small, sizeof small);
  EXPECT_STREQ(small, "jmp  ");
}

}  // namespace
