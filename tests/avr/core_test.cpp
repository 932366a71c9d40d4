// The instruction set: results, flags, clocks, pc arithmetic, hooks, calls and interrupt entry,
// and whole avr-gcc firmwares run to their end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avr/avr.h"
#include "support/avr_machine.h"

using avr::AVR;
using avr_test::MakeAvr;
using avr_test::Put;
using avr_test::RunInstruction;

namespace {

uint16_t TwoReg(uint16_t base, int d, int r) { return static_cast<uint16_t>(base | ((r & 0x10) << 5) | (d << 4) | (r & 0xF)); }
uint16_t Imm(uint16_t base, int d, int k) { return static_cast<uint16_t>(base | ((k & 0xF0) << 4) | ((d - 16) << 4) | (k & 0xF)); }
uint16_t One(uint16_t base, int d) { return static_cast<uint16_t>(base | (d << 4)); }

// Flags: C 0x01 Z 0x02 N 0x04 V 0x08 S 0x10 H 0x20.
struct AluCase {
  const char* name;
  uint16_t op;  // on r16 (and r17)
  uint8_t d, r, sregIn, result, sregOut;
};

const AluCase kAluCases[] = {
    {"ADD FF+01", TwoReg(0x0C00, 16, 17), 0xFF, 0x01, 0x00, 0x00, 0x23},
    {"ADC 7F+00+C", TwoReg(0x1C00, 16, 17), 0x7F, 0x00, 0x01, 0x80, 0x2C},
    {"SUB 00-01", TwoReg(0x1800, 16, 17), 0x00, 0x01, 0x00, 0xFF, 0x35},
    {"SUBI 00-1", Imm(0x5000, 16, 1), 0x00, 0, 0x00, 0xFF, 0x35},
    {"SBC 05-05 Z clear stays clear", TwoReg(0x0800, 16, 17), 0x05, 0x05, 0x00, 0x00, 0x00},
    {"SBC 05-05 Z set stays set", TwoReg(0x0800, 16, 17), 0x05, 0x05, 0x02, 0x00, 0x02},
    {"SBC 00-00-C", TwoReg(0x0800, 16, 17), 0x00, 0x00, 0x03, 0xFF, 0x35},
    {"SBCI 00-00-C", Imm(0x4000, 16, 0), 0x00, 0, 0x03, 0xFF, 0x35},
    {"CPC equal keeps Z", TwoReg(0x0400, 16, 17), 0x10, 0x10, 0x02, 0x10, 0x02},
    {"CP 10-20", TwoReg(0x1400, 16, 17), 0x10, 0x20, 0x00, 0x10, 0x15},
    {"CPI 10-20", Imm(0x3000, 16, 0x20), 0x10, 0, 0x00, 0x10, 0x15},
    {"AND clears V keeps C", TwoReg(0x2000, 16, 17), 0xF0, 0x8F, 0x09, 0x80, 0x15},
    {"AND (TST) zero", TwoReg(0x2000, 16, 16), 0x00, 0x00, 0x08, 0x00, 0x02},
    {"EOR self", TwoReg(0x2400, 16, 16), 0x5A, 0x5A, 0x08, 0x00, 0x02},
    {"OR", TwoReg(0x2800, 16, 17), 0x40, 0x01, 0x00, 0x41, 0x00},
    {"ANDI", Imm(0x7000, 16, 0x0F), 0xFF, 0, 0x08, 0x0F, 0x00},
    {"ORI", Imm(0x6000, 16, 0x80), 0x01, 0, 0x00, 0x81, 0x14},
    {"COM", One(0x9400, 16), 0x5A, 0, 0x00, 0xA5, 0x15},
    {"NEG 80", One(0x9401, 16), 0x80, 0, 0x00, 0x80, 0x0D},
    {"NEG 00", One(0x9401, 16), 0x00, 0, 0x01, 0x00, 0x02},
    {"NEG 01", One(0x9401, 16), 0x01, 0, 0x00, 0xFF, 0x35},
    {"INC 7F", One(0x9403, 16), 0x7F, 0, 0x01, 0x80, 0x0D},
    {"DEC 80", One(0x940A, 16), 0x80, 0, 0x00, 0x7F, 0x18},
    {"ASR 81", One(0x9405, 16), 0x81, 0, 0x00, 0xC0, 0x15},
    {"LSR 01", One(0x9406, 16), 0x01, 0, 0x00, 0x00, 0x1B},
    {"ROR 02 with C", One(0x9407, 16), 0x02, 0, 0x01, 0x81, 0x0C},
    {"SWAP", One(0x9402, 16), 0x5A, 0, 0x3F, 0xA5, 0x3F},
    {"MOV", TwoReg(0x2C00, 16, 17), 0x00, 0x99, 0x00, 0x99, 0x00},
    {"LDI", Imm(0xE000, 16, 0xC3), 0x00, 0, 0x00, 0xC3, 0x00},
};

TEST(AvrCore, AluResultsAndFlags) {
  for (const AluCase& c : kAluCases) {
    auto a = MakeAvr();
    Put(*a, 0, {c.op});
    a->r[16] = c.d;
    a->r[17] = c.r;
    *a->sreg = c.sregIn;
    EXPECT_EQ(RunInstruction(*a), 1) << c.name;
    EXPECT_EQ(a->r[16], c.result) << c.name;
    EXPECT_EQ(*a->sreg, c.sregOut) << c.name;
  }
}

struct MulCase {
  const char* name;
  uint16_t op;  // on r16, r17
  uint8_t d, r;
  uint16_t product;
  uint8_t sregOut;
};

const MulCase kMulCases[] = {
    {"MUL FFxFF", TwoReg(0x9C00, 16, 17), 0xFF, 0xFF, 0xFE01, 0x01},
    {"MUL 0", TwoReg(0x9C00, 16, 17), 0x00, 0x12, 0x0000, 0x02},
    {"MULS 80x7F", 0x0201, 0x80, 0x7F, 0xC080, 0x01},
    {"MULSU FFxFF", 0x0301, 0xFF, 0xFF, 0xFF01, 0x01},
    {"FMUL 80x80", 0x0309, 0x80, 0x80, 0x8000, 0x00},
    {"FMULS 80x80", 0x0381, 0x80, 0x80, 0x8000, 0x00},
    {"FMULSU 80x80", 0x0389, 0x80, 0x80, 0x8000, 0x01},
    {"FMUL to zero", 0x0309, 0x80, 0x00, 0x0000, 0x02},
};

TEST(AvrCore, MultipliesTakeTwoClocksAndSetZC) {
  for (const MulCase& c : kMulCases) {
    auto a = MakeAvr();
    Put(*a, 0, {c.op});
    a->r[16] = c.d;
    a->r[17] = c.r;
    EXPECT_EQ(RunInstruction(*a), 2) << c.name;
    EXPECT_EQ(a->r[0] | (a->r[1] << 8), c.product) << c.name;
    EXPECT_EQ(*a->sreg, c.sregOut) << c.name;
  }
}

TEST(AvrCore, WordImmediates) {
  struct Case {
    const char* name;
    uint16_t op;
    uint16_t before, after;
    uint8_t sregOut;
  } cases[] = {
      {"ADIW 7FFF+1", 0x9601, 0x7FFF, 0x8000, 0x0C},
      {"ADIW FFFF+1", 0x9601, 0xFFFF, 0x0000, 0x03},
      {"ADIW +63", 0x96CF, 0x0001, 0x0040, 0x00},
      {"SBIW 0000-1", 0x9701, 0x0000, 0xFFFF, 0x15},
      {"SBIW 8000-1", 0x9701, 0x8000, 0x7FFF, 0x18},
  };
  for (const Case& c : cases) {
    auto a = MakeAvr();
    Put(*a, 0, {c.op});
    a->r[24] = static_cast<uint8_t>(c.before);
    a->r[25] = static_cast<uint8_t>(c.before >> 8);
    EXPECT_EQ(RunInstruction(*a), 2) << c.name;
    EXPECT_EQ(a->r[24] | (a->r[25] << 8), c.after) << c.name;
    EXPECT_EQ(*a->sreg, c.sregOut) << c.name;
  }
}

TEST(AvrCore, ClocksLeftCountsDownTheOwedClocks) {
  auto a = MakeAvr();
  Put(*a, 0, {0x0000, 0x9100, 0x0010, 0x0000});  // NOP; LDS r16,0x0010; NOP
  avr::ExecuteClock(*a);
  EXPECT_EQ(a->clocksLeft, 0);
  EXPECT_EQ(a->pc, 1u);
  a->data[0x10] = 0x77;
  a->r[16] = 0x55;
  avr::ExecuteClock(*a);
  EXPECT_EQ(a->clocksLeft, 1);
  EXPECT_EQ(a->pc, 3u);
  EXPECT_EQ(a->r[16], 0x77) << "data 0x10 is a plain byte, not a register";
  avr::ExecuteClock(*a);
  EXPECT_EQ(a->clocksLeft, 0);
  EXPECT_EQ(a->pc, 3u);
}

TEST(AvrCore, OutReachesSregAndStackPointer) {
  auto a = MakeAvr();
  a->r[0] = 0x81;
  a->r[1] = 0x34;
  a->r[2] = 0x12;
  Put(*a, 0, {0xBE0F, 0xBE1D, 0xBE2E});  // OUT 0x3F,r0; OUT 0x3D,r1; OUT 0x3E,r2
  for (int i = 0; i < 3; ++i) RunInstruction(*a);
  EXPECT_EQ(*a->sreg, 0x81);
  EXPECT_EQ(a->GetSP(), 0x1234);
}

struct HookLog {
  int reads = 0;
  std::string calls;
  uint8_t value = 0xA5;
};

uint8_t LoggedRead(void* context, uint16_t address) {
  auto* log = static_cast<HookLog*>(context);
  log->calls += "R" + std::to_string(address) + " ";
  return log->value;
}

void LoggedWrite(void* context, uint16_t address, uint8_t value) {
  auto* log = static_cast<HookLog*>(context);
  log->calls += "W" + std::to_string(address) + "=" + std::to_string(value) + " ";
}

TEST(AvrCore, HooksReplaceDataAccess) {
  auto a = MakeAvr();
  HookLog log;
  a->InstallHooks(0x25, LoggedRead, LoggedWrite, &log);  // PORTB
  a->data[0x25] = 0x11;
  a->r[16] = 0x42;
  // OUT 0x05,r16; IN r17,0x05; SBI 0x05,1; CBI 0x05,0
  Put(*a, 0, {0xB905, 0xB115, 0x9A29, 0x9828});
  RunInstruction(*a);
  EXPECT_EQ(a->data[0x25], 0x11) << "a write hook decides what reaches data";
  RunInstruction(*a);
  EXPECT_EQ(a->r[17], 0xA5);
  EXPECT_EQ(RunInstruction(*a), 2);
  EXPECT_EQ(RunInstruction(*a), 2);
  EXPECT_EQ(log.calls, "W37=66 R37 R37 W37=167 R37 W37=164 ");
  // Addresses from 310 on carry no hooks.
  a->InstallHooks(310, LoggedRead, LoggedWrite, &log);
  EXPECT_EQ(a->hookContexts[309], nullptr);
}

TEST(AvrCore, SkipsOverOneAndTwoWordInstructions) {
  struct Case {
    const char* name;
    uint16_t op;
  } skips[] = {
      {"CPSE equal", TwoReg(0x1000, 16, 17)},
      {"SBRC clear", 0xFD07},  // SBRC r16,7
      {"SBRS set", 0xFF00},    // SBRS r16,0
      {"SBIC clear", 0x9928},  // SBIC 0x05,0 (data 0x25 = 0)
      {"SBIS set", 0x9B31},    // SBIS 0x06,1 (data 0x26 = 2)
  };
  struct Next {
    uint16_t words[2];
    uint32_t pcAfter;
    int clocks;
  } nexts[] = {{{0x0000, 0x0000}, 2, 2}, {{0x940C, 0x0000}, 3, 3}, {{0x940E, 0x0000}, 3, 3},
               {{0x9100, 0x0000}, 3, 3}, {{0x9310, 0x0000}, 3, 3}};
  for (const auto& s : skips) {
    for (const auto& n : nexts) {
      auto a = MakeAvr();
      a->r[16] = 0x01;
      a->r[17] = 0x01;
      a->data[0x26] = 0x02;
      Put(*a, 0, {s.op, n.words[0], n.words[1]});
      EXPECT_EQ(RunInstruction(*a), n.clocks) << s.name << " over " << std::hex << n.words[0];
      EXPECT_EQ(a->pc, n.pcAfter) << s.name << " over " << std::hex << n.words[0];
    }
    auto a = MakeAvr();
    a->r[16] = 0x80;  // every condition fails: CPSE unequal, bit 7 set, bit 0 clear
    a->r[17] = 0x01;
    a->data[0x25] = 0x01;
    Put(*a, 0, {s.op, 0x940C, 0x0000});
    EXPECT_EQ(RunInstruction(*a), 1) << s.name << " not taken";
    EXPECT_EQ(a->pc, 1u) << s.name << " not taken";
  }
}

TEST(AvrCore, ReturnAddressWidthFollowsProgramMemorySize) {
  struct Case {
    uint32_t flashWords;
    int bytes, callClocks;
  } cases[] = {{65535, 2, 4}, {65536, 2, 4}, {65537, 3, 5}, {0x20000, 3, 5}};
  for (const Case& c : cases) {
    auto a = MakeAvr();
    a->flashWords = c.flashWords;
    Put(*a, 0x0123, {0x940E, 0x0200});  // CALL 0x0200
    Put(*a, 0x0200, {0x9508});           // RET
    a->pc = 0x0123;
    EXPECT_EQ(RunInstruction(*a), c.callClocks) << c.flashWords;
    EXPECT_EQ(a->pc, 0x200u);
    EXPECT_EQ(a->GetSP(), 0x08FF - c.bytes) << c.flashWords;
    EXPECT_EQ(a->data[0x08FF], 0x25);
    EXPECT_EQ(a->data[0x08FE], 0x01);
    EXPECT_EQ(RunInstruction(*a), c.callClocks) << "RET of " << c.flashWords;
    EXPECT_EQ(a->pc, 0x125u);
    EXPECT_EQ(a->GetSP(), 0x08FF);
  }
}

TEST(AvrCore, CallClocksAndIndirectTargets) {
  struct Case {
    const char* name;
    std::initializer_list<uint16_t> words;
    uint32_t pcAfter;
    int clocks;
  } cases[] = {
      {"RCALL +2", {0xD002}, 3, 3},
      {"ICALL", {0x9509}, 0x1234, 4},
      {"EICALL", {0x9519}, 0x11234, 4},
      {"IJMP", {0x9409}, 0x1234, 2},
      {"EIJMP", {0x9419}, 0x11234, 2},
      {"JMP 22-bit field", {0x95FD, 0x5678}, (0x3F5678 & 0x1FFFF), 3},
      {"RJMP -1", {0xCFFF}, 0, 2},
      {"BRNE taken", {0xF7F1}, 0x1FFFF, 2},  // BRNE -2 from pc 1
      {"BREQ not taken", {0xF3F1}, 1, 1},
  };
  for (const Case& c : cases) {
    auto a = MakeAvr();
    a->r[30] = 0x34;
    a->r[31] = 0x12;
    a->data[avr::kAddressEind] = 0x01;
    Put(*a, 0, c.words);
    EXPECT_EQ(RunInstruction(*a), c.clocks) << c.name;
    EXPECT_EQ(a->pc, c.pcAfter) << c.name;
  }
}

TEST(AvrCore, ProgramCounterWraps) {
  auto a = MakeAvr();
  Put(*a, 0, {0xCFFE});  // RJMP -2 at 0: pc (already 1) - 2 continues at 0x1FFFF
  RunInstruction(*a);
  EXPECT_EQ(a->pc, 0x1FFFFu);
  RunInstruction(*a);  // erased word: a one-clock no-operation
  EXPECT_EQ(a->pc, 0u);
  auto b = MakeAvr();
  b->pc = 0x1FFFE;
  EXPECT_EQ(RunInstruction(*b), 1);
  EXPECT_EQ(RunInstruction(*b), 1);
  EXPECT_EQ(b->pc, 0u);
}

TEST(AvrCore, LoadsAndStoresThroughPointers) {
  auto a = MakeAvr();
  a->r[28] = 0x00;  // Y = 0x0100
  a->r[29] = 0x01;
  a->r[26] = 0x00;  // X = 0x0200
  a->r[27] = 0x02;
  a->r[16] = 0x5A;
  // STD Y+63,r16; ST -X,r16; LD r17,Y+ ... via LDD r17,Y+63
  Put(*a, 0, {0xAF0F, 0x930E, 0xAD1F});
  EXPECT_EQ(RunInstruction(*a), 2);
  EXPECT_EQ(a->data[0x013F], 0x5A);
  EXPECT_EQ(RunInstruction(*a), 2) << "pre-decrement store takes 2 clocks";
  EXPECT_EQ(a->data[0x01FF], 0x5A);
  EXPECT_EQ(a->r[26] | (a->r[27] << 8), 0x01FF);
  RunInstruction(*a);
  EXPECT_EQ(a->r[17], 0x5A);
  // LD r18,-Z takes 2 clocks; PUSH and POP.
  auto b = MakeAvr();
  b->r[30] = 0x01;
  b->r[31] = 0x03;
  b->data[0x0300] = 0x99;
  b->r[19] = 0x44;
  Put(*b, 0, {0x9122, 0x933F, 0x914F});  // LD r18,-Z; PUSH r19; POP r20
  EXPECT_EQ(RunInstruction(*b), 2);
  EXPECT_EQ(b->r[18], 0x99);
  EXPECT_EQ(RunInstruction(*b), 2);
  EXPECT_EQ(b->data[0x08FF], 0x44);
  EXPECT_EQ(RunInstruction(*b), 2);
  EXPECT_EQ(b->r[20], 0x44);
  EXPECT_EQ(b->GetSP(), 0x08FF);
}

TEST(AvrCore, ProgramMemoryReads) {
  auto a = MakeAvr();
  a->flash[0x10] = 0xBEEF;
  a->flash[0x10010] = 0xCAFE;
  a->r[30] = 0x21;  // Z = byte 0x21: high byte of word 0x10
  a->r[31] = 0x00;
  // LPM r16,Z+; LPM; ELPM r17,Z; ELPM r18,Z+; ELPM
  Put(*a, 0, {0x9105, 0x95C8, 0x9116, 0x9127, 0x95D8});
  EXPECT_EQ(RunInstruction(*a), 3);
  EXPECT_EQ(a->r[16], 0xBE);
  EXPECT_EQ(a->r[30], 0x22);
  RunInstruction(*a);
  EXPECT_EQ(a->r[0], 0xFF) << "byte 0x22: the low byte of the erased word 0x11";
  a->data[avr::kAddressRampz] = 0x02;
  a->r[30] = 0x20;  // RAMPZ:Z = byte 0x20020, word 0x10010
  EXPECT_EQ(RunInstruction(*a), 3);
  EXPECT_EQ(a->r[17], 0xFE);
  EXPECT_EQ(RunInstruction(*a), 3);
  EXPECT_EQ(a->r[18], 0xFE);
  EXPECT_EQ(a->r[30], 0x21);
  RunInstruction(*a);
  EXPECT_EQ(a->r[0], 0xCA);
}

TEST(AvrCore, BitAndFlagInstructions) {
  auto a = MakeAvr();
  a->r[16] = 0x08;
  // BST r16,3; BLD r17,6; SEI; CLC; SEC; BCLR 7 (CLI)
  Put(*a, 0, {0xFB03, 0xF916, 0x9478, 0x9488, 0x9408, 0x94F8});
  RunInstruction(*a);
  EXPECT_EQ(*a->sreg, 0x40);
  RunInstruction(*a);
  EXPECT_EQ(a->r[17], 0x40);
  RunInstruction(*a);
  EXPECT_EQ(*a->sreg, 0xC0);
  RunInstruction(*a);
  RunInstruction(*a);
  EXPECT_EQ(*a->sreg, 0xC1);
  RunInstruction(*a);
  EXPECT_EQ(*a->sreg, 0x41);
}

// SBI and CBI on registers whose flags clear under a written 1: the ATmega328P writes the
// addressed bit alone, the ATmega8 the whole byte read back (every set flag clears).
TEST(AvrCore, SbiCbiOnInterruptFlagRegisters) {
  auto sbi = [](int io, int bit) { return static_cast<uint16_t>(0x9A00 | io << 3 | bit); };
  auto cbi = [](int io, int bit) { return static_cast<uint16_t>(0x9800 | io << 3 | bit); };
  struct Case {
    const char* name;
    const char* device;
    bool singleBit;  // the access the device's part description chooses, else forced
    uint16_t address;
    uint8_t before;
    uint16_t op;
    uint8_t after;
  } cases[] = {
      {"TIFR0 0x07, sbi OCF0A: the other flags stay", "ATmega328P", true, 0x35, 0x07, sbi(0x15, 1), 0x05},
      {"TIFR0 0x05, sbi of a clear flag clears none", "ATmega328P", true, 0x35, 0x05, sbi(0x15, 1), 0x05},
      {"TIFR0 0x07, cbi clears nothing", "ATmega328P", true, 0x35, 0x07, cbi(0x15, 1), 0x07},
      {"EIFR 0x03, sbi INTF0", "ATmega328P", true, 0x3C, 0x03, sbi(0x1C, 0), 0x02},
      {"PCIFR 0x07, sbi PCIF2", "ATmega328P", true, 0x3B, 0x07, sbi(0x1B, 2), 0x03},
      {"PORTB, a plain register: sbi", "ATmega328P", true, 0x25, 0xF0, sbi(0x05, 0), 0xF1},
      {"PORTB, a plain register: cbi", "ATmega328P", true, 0x25, 0xF1, cbi(0x05, 4), 0xE1},
      {"ATmega8 UCSRA 0x60, sbi U2X clears TXC", "ATmega8", false, 0x2B, 0x60, sbi(0x0B, 1), 0x22},
      {"ATmega8 ADCSRA 0x90, sbi ADSC clears ADIF", "ATmega8", false, 0x26, 0x90, sbi(0x06, 6), 0xC0},
      {"ATmega8 ADCSRA 0x98, cbi ADIE clears ADIF", "ATmega8", false, 0x26, 0x98, cbi(0x06, 3), 0x80},
      {"single bit: ADCSRA 0x90, sbi ADSC keeps ADIF", "ATmega8", true, 0x26, 0x90, sbi(0x06, 6), 0xD0},
      {"single bit: UCSRA 0x60, sbi U2X keeps TXC", "ATmega8", true, 0x2B, 0x60, sbi(0x0B, 1), 0x62},
  };
  for (const Case& c : cases) {
    auto a = avr_test::MakeDevice(c.device);
    ASSERT_NE(a, nullptr) << c.name;
    const bool m8 = std::string(c.device) == "ATmega8";
    EXPECT_EQ(a->flagBitAccess, m8 ? avr::FlagBitAccess::kReadModifyWrite : avr::FlagBitAccess::kSingleBit)
        << "the part description chooses";
    a->flagBitAccess = c.singleBit ? avr::FlagBitAccess::kSingleBit : avr::FlagBitAccess::kReadModifyWrite;
    a->data[c.address] = c.before;
    Put(*a, 0, {c.op});
    EXPECT_EQ(RunInstruction(*a), 2) << c.name;
    EXPECT_EQ(a->data[c.address], c.after) << c.name;
  }
}

// avr-gcc firmware: `TIFR0 |= _BV(OCF0B)` (an SBI) with TOV0, OCF0A and OCF0B pending keeps
// the other two, whose interrupts then run. (simavr 1.6 writes the byte back and clears all
// three: no reference here.)
TEST(AvrCore, FirmwareSbiOnTifr0KeepsTheOtherPendingFlags) {
  auto a = avr_test::MakeDevice("ATmega328P", "tifr_sbi");
  ASSERT_NE(a, nullptr);
  a->RunClocks(5000);
  struct Expected {
    const char* symbol;
    uint8_t value;
  } expected[] = {{"after", 0x03}, {"overflows", 1}, {"matchesA", 1}, {"matchesB", 0}};
  for (const Expected& e : expected) {
    int32_t address = avr_test::FixtureDataSymbol("tifr_sbi", e.symbol);
    ASSERT_GE(address, 0) << e.symbol;
    EXPECT_EQ(a->data[address], e.value) << e.symbol;
  }
}

TEST(AvrCore, UndecodedWordsAreOneClockNoOperations) {
  const uint16_t words[] = {0xFFFF, 0x0001, 0x9003, 0x9204, 0x9205, 0x9206, 0x9207, 0x940B, 0x95F8, 0x9404, 0xF808};
  for (uint16_t w : words) {
    auto a = MakeAvr();
    for (int i = 0; i < 32; ++i) a->r[i] = static_cast<uint8_t>(i * 7);
    Put(*a, 0, {w});
    uint8_t before[32];
    std::memcpy(before, a->r, 32);
    EXPECT_EQ(RunInstruction(*a), 1) << std::hex << w;
    EXPECT_EQ(a->pc, 1u) << std::hex << w;
    EXPECT_EQ(std::memcmp(before, a->r, 32), 0) << std::hex << w;
    EXPECT_EQ(*a->sreg, 0) << std::hex << w;
  }
}

TEST(AvrCore, BreakHaltsUntilReset) {
  auto a = MakeAvr();
  Put(*a, 0, {0x9598, 0x9403});  // BREAK; INC r0
  for (int i = 0; i < 1000; ++i) avr::ExecuteClock(*a);
  EXPECT_EQ(a->pc, 1u);
  EXPECT_EQ(a->r[0], 0);
  a->Reset();
  EXPECT_EQ(a->clocksLeft, 0);
  EXPECT_EQ(a->pc, 0u);
}

TEST(AvrCore, InterruptEntry) {
  auto a = MakeAvr();
  a->pc = 0x0123;
  *a->sreg = 0x83;
  Put(*a, 0x001A, {0x9403});  // handler: INC r0
  EXPECT_TRUE(a->CanEnterInterrupt());
  avr::EnterInterrupt(*a, 0x001A);
  EXPECT_FALSE(a->CanEnterInterrupt());
  EXPECT_EQ(a->data[0x08FF], 0x23);
  EXPECT_EQ(a->data[0x08FE], 0x01);
  EXPECT_EQ(a->GetSP(), 0x08FD);
  EXPECT_EQ(*a->sreg, 0x03);
  for (int clock = 1; clock <= 4; ++clock) {
    avr::ExecuteClock(*a);
    EXPECT_EQ(a->r[0], 0) << clock;
  }
  avr::ExecuteClock(*a);
  EXPECT_EQ(a->r[0], 1) << "the handler's first instruction runs in the fifth clock";
  // RETI returns and sets I.
  Put(*a, 0x001B, {0x9518});
  EXPECT_EQ(RunInstruction(*a), 4);
  EXPECT_EQ(a->pc, 0x0123u);
  EXPECT_EQ(*a->sreg, 0x81) << "INC cleared Z, RETI set I";
}

TEST(AvrCore, ResetClearsStateAndKeepsMemories) {
  auto a = MakeAvr();
  a->flash[5] = 0x1234;
  a->eeprom[3] = 0x56;
  a->data[0x100] = 1;
  a->r[5] = 9;
  a->pc = 77;
  a->clocksLeft = 3;
  a->watchdogCounter = 10;
  a->pinCount = 4;
  a->SetPinKind(2, avr::kPinPeripheral);
  a->SetPinKind(3, avr::kPinSystem);
  a->SetPinVoltage(2, 3.3);
  int context;
  a->InstallHooks(0x40, LoggedRead, LoggedWrite, &context);
  a->Reset();
  EXPECT_EQ(a->data[0x100], 0);
  EXPECT_EQ(a->r[5], 0);
  EXPECT_EQ(a->pc, 0u);
  EXPECT_EQ(a->clocksLeft, 0);
  EXPECT_EQ(a->watchdogCounter, 0u);
  EXPECT_EQ(a->GetSP(), 0);
  EXPECT_EQ(a->readHooks[0x40], nullptr);
  EXPECT_EQ(a->writeHooks[0x40], nullptr);
  EXPECT_EQ(a->PinKind(2), avr::kPinPort);
  EXPECT_EQ(a->PinKind(3), avr::kPinSystem);
  EXPECT_EQ(a->PinVoltage(2), 3.3);
  EXPECT_EQ(a->flash[5], 0x1234);
  EXPECT_EQ(a->eeprom[3], 0x56);
}

// The reference values computed here the way the firmware computes them.
uint16_t CrcBitwise(const uint8_t* p, int n) {
  uint16_t crc = 0xFFFF;
  while (n--) {
    crc ^= static_cast<uint16_t>(*p++ << 8);
    for (int i = 0; i < 8; i++) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

uint16_t Word(const AVR& a, int32_t address) { return static_cast<uint16_t>(a.data[address] | (a.data[address + 1] << 8)); }
uint32_t Long(const AVR& a, int32_t address) { return Word(a, address) | (static_cast<uint32_t>(Word(a, address + 2)) << 16); }

TEST(AvrCore, FirmwaresRunToTheirResults) {
  {
    auto a = MakeAvr();
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, "crc16"));
    ASSERT_GT(avr_test::RunToEndLoop(*a, 1000000), 0);
    uint8_t buffer[64];
    for (int i = 0; i < 64; i++) buffer[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(Word(*a, avr_test::FixtureDataSymbol("crc16", "result_bitwise")), CrcBitwise(buffer, 64));
    EXPECT_EQ(Word(*a, avr_test::FixtureDataSymbol("crc16", "result_table")), CrcBitwise(buffer, 64));
  }
  {
    auto a = MakeAvr();
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, "sprintf"));
    ASSERT_GT(avr_test::RunToEndLoop(*a, 1000000), 0);
    const char* text = reinterpret_cast<const char*>(a->data + avr_test::FixtureDataSymbol("sprintf", "text"));
    EXPECT_STREQ(text, "-1234 52 beef ok 00042|64  |");
    EXPECT_EQ(Word(*a, avr_test::FixtureDataSymbol("sprintf", "length")), 28);
  }
  {
    auto a = MakeAvr();
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, "muldiv"));
    ASSERT_GT(avr_test::RunToEndLoop(*a, 1000000), 0);
    int32_t results = avr_test::FixtureDataSymbol("muldiv", "results");
    uint32_t ua = 3000000017UL, ub = 65521UL;
    int32_t sa = -1999999973L, sb = 7919L;
    uint32_t x = 1;
    for (int i = 0; i < 20; i++) x = x * 1664525UL + 1013904223UL;
    const uint32_t expected[8] = {ua * ub, ua / ub, ua % ub, static_cast<uint32_t>(static_cast<int64_t>(sa) * sb),
                                  static_cast<uint32_t>(sa / sb), static_cast<uint32_t>(sa % sb), x,
                                  x / static_cast<uint16_t>(x | 1)};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Long(*a, results + 4 * i), expected[i]) << i;
  }
  {
    auto a = MakeAvr();
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, "progmem"));
    ASSERT_GT(avr_test::RunToEndLoop(*a, 1000000), 0);
    EXPECT_EQ(Word(*a, avr_test::FixtureDataSymbol("progmem", "word_sum")), 1240);
    EXPECT_STREQ(reinterpret_cast<const char*>(a->data + avr_test::FixtureDataSymbol("progmem", "copy")), "program memory");
  }
  {
    auto a = MakeAvr();
    ASSERT_TRUE(avr_test::LoadFixtureHex(*a, "recursion"));
    ASSERT_GT(avr_test::RunToEndLoop(*a, 1000000), 0);
    int32_t results = avr_test::FixtureDataSymbol("recursion", "results");
    uint16_t x = 7;
    for (int i = 0; i < 9; i++) x = i % 3 == 0 ? static_cast<uint16_t>(2 * x) : i % 3 == 1 ? static_cast<uint16_t>(x * x) : static_cast<uint16_t>(-x);
    EXPECT_EQ(Word(*a, results), 144);
    EXPECT_EQ(Word(*a, results + 2), 9);
    EXPECT_EQ(Word(*a, results + 4), x);
  }
}

}  // namespace
