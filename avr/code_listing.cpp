// The code view's marking of instruction starts, its scroll clamp, hit test and hover hints.
#include "avr/code_listing.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "avr/avr.h"
#include "avr/disassembler.h"
#include "model/format.h"
#include "model/text.h"

namespace avr {

// Flips the given bits by XOR and leaves the word's others alone, so a second call with the same
// bit undoes the first. A word past the table is refused with false.
bool LineFlags::Toggle(uint32_t word, uint8_t bit) {
  if (word >= count_) return false;
  flags_[word] ^= bit;
  return true;
}

// The first word of JMP, CALL, LDS and STS; the instruction's second word is an address.
static bool IsTwoWordStart(uint16_t word) {
  // The masks drop the register and high address bits. CALL 0x940E & 0xFE0C gives 0x940C, the same
  // as JMP, and LDS r24, 0x9180 & 0xFC0F, gives 0x9000.
  return (word & 0xFE0C) == 0x940C || (word & 0xFC0F) == 0x9000 || (word & 0xFE0F) == 0x9200;
}

// Works in two passes whose order matters: labels are marked first, because the sweep over the
// words reads the next word's flags to decide whether it may be swallowed as an address.
LineFlags MarkInstructions(const uint16_t* flash, uint32_t flashWords, const MapSymbolTable& symbols) {
  LineFlags result;
  // At least one byte is allocated, so an empty program still gets a table; the trailing
  // parentheses zero it. If the allocation fails, the result goes back without a table, which
  // HitTestListing checks through Exist.
  result.flags_.reset(new (std::nothrow) uint8_t[flashWords == 0 ? 1 : flashWords]());
  if (!result.flags_) return result;
  result.count_ = flashWords;
  uint8_t* flags = result.flags_.get();
  for (int32_t i = 0; i < symbols.count; ++i) {
    const MapSymbol& s = symbols.entries[i];
    // The value becomes an index into the table, so a symbol that is negative or beyond the flash
    // must be dropped here.
    if (s.kind == kSymbolCode && s.value >= 0 && static_cast<uint32_t>(s.value) < flashWords)
      flags[s.value] = kLineInstruction | kLineLabel;
  }
  for (uint32_t w = 0; w < flashWords; ++w) {
    if (!IsTwoWordStart(flash[w])) {
      // OR rather than assignment, so that a label bit from the first pass survives.
      flags[w] |= kLineInstruction;
    } else if (w + 1 < flashWords && flags[w + 1] == 0) {
      flags[w] |= kLineInstruction;
      ++w;  // the address word stays unmarked
    } else {
      // Cut off by the end of the program memory, or a label says the next word starts code.
      flags[w] = 0;
    }
  }
  return result;
}

// Keeps the last page full: with 100 words, 30 visible lines and a top line of 80, the result is
// 70. A view taller than the program starts at 0.
uint32_t ClampTopLine(uint32_t topLine, uint32_t flashWords, uint32_t visibleLines) {
  if (flashWords < visibleLines) return 0;
  // Summed in 64 bits, since a large top line would wrap in 32 bits and pass the test.
  if (static_cast<uint64_t>(topLine) + visibleLines > flashWords) return flashWords - visibleLines;
  return topLine;
}

// The result is signed and 64 bits wide, so a y far above the view gives a negative line that
// callers can reject instead of a wrapped one.
int64_t LineAtY(int y, uint32_t topLine) { return static_cast<int64_t>(y / listing::kLineHeight) + topLine; }

DisasmHit HitTestListing(const AVR& core, const LineFlags& flags, uint32_t topLine, int x, int y,
                         const CodeTextWidth& width) {
  const int64_t line = LineAtY(y, topLine);
  // The line is checked against both the flash and the table before it is narrowed to 32 bits and
  // used as an index.
  if (!flags.Exist() || line < 0 || line >= core.flashWords || line >= flags.Count()) return {};
  const uint32_t word = static_cast<uint32_t>(line);
  // Address words and cut-off instructions carry no instruction mark, so they take neither a
  // breakpoint nor an operand hit.
  if (!flags.Has(word, kLineInstruction)) return {};
  if (x < listing::kMarginWidth) {
    // On the row of the program counter only the part of the margin from kPcBreakpointWidth on
    // grabs the PC; the strip left of it still hits the breakpoint.
    if (word == core.pc && x >= listing::kPcBreakpointWidth) return {HitProgramCounter, static_cast<int32_t>(word)};
    return {HitBreakpoint, static_cast<int32_t>(word)};
  }
  if (x < listing::kOperandsX) return {};
  char text[listing::kInstructionText];
  uint32_t address = word;
  Disassemble(core, address, text, sizeof text);
  return HitTestOperands(text, core.symbols, x, width);
}

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

bool IsOneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

bool IsJump(const std::string& mnemonic) {
  return IsOneOf(mnemonic, {"jmp", "rjmp", "call", "rcall"}) || StartsWith(mnemonic, "br");
}

// A register number n named in the operand as "r<n>" at its start or after a blank or "(", and
// ended by the operand's end or ")": register pairs ("r25:r24") name none.
bool NamesRegister(const std::string& operand, int n) {
  const std::string name = "r" + std::to_string(n);
  // A failed match moves on to the next occurrence: "r1" is found inside "r16", but the "6" after
  // it rejects it.
  for (size_t p = operand.find(name); p != std::string::npos; p = operand.find(name, p + 1)) {
    const bool startOk = p == 0 || operand[p - 1] == ' ' || operand[p - 1] == '(';
    const size_t end = p + name.size();
    const bool endOk = end == operand.size() || operand[end] == ')';
    if (startOk && endOk) return true;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hexadecimal number after the first "0x" (saturating: the disassembler writes at most six digits).
int32_t HexAfterPrefix(const std::string& operand, size_t prefix) {
  int64_t value = 0;
  for (size_t i = prefix + 2; i < operand.size() && HexDigit(operand[i]) >= 0; ++i) {
    value = value * 16 + HexDigit(operand[i]);
    // Checked after every digit, so the 64-bit value cannot overflow however long the digit string
    // is.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// Registers are tried first, then a label name as a jump's target, then a hexadecimal data
// address. An operand that fits none gives an empty hit.
DisasmHit OperandMeaning(const std::string& mnemonic, const std::string& operand, const MapSymbolTable& symbols) {
  for (int n = 0; n < 32; ++n)
    if (NamesRegister(operand, n)) return {HitRegister, n};
  const size_t prefix = operand.find("0x");
  if (prefix == std::string::npos) {
    if (!IsJump(mnemonic)) return {};
    for (int32_t i = 0; i < symbols.count; ++i) {
      const MapSymbol& s = symbols.entries[i];
      if (s.kind == kSymbolCode && s.name && operand == s.name) return {HitCodeAddress, s.value};
    }
    return {};
  }
  // Immediates and jump targets name no data.
  if (IsJump(mnemonic) || IsOneOf(mnemonic, {"ori", "subi", "sbci", "cpi", "ldi", "andi", "adiw", "sbiw"})) return {};
  const int32_t value = HexAfterPrefix(operand, prefix);
  // These instructions number the I/O registers from zero, so kIoBase is added to get the data
  // address. The limit is tested before adding, as the signed sum could overflow.
  if (IsOneOf(mnemonic, {"in", "out", "sbi", "cbi", "sbic", "sbis"}))
    return {HitDataAddress, value > INT32_MAX - kIoBase ? INT32_MAX : value + kIoBase};
  return {HitDataAddress, value};
}

}  // namespace

// Finds the operand under x by adding up text widths from kOperandsX, so `width` must measure with
// the font the listing is drawn in. With 8-pixel characters, "r24" covers the first 24 pixels, the
// comma the next 8, and the second operand starts at 32. A comma belongs to no operand.
DisasmHit HitTestOperands(const char* instruction, const MapSymbolTable& symbols, int x, const CodeTextWidth& width) {
  const std::string text = instruction ? instruction : "";
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return {};
  const std::string mnemonic = text.substr(0, blank);
  const size_t first = text.find_first_not_of(' ', blank);
  if (first == std::string::npos) return {};
  const std::string operands = text.substr(first);
  const int comma = width(",");
  int64_t left = listing::kOperandsX;
  size_t start = 0;
  while (true) {
    const size_t end = operands.find(',', start);
    const std::string operand = operands.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const int w = width(operand.c_str());
    if (x >= left && x < left + w) return OperandMeaning(mnemonic, operand, symbols);
    if (end == std::string::npos) return {};
    left += static_cast<int64_t>(w) + comma;
    start = end + 1;
  }
}

// A label that is too wide loses its colon and then one character at a time until it fits with
// "..." appended; at worst only the dots remain.
std::string ShownLabel(const char* name, const CodeTextWidth& width) {
  constexpr int kRoom = listing::kMnemonicX - listing::kLabelGap - listing::kLabelX;
  const std::string whole = std::string(name ? name : "") + ":";
  if (width(whole.c_str()) <= kRoom) return whole;
  std::string cut = whole.substr(0, whole.size() - 1);
  while (!cut.empty() && width((cut + "...").c_str()) > kRoom) cut.pop_back();
  return cut + "...";
}

std::u16string CutLabelAt(const AVR& core, const LineFlags& flags, uint32_t topLine, int x, int y,
                          const CodeTextWidth& width) {
  const int64_t line = LineAtY(y, topLine);
  if (x < listing::kLabelX || x >= listing::kMnemonicX || line < 0 || line >= core.flashWords ||
      !flags.Has(static_cast<uint32_t>(line), kLineLabel))
    return {};
  const char* name = core.symbols.FindCodeLabel(static_cast<int32_t>(line));
  if (!name) return {};
  const std::string whole = std::string(name) + ":";
  // A label shown whole needs no hint, so only a shortened one gets past this point.
  if (ShownLabel(name, width) == whole) return {};
  // The converted text is a heap buffer owned here: it is copied into the string before being
  // freed, and a null result gives an empty hint.
  char16_t* wide = Cp1251ToWide(whole.c_str());
  const std::u16string text = wide ? wide : u"";
  std::free(wide);
  return text;
}

HoverHint HintFor(const DisasmHit& hit, const AVR& core, const LineFlags& flags) {
  using namespace listing;
  switch (hit.kind) {
    case HitBreakpoint:
      return {kHandCursor, flags.Has(static_cast<uint32_t>(hit.value), kLineBreakpoint) ? u"Удалить точку останова"
                                                                                        : u"Установить точку останова"};
    case HitProgramCounter:
      return {kMoveCursor, u"Перетащить PC"};
    case HitRegister: {
      // The mask keeps the index within the 32 registers. The byte is shown in hexadecimal and as
      // a signed number, so 0xFF reads as -1.
      const uint8_t byte = core.r[hit.value & 31];
      return {kHandCursor, FormatString(u"r%d=0x%02X (%d)", hit.value, byte, static_cast<int8_t>(byte))};
    }
    case HitDataAddress: {
      // The data byte itself, never through the read hooks: reading UDR or a timer's low byte
      // there would change the simulated device.
      const bool known = hit.value >= 0 && static_cast<uint32_t>(hit.value) < core.sramSize &&
                         static_cast<uint32_t>(hit.value) < limits::kDataSize;
      if (!known) return {kHandCursor, FormatString(u"RAM[0x%04X]=???", hit.value)};
      const uint8_t byte = core.data[hit.value];
      return {kHandCursor, FormatString(u"RAM[0x%04X]=0x%02X (%d)", hit.value, byte, static_cast<int8_t>(byte))};
    }
    case HitCodeAddress:
      return {kHandCursor, FormatString(u"ROM 0x%04X", hit.value)};
    case HitNone:
    default:
      return {};
  }
}

}  // namespace avr
