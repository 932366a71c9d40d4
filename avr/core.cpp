// The instruction set: ExecuteClock decodes and executes one instruction per boundary clock,
// EnterInterrupt starts an interrupt. Flag formulas follow the AVR instruction set manual.
#include <cstdint>

#include "avr/avr.h"
#include "avr/io_module.h"

namespace avr {
namespace {

constexpr uint32_t kPcMask = limits::kFlashWords - 1;
constexpr uint32_t kElpmMask = limits::kFlashBytes - 1;

inline bool Bit(uint32_t value, int bit) { return (value >> bit) & 1; }

// SREG lives in the data space (the `sreg` pointer points there); reached directly here.
inline uint8_t& Sreg(AVR& a) { return a.data[kAddressSreg]; }

// SREG with the arithmetic flags of the mask replaced.
inline void SetFlags(AVR& a, uint8_t mask, uint8_t flags) { Sreg(a) = static_cast<uint8_t>((Sreg(a) & ~mask) | flags); }

constexpr uint8_t kMaskHSVNZC = 0x3F;
constexpr uint8_t kMaskSVNZC = 0x1F;
constexpr uint8_t kMaskSVNZ = 0x1E;
constexpr uint8_t kMaskZC = 0x03;

inline uint8_t NzsBits(uint8_t result, bool v) {
  bool n = Bit(result, 7);
  return static_cast<uint8_t>((n << kFlagN) | (v << kFlagV) | ((n != v) << kFlagS) | ((result == 0) << kFlagZ));
}

// Rd + Rr + carry with H S V N Z C.
inline uint8_t Add(AVR& a, uint8_t d, uint8_t r, bool carry) {
  uint8_t res = static_cast<uint8_t>(d + r + carry);
  uint32_t c = (d & r) | (r & ~res) | (~res & d);
  bool v = Bit((d & r & ~res) | (~d & ~r & res), 7);
  SetFlags(a, kMaskHSVNZC, static_cast<uint8_t>(NzsBits(res, v) | (Bit(c, 3) << kFlagH) | (Bit(c, 7) << kFlagC)));
  return res;
}

// Rd - Rr - carry with H S V N Z C; with keepZ, Z stays set only when it was set and the result is 0.
inline uint8_t Sub(AVR& a, uint8_t d, uint8_t r, bool carry, bool keepZ) {
  uint8_t res = static_cast<uint8_t>(d - r - carry);
  uint32_t c = (~d & r) | (r & res) | (res & ~d);
  bool v = Bit((d & ~r & ~res) | (~d & r & res), 7);
  uint8_t flags = static_cast<uint8_t>(NzsBits(res, v) | (Bit(c, 3) << kFlagH) | (Bit(c, 7) << kFlagC));
  if (keepZ && !(Sreg(a) & (1 << kFlagZ))) flags &= static_cast<uint8_t>(~(1 << kFlagZ));
  SetFlags(a, kMaskHSVNZC, flags);
  return res;
}

inline uint8_t Logic(AVR& a, uint8_t res) {
  SetFlags(a, kMaskSVNZ, NzsBits(res, false));
  return res;
}

// ASR, LSR, ROR: C from bit 0 of the operand, V = N xor C.
uint8_t ShiftRight(AVR& a, uint8_t d, uint8_t res) {
  bool c = d & 1;
  bool n = Bit(res, 7);
  bool v = n != c;
  SetFlags(a, kMaskSVNZC, static_cast<uint8_t>((n << kFlagN) | (v << kFlagV) | ((n != v) << kFlagS) | ((res == 0) << kFlagZ) | c));
  return res;
}

// r1:r0 = product (shifted left for the fractional forms), C from bit 15 before the shift.
void Multiply(AVR& a, int32_t product, bool fractional) {
  uint16_t p = static_cast<uint16_t>(product);
  bool c = Bit(p, 15);
  if (fractional) p = static_cast<uint16_t>(p << 1);
  a.r[0] = static_cast<uint8_t>(p);
  a.r[1] = static_cast<uint8_t>(p >> 8);
  SetFlags(a, kMaskZC, static_cast<uint8_t>(((p == 0) << kFlagZ) | c));
}

inline uint16_t Pair(const AVR& a, int low) { return static_cast<uint16_t>(a.r[low] | (a.r[low + 1] << 8)); }
inline void SetPair(AVR& a, int low, uint16_t value) {
  a.r[low] = static_cast<uint8_t>(value);
  a.r[low + 1] = static_cast<uint8_t>(value >> 8);
}

// Return addresses bypass the hooks; each byte: store at SP, then SP - 1.
inline void PushByte(AVR& a, uint8_t value) {
  uint16_t sp = a.GetSP();
  if (sp < a.PeripheralSpaceEnd()) a.NoteChange();
  a.data[sp] = value;
  a.SetSP(static_cast<uint16_t>(sp - 1));
}
inline uint8_t PopByte(AVR& a) {
  uint16_t sp = static_cast<uint16_t>(a.GetSP() + 1);
  a.SetSP(sp);
  return a.data[sp];
}

// Pushes a return address (low byte first); the extra clock of a 3-byte address, or 0.
int PushReturn(AVR& a, uint32_t address) {
  PushByte(a, static_cast<uint8_t>(address));
  PushByte(a, static_cast<uint8_t>(address >> 8));
  if (!a.ReturnAddressHas3Bytes()) return 0;
  PushByte(a, static_cast<uint8_t>(address >> 16));
  return 1;
}

int PopReturn(AVR& a) {
  uint32_t address = 0;
  int extra = 0;
  if (a.ReturnAddressHas3Bytes()) {
    address = static_cast<uint32_t>(PopByte(a)) << 16;
    extra = 1;
  }
  address |= static_cast<uint32_t>(PopByte(a)) << 8;
  address |= PopByte(a);
  a.pc = address & kPcMask;
  return extra;
}

// A jump of `jumpClocks` clocks, or a call: one clock more and the pushed return address.
inline void JumpOrCall(AVR& a, uint32_t target, bool call, int jumpClocks) {
  a.clocksLeft = jumpClocks - 1 + (call ? 1 + PushReturn(a, a.pc) : 0);
  a.pc = target & kPcMask;
}

inline bool IsTwoWord(uint16_t op) { return (op & 0xFE0C) == 0x940C || (op & 0xFC0F) == 0x9000; }

// A skip whose condition held: past the next instruction, 2 or 3 clocks in all.
inline void Skip(AVR& a) {
  bool twoWords = IsTwoWord(a.flash[a.pc]);
  a.pc = (a.pc + (twoWords ? 2 : 1)) & kPcMask;
  a.clocksLeft = twoWords ? 2 : 1;
}

inline uint8_t ProgramByte(const AVR& a, uint32_t byteAddress) {
  uint16_t word = a.flash[(byteAddress >> 1) & kPcMask];
  return static_cast<uint8_t>((byteAddress & 1) ? word >> 8 : word);
}

inline uint16_t FetchWord(AVR& a) {
  uint16_t word = a.flash[a.pc];
  a.pc = (a.pc + 1) & kPcMask;
  return word;
}

// Loads and stores through a pointer register: mode 0 plain, 1 post-increment, 2 pre-decrement.
void LoadIndirect(AVR& a, int d, int pointer, int mode) {
  uint16_t address = Pair(a, pointer);
  if (mode == 2) address = static_cast<uint16_t>(address - 1);
  uint8_t value = a.ReadData(address);
  if (mode == 1) SetPair(a, pointer, static_cast<uint16_t>(address + 1));
  if (mode == 2) SetPair(a, pointer, address);
  a.r[d] = value;
  a.clocksLeft = 1;
}

void StoreIndirect(AVR& a, int rr, int pointer, int mode) {
  uint16_t address = Pair(a, pointer);
  uint8_t value = a.r[rr];
  if (mode == 2) address = static_cast<uint16_t>(address - 1);
  a.WriteData(address, value);
  if (mode == 1) SetPair(a, pointer, static_cast<uint16_t>(address + 1));
  if (mode == 2) SetPair(a, pointer, address);
  a.clocksLeft = 1;
}

constexpr int kX = 26, kY = 28, kZ = 30;

// The pointer forms of the load and store pages by the low nibble of the word: the pointer's
// low register (0: not a pointer form) and the mode of LoadIndirect / StoreIndirect.
struct PointerForm {
  int8_t pointer, mode;
};
constexpr PointerForm kPointerForms[16] = {{0, 0},  {kZ, 1}, {kZ, 2}, {0, 0}, {0, 0},  {0, 0},  {0, 0},  {0, 0},
                                           {0, 0},  {kY, 1}, {kY, 2}, {0, 0}, {kX, 0}, {kX, 1}, {kX, 2}, {0, 0}};

// 1001 000d dddd xxxx: loads, LPM/ELPM with Z, POP.
void ExecuteLoadPage(AVR& a, uint16_t op) {
  int d = (op >> 4) & 0x1F;
  switch (op & 0xF) {
    case 0x0: {
      uint16_t address = FetchWord(a);
      a.r[d] = a.ReadData(address);
      a.clocksLeft = 1;
      return;
    }
    case 0x4:
    case 0x5: {
      uint16_t z = Pair(a, kZ);
      a.r[d] = ProgramByte(a, z);
      if (op & 1) SetPair(a, kZ, static_cast<uint16_t>(z + 1));
      a.clocksLeft = 2;
      return;
    }
    case 0x6:
    case 0x7: {
      uint32_t address = ((static_cast<uint32_t>(a.data[kAddressRampz]) << 16) | Pair(a, kZ)) & kElpmMask;
      a.r[d] = ProgramByte(a, address);
      if (op & 1) {
        address = (address + 1) & 0xFFFFFF;
        SetPair(a, kZ, static_cast<uint16_t>(address));
        a.data[kAddressRampz] = static_cast<uint8_t>(address >> 16);
      }
      a.clocksLeft = 2;
      return;
    }
    case 0xF: {
      uint16_t sp = static_cast<uint16_t>(a.GetSP() + 1);
      a.SetSP(sp);
      a.r[d] = a.ReadData(sp);
      a.clocksLeft = 1;
      return;
    }
    default: {
      const PointerForm& form = kPointerForms[op & 0xF];
      if (form.pointer) LoadIndirect(a, d, form.pointer, form.mode);
      return;  // otherwise undecoded: one clock, nothing but pc
    }
  }
}

// 1001 001r rrrr xxxx: stores, PUSH.
void ExecuteStorePage(AVR& a, uint16_t op) {
  int rr = (op >> 4) & 0x1F;
  switch (op & 0xF) {
    case 0x0: {
      uint16_t address = FetchWord(a);
      a.WriteData(address, a.r[rr]);
      a.clocksLeft = 1;
      return;
    }
    case 0xF: {
      uint16_t sp = a.GetSP();
      a.WriteData(sp, a.r[rr]);
      a.SetSP(static_cast<uint16_t>(sp - 1));
      a.clocksLeft = 1;
      return;
    }
    default: {
      const PointerForm& form = kPointerForms[op & 0xF];
      if (form.pointer) StoreIndirect(a, rr, form.pointer, form.mode);
      return;  // XCH, LAS, LAC, LAT and reserved words are not executed
    }
  }
}

uint32_t IndirectTarget(const AVR& a, bool extended) {
  uint32_t z = Pair(a, kZ);
  if (extended) z |= static_cast<uint32_t>(a.data[kAddressEind]) << 16;
  return z & kPcMask;
}

// The exact words 1001 010x xxxx 1000 / 1001: flag instructions, returns, indirect jumps and calls.
void ExecuteControl(AVR& a, uint16_t op) {
  switch (op) {
    case 0x9409: a.pc = IndirectTarget(a, false); a.clocksLeft = 1; return;  // IJMP
    case 0x9419: a.pc = IndirectTarget(a, true); a.clocksLeft = 1; return;   // EIJMP
    case 0x9509:                                                              // ICALL
    case 0x9519: {                                                            // EICALL
      uint32_t target = IndirectTarget(a, op == 0x9519);
      a.clocksLeft = 3 + PushReturn(a, a.pc);
      a.pc = target;
      return;
    }
    case 0x9508: a.clocksLeft = 3 + PopReturn(a); return;  // RET
    case 0x9518:                                           // RETI
      a.clocksLeft = 3 + PopReturn(a);
      Sreg(a) |= 1 << kFlagI;
      return;
    case 0x9588: return;                                         // SLEEP
    case 0x9598: a.clocksLeft = limits::kHaltClocks; return;     // BREAK
    case 0x95A8: a.watchdogCounter = 0; return;                  // WDR
    case 0x95C8: a.r[0] = ProgramByte(a, Pair(a, kZ)); a.clocksLeft = 2; return;  // LPM
    case 0x95D8: {                                                                 // ELPM
      uint32_t address = (static_cast<uint32_t>(a.data[kAddressRampz]) << 16) | Pair(a, kZ);
      a.r[0] = ProgramByte(a, address & kElpmMask);
      a.clocksLeft = 2;
      return;
    }
    case 0x95E8: return;  // SPM
    default:
      if ((op & 0xFF0F) == 0x9408) {  // BSET / BCLR
        int s = (op >> 4) & 7;
        if (op & 0x80)
          Sreg(a) &= static_cast<uint8_t>(~(1 << s));
        else
          Sreg(a) |= static_cast<uint8_t>(1 << s);
      }
      return;
  }
}

// 1001 010d dddd xxxx: one-operand instructions, JMP, CALL and the control words.
void ExecuteOneOperand(AVR& a, uint16_t op) {
  int d = (op >> 4) & 0x1F;
  uint8_t v = a.r[d];
  switch (op & 0xF) {
    case 0x0:
      a.r[d] = Logic(a, static_cast<uint8_t>(~v));
      Sreg(a) |= 1 << kFlagC;
      return;
    case 0x1: a.r[d] = Sub(a, 0, v, false, false); return;
    case 0x2: a.r[d] = static_cast<uint8_t>((v << 4) | (v >> 4)); return;
    case 0x3: {
      uint8_t res = static_cast<uint8_t>(v + 1);
      SetFlags(a, kMaskSVNZ, NzsBits(res, res == 0x80));
      a.r[d] = res;
      return;
    }
    case 0x5: a.r[d] = ShiftRight(a, v, static_cast<uint8_t>((v >> 1) | (v & 0x80))); return;
    case 0x6: a.r[d] = ShiftRight(a, v, static_cast<uint8_t>(v >> 1)); return;
    case 0x7: a.r[d] = ShiftRight(a, v, static_cast<uint8_t>((v >> 1) | ((Sreg(a) & 1) << 7))); return;
    case 0x8:
    case 0x9: return ExecuteControl(a, op);
    case 0xA: {
      uint8_t res = static_cast<uint8_t>(v - 1);
      SetFlags(a, kMaskSVNZ, NzsBits(res, res == 0x7F));
      a.r[d] = res;
      return;
    }
    case 0xC:
    case 0xD:
    case 0xE:
    case 0xF: {
      uint32_t target = ((static_cast<uint32_t>((op >> 3) & 0x3E) | (op & 1)) << 16) | FetchWord(a);
      return JumpOrCall(a, target, op & 2, 3);  // JMP 3 clocks, CALL 4
    }
    default: return;  // DES and reserved words
  }
}

// ADIW / SBIW on r25:r24, r27:r26, r29:r28, r31:r30.
void ExecuteWordImmediate(AVR& a, uint16_t op) {
  int low = 24 + ((op >> 3) & 0x6);
  uint16_t k = static_cast<uint16_t>(((op >> 2) & 0x30) | (op & 0xF));
  uint16_t old = Pair(a, low);
  bool subtract = op & 0x100;
  uint16_t res = static_cast<uint16_t>(subtract ? old - k : old + k);
  bool high7 = Bit(old, 15), res15 = Bit(res, 15);
  bool v = subtract ? (high7 && !res15) : (!high7 && res15);
  bool c = subtract ? (res15 && !high7) : (!res15 && high7);
  SetFlags(a, kMaskSVNZC, static_cast<uint8_t>((res15 << kFlagN) | (v << kFlagV) | ((res15 != v) << kFlagS) | ((res == 0) << kFlagZ) | c));
  SetPair(a, low, res);
  a.clocksLeft = 1;
}

// The byte SBI and CBI change one bit of before writing it back. Where the part writes the
// addressed bit alone, the register's other interrupt flags go out as 0 and so stay as they are.
inline uint8_t BitWriteBase(AVR& a, uint16_t address) {
  uint8_t value = a.ReadData(address);
  if (a.flagBitAccess == FlagBitAccess::kSingleBit) value = static_cast<uint8_t>(value & ~a.clearOnOneBits[address]);
  return value;
}

void ExecuteIoBit(AVR& a, uint16_t op) {
  uint16_t address = static_cast<uint16_t>(kIoBase + ((op >> 3) & 0x1F));
  uint8_t mask = static_cast<uint8_t>(1 << (op & 7));
  switch ((op >> 8) & 3) {
    case 0: a.WriteData(address, static_cast<uint8_t>(BitWriteBase(a, address) & ~mask)); a.clocksLeft = 1; return;  // CBI
    case 1: if (!(a.ReadData(address) & mask)) Skip(a); return;                                                     // SBIC
    case 2: a.WriteData(address, static_cast<uint8_t>(BitWriteBase(a, address) | mask)); a.clocksLeft = 1; return;   // SBI
    default: if (a.ReadData(address) & mask) Skip(a); return;                                                       // SBIS
  }
}

void ExecuteGroup9(AVR& a, uint16_t op) {
  switch ((op >> 9) & 7) {
    case 0: return ExecuteLoadPage(a, op);
    case 1: return ExecuteStorePage(a, op);
    case 2: return ExecuteOneOperand(a, op);
    case 3: return ExecuteWordImmediate(a, op);
    case 4:
    case 5: return ExecuteIoBit(a, op);
    default: {  // MUL
      int d = (op >> 4) & 0x1F, rr = ((op >> 5) & 0x10) | (op & 0xF);
      Multiply(a, a.r[d] * a.r[rr], false);
      a.clocksLeft = 1;
      return;
    }
  }
}

// 0000 00xx: NOP, MOVW and the signed and fractional multiplies.
void ExecuteGroup0Low(AVR& a, uint16_t op) {
  switch ((op >> 8) & 3) {
    case 0: return;  // NOP (and the reserved 0x00xx words)
    case 1: {
      int d = ((op >> 4) & 0xF) * 2, rr = (op & 0xF) * 2;
      a.r[d] = a.r[rr];
      a.r[d + 1] = a.r[rr + 1];
      return;
    }
    case 2: {
      int d = 16 + ((op >> 4) & 0xF), rr = 16 + (op & 0xF);
      Multiply(a, static_cast<int8_t>(a.r[d]) * static_cast<int8_t>(a.r[rr]), false);
      a.clocksLeft = 1;
      return;
    }
    default: {
      int d = 16 + ((op >> 4) & 7), rr = 16 + (op & 7);
      int32_t sd = static_cast<int8_t>(a.r[d]), sr = static_cast<int8_t>(a.r[rr]);
      int32_t ud = a.r[d], ur = a.r[rr];
      switch (op & 0x88) {
        case 0x00: Multiply(a, sd * ur, false); break;  // MULSU
        case 0x08: Multiply(a, ud * ur, true); break;   // FMUL
        case 0x80: Multiply(a, sd * sr, true); break;   // FMULS
        default: Multiply(a, sd * ur, true); break;     // FMULSU
      }
      a.clocksLeft = 1;
      return;
    }
  }
}

inline int RegD(uint16_t op) { return (op >> 4) & 0x1F; }
inline int RegR(uint16_t op) { return ((op >> 5) & 0x10) | (op & 0xF); }
inline int RegHigh(uint16_t op) { return 16 + ((op >> 4) & 0xF); }
inline uint8_t Immediate(uint16_t op) { return static_cast<uint8_t>(((op >> 4) & 0xF0) | (op & 0xF)); }

void ExecuteInstruction(AVR& a, uint16_t op) {
  switch (op >> 12) {
    case 0x0: {
      int d = RegD(op);
      uint8_t rr = a.r[RegR(op)];
      switch ((op >> 10) & 3) {
        case 0: return ExecuteGroup0Low(a, op);
        case 1: Sub(a, a.r[d], rr, Sreg(a) & 1, true); return;             // CPC
        case 2: a.r[d] = Sub(a, a.r[d], rr, Sreg(a) & 1, true); return;    // SBC
        default: a.r[d] = Add(a, a.r[d], rr, false); return;               // ADD
      }
    }
    case 0x1: {
      int d = RegD(op);
      uint8_t rr = a.r[RegR(op)];
      switch ((op >> 10) & 3) {
        case 0: if (a.r[d] == rr) Skip(a); return;                          // CPSE
        case 1: Sub(a, a.r[d], rr, false, false); return;                   // CP
        case 2: a.r[d] = Sub(a, a.r[d], rr, false, false); return;          // SUB
        default: a.r[d] = Add(a, a.r[d], rr, Sreg(a) & 1); return;          // ADC
      }
    }
    case 0x2: {
      int d = RegD(op);
      uint8_t rr = a.r[RegR(op)];
      switch ((op >> 10) & 3) {
        case 0: a.r[d] = Logic(a, a.r[d] & rr); return;   // AND
        case 1: a.r[d] = Logic(a, a.r[d] ^ rr); return;   // EOR
        case 2: a.r[d] = Logic(a, a.r[d] | rr); return;   // OR
        default: a.r[d] = rr; return;                      // MOV
      }
    }
    case 0x3: Sub(a, a.r[RegHigh(op)], Immediate(op), false, false); return;                           // CPI
    case 0x4: a.r[RegHigh(op)] = Sub(a, a.r[RegHigh(op)], Immediate(op), Sreg(a) & 1, true); return;  // SBCI
    case 0x5: a.r[RegHigh(op)] = Sub(a, a.r[RegHigh(op)], Immediate(op), false, false); return;       // SUBI
    case 0x6: a.r[RegHigh(op)] = Logic(a, a.r[RegHigh(op)] | Immediate(op)); return;                   // ORI
    case 0x7: a.r[RegHigh(op)] = Logic(a, a.r[RegHigh(op)] & Immediate(op)); return;                   // ANDI
    case 0x8:
    case 0xA: {  // LDD / STD
      int q = ((op >> 8) & 0x20) | ((op >> 7) & 0x18) | (op & 7);
      uint16_t address = static_cast<uint16_t>(Pair(a, (op & 8) ? kY : kZ) + q);
      if (op & 0x200)
        a.WriteData(address, a.r[RegD(op)]);
      else
        a.r[RegD(op)] = a.ReadData(address);
      a.clocksLeft = 1;
      return;
    }
    case 0x9: return ExecuteGroup9(a, op);
    case 0xB: {
      uint16_t address = static_cast<uint16_t>(kIoBase + (((op >> 5) & 0x30) | (op & 0xF)));
      if (op & 0x800)
        a.WriteData(address, a.r[RegD(op)]);  // OUT
      else
        a.r[RegD(op)] = a.ReadData(address);  // IN
      return;
    }
    case 0xC:
    case 0xD: {
      int32_t k = op & 0xFFF;
      if (k & 0x800) k -= 0x1000;
      return JumpOrCall(a, a.pc + static_cast<uint32_t>(k), op & 0x1000, 2);  // RJMP 2 clocks, RCALL 3
    }
    case 0xE: a.r[RegHigh(op)] = Immediate(op); return;  // LDI
    default: {
      if (!(op & 0x800)) {  // BRBS / BRBC
        bool set = (Sreg(a) >> (op & 7)) & 1;
        if (set == !(op & 0x400)) {
          int32_t k = (op >> 3) & 0x7F;
          if (k & 0x40) k -= 0x80;
          a.pc = (a.pc + static_cast<uint32_t>(k)) & kPcMask;
          a.clocksLeft = 1;
        }
        return;
      }
      if (op & 8) return;  // reserved
      int d = RegD(op), b = op & 7;
      switch ((op >> 9) & 3) {
        case 0:  // BLD
          a.r[d] = static_cast<uint8_t>((a.r[d] & ~(1 << b)) | (((Sreg(a) >> kFlagT) & 1) << b));
          return;
        case 1:  // BST
          Sreg(a) = static_cast<uint8_t>((Sreg(a) & ~(1 << kFlagT)) | (((a.r[d] >> b) & 1) << kFlagT));
          return;
        case 2: if (!((a.r[d] >> b) & 1)) Skip(a); return;  // SBRC
        default: if ((a.r[d] >> b) & 1) Skip(a); return;    // SBRS
      }
    }
  }
}

}  // namespace

void ExecuteClock(AVR& avr) {
  if (avr.clocksLeft > 0) {
    --avr.clocksLeft;
    return;
  }
  ExecuteInstruction(avr, FetchWord(avr));
}

// Here rather than beside the other AVR operations so that the core's clock inlines into it.
void AVR::RunClock() {
  if (clocksLeft > 0)
    --clocksLeft;
  else
    ExecuteInstruction(*this, FetchWord(*this));
  if (allModulesQuiet && changeEpoch == allQuietEpoch) return;
  for (IO_Module* module = modules; module; module = module->next)
    if (!(module->quiet && module->quietEpoch == changeEpoch)) module->Tick();
  // Quiet at the epoch the last tick left: nothing changed after any module's decision.
  bool all = true;
  for (IO_Module* module = modules; module && all; module = module->next) all = module->quiet && module->quietEpoch == changeEpoch;
  allModulesQuiet = all;
  allQuietEpoch = changeEpoch;
}

void AVR::RunClocks(uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) RunClock();
}

void EnterInterrupt(AVR& avr, uint16_t vectorAddress) {
  avr.clocksLeft = 4;
  Sreg(avr) &= static_cast<uint8_t>(~(1 << kFlagI));
  avr.clocksLeft += PushReturn(avr, avr.pc);
  avr.pc = vectorAddress & kPcMask;
}

}  // namespace avr
