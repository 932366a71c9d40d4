// The window-free half of the AVR code view: which program words start instructions or carry
// labels, the scroll clamp, what lies under a point of the listing, and the hints shown for it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "avr/symbols.h"

namespace avr {

class AVR;

namespace listing {

// Geometry of a line, in client pixels.
constexpr int kLineHeight = 16;
constexpr int kMarginWidth = 16;       // breakpoint and program-counter marks
constexpr int kPcBreakpointWidth = 8;  // on the program counter's line only this left part toggles
constexpr int kAddressX = 16;
constexpr int kCodeX = 64;  // the code area starts here
constexpr int kLabelX = 68;
constexpr int kMnemonicX = 198;
constexpr int kOperandsX = 258;
// A label ends at least this far left of the mnemonic column.
constexpr int kLabelGap = 4;
// One mouse-wheel message scrolls this many lines.
constexpr int kWheelLines = 2;
// The buffer an instruction's text is rendered into.
constexpr size_t kInstructionText = 256;

// Cursor indices of the toolkit's cursor table.
constexpr int kArrowCursor = 0;
constexpr int kMoveCursor = 2;
constexpr int kHandCursor = 13;

}  // namespace listing

// Bits of one word's line flags.
constexpr uint8_t kLineInstruction = 1;  // an instruction starts at this word
constexpr uint8_t kLineLabel = 2;        // a code label names this word
constexpr uint8_t kLineBreakpoint = 4;

// The line flags of one marking of the program memory, one byte per word. Empty (no flags) when
// they could not be allocated: the view then draws only its backgrounds.
class LineFlags {
 public:
  bool Exist() const { return flags_ != nullptr; }
  uint32_t Count() const { return count_; }
  // The flags of a word; 0 beyond the marked words (the program memory may have grown since).
  uint8_t At(uint32_t word) const { return word < count_ ? flags_[word] : 0; }
  bool Has(uint32_t word, uint8_t bit) const { return (At(word) & bit) != 0; }
  // Toggles a bit of a marked word; false (nothing changed) beyond them.
  bool Toggle(uint32_t word, uint8_t bit);

 private:
  friend LineFlags MarkInstructions(const uint16_t* flash, uint32_t flashWords, const MapSymbolTable& symbols);
  std::unique_ptr<uint8_t[]> flags_;
  uint32_t count_ = 0;
};

// Marks the words of the program memory: every code label below flashWords gets label and
// instruction start; then from word 0 upwards each word starts an instruction, except that the
// first word of a two-word instruction (JMP, CALL, LDS, STS) takes its second word along when that
// word exists and carries nothing, and carries nothing itself otherwise. No breakpoints.
LineFlags MarkInstructions(const uint16_t* flash, uint32_t flashWords, const MapSymbolTable& symbols);

// The first visible line kept within the program memory for a view of `visibleLines` whole lines.
uint32_t ClampTopLine(uint32_t topLine, uint32_t flashWords, uint32_t visibleLines);

// What lies under a point of the listing, with its value (see DisasmHitKind).
enum DisasmHitKind : int32_t {
  HitNone = 0,
  HitBreakpoint = 1,      // word address of the line
  HitProgramCounter = 2,  // word address of the line
  HitRegister = 3,        // register number
  HitDataAddress = 4,     // data address
  HitCodeAddress = 5,     // word address of a code label
};

struct DisasmHit {
  DisasmHitKind kind = HitNone;
  int32_t value = 0;
  bool operator==(const DisasmHit& o) const { return kind == o.kind && value == o.value; }
};

// Width in pixels of an 8-bit text in the listing's font: the window measures it on the screen,
// tests inject their own.
using CodeTextWidth = std::function<int(const char* text)>;

// The line under a client y for a first visible line (y / line height, truncated towards zero).
int64_t LineAtY(int y, uint32_t topLine);

// The hit at a client point: the margin of instruction lines (on the program counter's line its
// left part is the breakpoint, the rest the counter's mark) and the operands of instructions.
// Nothing outside the program memory, beyond the marked words, or without flags.
DisasmHit HitTestListing(const AVR& core, const LineFlags& flags, uint32_t topLine, int x, int y,
                         const CodeTextWidth& width);

// The hit of x over the operands of one instruction's text as the disassembler writes it
// (mnemonic, blanks, operands separated by ","), the first operand starting at kOperandsX.
DisasmHit HitTestOperands(const char* instruction, const MapSymbolTable& symbols, int x, const CodeTextWidth& width);

// A code label as its line shows it: "name:" when that ends kLabelGap left of the mnemonic column,
// else as much of the name as fits there followed by "...".
std::string ShownLabel(const char* name, const CodeTextWidth& width);
// The whole "name:" of the label under a point when its line shows it cut (for the hint); empty
// anywhere else.
std::u16string CutLabelAt(const AVR& core, const LineFlags& flags, uint32_t topLine, int x, int y,
                          const CodeTextWidth& width);

// The cursor and hint the view shows for a hit; an empty text clears the hint.
struct HoverHint {
  int cursor = listing::kArrowCursor;
  std::u16string text;
};
HoverHint HintFor(const DisasmHit& hit, const AVR& core, const LineFlags& flags);

}  // namespace avr
