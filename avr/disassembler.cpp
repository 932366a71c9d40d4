// The AVR disassembler: decodes exactly the words the core executes (core.cpp).
#include "avr/disassembler.h"

#include <string>

#include "avr/avr.h"
#include "model/format.h"

namespace avr {
namespace {

// Wraps a word address into the program memory, which works as a modulo only while kFlashWords is
// a power of two.
constexpr uint32_t kPcMask = limits::kFlashWords - 1;

// An operand's text and whether a map-file name appears in it.
struct Operand {
  std::string text;
  bool named = false;
};

Operand Register(const AVR& a, int reg) {
  const char* name = a.symbols.FindRegisterName(reg);
  if (name) return {FormatString("%s (r%d)", name, reg), true};
  return {FormatString("r%d", reg), false};
}

// Only the low register's name is looked up, and it stands for the whole pair. The high register
// is written first: low 24 without a name gives "r25:r24".
Operand RegisterPair(const AVR& a, int low) {
  const char* name = a.symbols.FindRegisterName(low);
  if (name) return {FormatString("%s (r%d:r%d)", name, low + 1, low), true};
  return {FormatString("r%d:r%d", low + 1, low), false};
}

Operand Plain(const std::string& text) { return {text, false}; }

// Takes a word address. A label replaces the number entirely, unlike register and data names,
// which keep their number in parentheses.
Operand CodeAddress(const AVR& a, uint32_t target) {
  const char* name = a.symbols.FindCodeLabel(static_cast<int32_t>(target));
  if (name) return {name, true};
  return {FormatString("0x%04X", target), false};
}

// A data address's name: the map file's (or a stored register name), else the part's register name.
const char* DataName(const AVR& a, int32_t address) {
  const char* name = a.symbols.FindSymbol(kSymbolData, address);
  return name ? name : a.ioNames.FindSymbol(kSymbolData, address);
}

// `io` counts from the start of the I/O space, so kIoBase is added for the name lookup, while the
// unnamed text shows the bare I/O number. A name stands alone here; IoRegister adds the number to
// it.
Operand IoBitRegister(const AVR& a, int io) {
  const char* name = DataName(a, io + kIoBase);
  if (name) return {name, true};
  return {FormatString("0x%02X", io), false};
}

Operand IoRegister(const AVR& a, int io) {
  const char* name = DataName(a, io + kIoBase);
  if (name) return {FormatString("%s (0x%02X)", name, io), true};
  return {FormatString("0x%02X", io), false};
}

Operand DataAddress(const AVR& a, uint16_t address) {
  const char* name = DataName(a, address);
  if (name) return {FormatString("%s (0x%04X)", name, address), true};
  return {FormatString("0x%04X", address), false};
}

// The mnemonic is padded to 8 columns, so operands start at the same column in each line built
// here.
std::string Line(const char* mnemonic, const Operand& a) { return FormatString("%-8s%s", mnemonic, a.text.c_str()); }
// Two operands with a plain comma, or with a comma and a blank when `blankWhenNamed` and one is named.
std::string Line(const char* mnemonic, const Operand& a, const Operand& b, bool blankWhenNamed = false) {
  const char* separator = blankWhenNamed && (a.named || b.named) ? ", " : ",";
  return FormatString("%-8s%s%s%s", mnemonic, a.text.c_str(), separator, b.text.c_str());
}

inline int RegD(uint16_t op) { return (op >> 4) & 0x1F; }
inline int RegR(uint16_t op) { return ((op >> 5) & 0x10) | (op & 0xF); }
inline int RegHigh(uint16_t op) { return 16 + ((op >> 4) & 0xF); }
inline int Immediate(uint16_t op) { return ((op >> 4) & 0xF0) | (op & 0xF); }
std::string Hex2(int value) { return FormatString("0x%02X", value); }
std::string Decimal(int value) { return FormatString("%d", value); }

// Indexed by the low nibble of a load or store word; nullptr marks a nibble that is no pointer
// form. Plain Y and Z are absent because they are encoded as displacement loads and stores with q
// = 0, which Decode prints as "Y+0x0" or "Z+0x0".
const char* const kPointerForms[16] = {nullptr, "Z+", "-Z", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, "Y+", "-Y", nullptr, "X",     "X+",    "-X",    nullptr};

std::string LoadPage(const AVR& a, uint16_t op, uint16_t second) {
  int d = RegD(op);
  switch (op & 0xF) {
    case 0x0: return Line("lds", Register(a, d), DataAddress(a, second), true);
    case 0x4: return Line("lpm", Register(a, d), Plain("Z"));
    case 0x5: return Line("lpm", Register(a, d), Plain("Z+"));
    case 0x6: return Line("elpm", Register(a, d), Plain("Z"));
    case 0x7: return Line("elpm", Register(a, d), Plain("Z+"));
    case 0xF: return Line("pop", Register(a, d));
    default:
      if (!kPointerForms[op & 0xF]) return "";
      return Line("ld", Register(a, d), Plain(kPointerForms[op & 0xF]));
  }
}

std::string StorePage(const AVR& a, uint16_t op, uint16_t second) {
  int rr = RegD(op);
  switch (op & 0xF) {
    case 0x0: return Line("sts", DataAddress(a, second), Register(a, rr), true);
    case 0xF: return Line("push", Register(a, rr));
    // These nibbles have no entry in kPointerForms. They must return before the default case,
    // which builds a string from the entry without testing it for nullptr.
    case 0x3: case 0x4: case 0x5: case 0x6: case 0x7: case 0x8: case 0xB: return "";
    default: {
      // Only the X and -X forms put a blank before a named register.
      bool blank = (op & 0xF) == 0xC || (op & 0xF) == 0xE;
      return Line("st", Plain(kPointerForms[op & 0xF]), Register(a, rr), blank);
    }
  }
}

std::string Control(uint16_t op) {
  switch (op) {
    case 0x9409: return "ijmp";
    case 0x9419: return "eijmp";
    case 0x9509: return "icall";
    case 0x9519: return "eicall";
    case 0x9508: return "ret";
    case 0x9518: return "reti";
    case 0x9588: return "sleep";
    case 0x9598: return "break";
    case 0x95A8: return "wdr";
    case 0x95C8: return "lpm";
    case 0x95D8: return "elpm";
    case 0x95E8: return "spm";
    default:
      if ((op & 0xFF0F) == 0x9408) {
        // The letters stand in SREG bit order, bit 0 first, and bit 7 of the word chooses clear
        // over set. 0x94F8 has that bit set and flag index 7, giving "cli"; 0x9478 gives "sei".
        char mnemonic[4] = {(op & 0x80) ? 'c' : 's', (op & 0x80) ? 'l' : 'e', "cznvshti"[(op >> 4) & 7], 0};
        return mnemonic;
      }
      return "";
  }
}

std::string OneOperand(const AVR& a, uint16_t op, uint16_t second) {
  static const char* const kNames[16] = {"com", "neg", "swap", "inc", nullptr, "asr", "lsr", "ror",
                                         nullptr, nullptr, "dec", nullptr, nullptr, nullptr, nullptr, nullptr};
  switch (op & 0xF) {
    case 0x8:
    case 0x9: return Control(op);
    case 0xC: case 0xD: case 0xE: case 0xF: {
      // The first word holds the six high bits of the target: five from bits 8 to 4 and the lowest
      // from bit 0. With 0x940D and a second word of 0x0010 the target is 0x10010.
      uint32_t target = ((static_cast<uint32_t>((op >> 3) & 0x3E) | (op & 1)) << 16) | second;
      return Line((op & 2) ? "call" : "jmp", CodeAddress(a, target));
    }
    default:
      if (!kNames[op & 0xF]) return "";
      return Line(kNames[op & 0xF], Register(a, RegD(op)));
  }
}

std::string Group9(const AVR& a, uint16_t op, uint16_t second) {
  switch ((op >> 9) & 7) {
    case 0: return LoadPage(a, op, second);
    case 1: return StorePage(a, op, second);
    case 2: return OneOperand(a, op, second);
    case 3: {
      // The 6-bit constant (0 to 63) is split over bits 7-6 and 3-0, and bits 5-4 choose one of
      // the pairs starting at r24, r26, r28 and r30. 0x9611 gives "adiw    r27:r26,0x1" when the
      // pair has no name.
      int k = ((op >> 2) & 0x30) | (op & 0xF);
      return Line((op & 0x100) ? "sbiw" : "adiw", RegisterPair(a, 24 + ((op >> 3) & 0x6)), Plain(FormatString("0x%X", k)));
    }
    case 4:
    case 5: {
      static const char* const kNames[4] = {"cbi", "sbic", "sbi", "sbis"};
      return Line(kNames[(op >> 8) & 3], IoBitRegister(a, (op >> 3) & 0x1F), Plain(Decimal(op & 7)));
    }
    // Both 6 and 7 arrive here, because the lowest bit of this selector is the top bit of the
    // second register's number.
    default: return Line("mul", Register(a, RegD(op)), Register(a, RegR(op)));
  }
}

std::string Group0Low(const AVR& a, uint16_t op) {
  switch ((op >> 8) & 3) {
    // Only the all-zero word is a nop; the other 0x00xx words give an empty text, although the
    // core passes over them in the same way.
    case 0: return op == 0 ? "nop" : "";
    case 1: return Line("movw", RegisterPair(a, ((op >> 4) & 0xF) * 2), RegisterPair(a, (op & 0xF) * 2), true);
    case 2: return FormatString("muls    r%d,r%d", 16 + ((op >> 4) & 0xF), 16 + (op & 0xF));
    default: {
      static const char* const kNames[4] = {"mulsu", "fmul", "fmuls", "fmulsu"};
      // Bit 7 becomes bit 1 of the index and bit 3 becomes bit 0, so 0x0388 gives index 3,
      // "fmulsu".
      int form = ((op >> 6) & 2) | ((op >> 3) & 1);
      return Line(kNames[form], Register(a, 16 + ((op >> 4) & 7)), Register(a, 16 + (op & 7)), true);
    }
  }
}

// Chooses the form by the top four bits and returns an empty text for a word it does not decode.
// `address` matters only for relative targets, and `second` only for lds, sts, jmp and call.
std::string Decode(const AVR& a, uint32_t address, uint16_t op, uint16_t second) {
  static const char* const kRegisterPairs[4][4] = {{nullptr, "cpc", "sbc", "add"},
                                                   {"cpse", "cp", "sub", "adc"},
                                                   {"and", "eor", "or", "mov"}};
  static const char* const kImmediates[8] = {nullptr, nullptr, nullptr, "cpi", "sbci", "subi", "ori", "andi"};
  switch (op >> 12) {
    case 0x0:
    case 0x1:
    case 0x2: {
      const char* mnemonic = kRegisterPairs[op >> 12][(op >> 10) & 3];
      // The one empty entry in the three rows reached is row 0, column 0, where words starting
      // with 0000 00 need further decoding.
      if (!mnemonic) return Group0Low(a, op);
      return Line(mnemonic, Register(a, RegD(op)), Register(a, RegR(op)));
    }
    case 0x3: case 0x4: case 0x5: case 0x6: case 0x7:
      return Line(kImmediates[op >> 12], Register(a, RegHigh(op)), Plain(Hex2(Immediate(op))));
    case 0x8:
    case 0xA: {
      // The displacement is gathered from bit 13, bits 11-10 and bits 2-0. Bit 13 is also what
      // separates top nibble 0xA from 0x8, so both share this case. 0x8D8F gives q = 0x1F and "ld
      // r24,Y+0x1F" when r24 has no name.
      int q = ((op >> 8) & 0x20) | ((op >> 7) & 0x18) | (op & 7);
      Operand pointer = Plain(FormatString("%c+0x%X", (op & 8) ? 'Y' : 'Z', q));
      if (op & 0x200) return Line("st", pointer, Register(a, RegD(op)));
      return Line("ld", Register(a, RegD(op)), pointer);
    }
    case 0x9: return Group9(a, op, second);
    case 0xB: {
      int io = ((op >> 5) & 0x30) | (op & 0xF);
      Operand port = IoRegister(a, io);
      // A named I/O register keeps the register operand plain.
      Operand reg = port.named ? Plain(FormatString("r%d", RegD(op))) : Register(a, RegD(op));
      if (op & 0x800) return Line("out", port, reg);
      return Line("in", reg, port);
    }
    case 0xC:
    case 0xD: {
      int32_t k = op & 0xFFF;
      // Sign-extends the 12-bit offset, which counts from the word after the instruction, hence
      // the address + 1 below. 0xCFFF has k = -1 and so jumps to itself. The mask wraps targets
      // past either end of the memory.
      if (k & 0x800) k -= 0x1000;
      return Line((op & 0x1000) ? "rcall" : "rjmp", CodeAddress(a, (address + 1 + static_cast<uint32_t>(k)) & kPcMask));
    }
    case 0xE: return Line("ldi", Register(a, RegHigh(op)), Plain(Hex2(Immediate(op))));
    default: {
      if (!(op & 0x800)) {
        static const char* const kSet[8] = {"brcs", "breq", "brmi", "brvs", "brlt", "brhs", "brts", "brie"};
        static const char* const kClear[8] = {"brcc", "brne", "brpl", "brvc", "brge", "brhc", "brtc", "brid"};
        int32_t k = (op >> 3) & 0x7F;
        // Sign-extends the 7-bit offset to -64 to 63. 0xF7F1 at 0x0100 has k = -2, so its target
        // is 0x00FF and it reads "brne    0x00FF" if no label is there.
        if (k & 0x40) k -= 0x80;
        Operand target = CodeAddress(a, (address + 1 + static_cast<uint32_t>(k)) & kPcMask);
        // Each branch mnemonic has four letters, so four blanks reach the same operand column as
        // Line.
        return FormatString("%s    %s", ((op & 0x400) ? kClear : kSet)[op & 7], target.text.c_str());
      }
      if (op & 8) return "";
      static const char* const kNames[4] = {"bld", "bst", "sbrc", "sbrs"};
      return Line(kNames[(op >> 9) & 3], Register(a, RegD(op)), Plain(Decimal(op & 7)));
    }
  }
}

// The first test covers jmp and call, the second lds and sts. It has to agree with the core's test
// of the same name, or the listing would take an operand word for an instruction.
bool IsTwoWord(uint16_t op) { return (op & 0xFE0C) == 0x940C || (op & 0xFC0F) == 0x9000; }

}  // namespace

// Writes the text of the instruction at `address` and moves `address` to the next one. An
// undecoded word gives an empty text but still advances by one; a missing buffer or an address
// outside the memory leaves `address` unchanged.
void Disassemble(const AVR& avr, uint32_t& address, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (address >= limits::kFlashWords) return;
  uint16_t op = avr.flash[address];
  // Read before it is known to be needed; the mask makes the last word's successor word 0 instead
  // of reading past the array.
  uint16_t second = avr.flash[(address + 1) & kPcMask];
  std::string text = Decode(avr, address, op, second);
  // Longer text is cut to leave room for the terminating zero.
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  // After the last word this wraps to 0, so a caller walking the memory cannot wait for `address`
  // to reach kFlashWords.
  address = (address + (IsTwoWord(op) ? 2 : 1)) & kPcMask;
}

}  // namespace avr
