// The window-free geometry of the AVR register tree and memory dump: the part of a row under a
// point, the byte under a point, their scroll ranges, and the byte an edited text stands for.
#pragma once
#include <cstdint>
#include <string>

namespace avr {

class AVR;

namespace viewer {

// ---- Register tree rows, in client pixels.
constexpr int kRowHeight = 18;
constexpr int kFirstRowTop = 4;
constexpr int kTopIndent = 10;
constexpr int kLevelIndent = 26;
// The scrolled height is this much more than the rows' heights.
constexpr int kTreeMargin = 8;
// A row belongs to a point from this far left of its indent (its expander).
constexpr int kExpanderReach = 4;
// The check box of a bit row spans [indent + kCheckLeft, indent + kCheckRight).
constexpr int kCheckLeft = 16;
constexpr int kCheckRight = 33;
// Bit boxes: bit 7's column starts at client width - kBitsLeft, the next ones kBitStep apart; a
// point hits them in [client width - kBitsHitLeft, client width - kBitsHitRight).
constexpr int kBitsLeft = 195;
constexpr int kBitStep = 13;
constexpr int kBitsHitLeft = 198;
constexpr int kBitsHitRight = 94;
// Value columns start this far left of the client's right edge: decimal, hexadecimal, character.
constexpr int kDecimalFromRight = 90;
constexpr int kHexFromRight = 60;
constexpr int kCharacterFromRight = 30;
constexpr int kValueColumnWidth = 30;
// A wheel message scrolls the tree this many pixels.
constexpr int kTreeWheelStep = 50;

// Part codes of a row: the row itself (expander, icon, caption), the boxes of bits 0..7 (on a bit
// row part 1 is its check box), and the three value columns.
constexpr int kPartRow = 0;
constexpr int kPartBit0 = 1;
constexpr int kPartBit7 = 8;
constexpr int kPartDecimal = 9;
constexpr int kPartHex = 10;
constexpr int kPartCharacter = 11;
constexpr int kNoPart = -1;

// What a row shows, as far as the hit test needs it.
struct RowShape {
  int indent;
  bool hasIcon;     // an icon that loaded
  bool bitRow;      // shows one bit of its byte as a check box
  bool hasValue;    // shows or edits a byte
  uint8_t namedBits;  // bits shown as boxes (0: none)
};

// The part of a row under x (the point's y lies in the row), or kNoPart left of the row.
int RowPartAt(const RowShape& row, int x, int clientWidth);

// A vertical scroll range in pixels or rows: the bar's maximum and page, and the position.
struct ScrollRange {
  int64_t maximum = 0;
  int64_t page = 0;
  int64_t position = 0;
};

// The tree's range for its visible rows: empty with the offset 0 when they fit, else the whole
// height with the client as page and the offset kept within it.
ScrollRange TreeScrollRange(int64_t visibleRows, int clientHeight, int64_t offset);
// The offset after a wheel message (delta < 0 scrolls down), within 0 and maximum - page.
int64_t TreeWheelOffset(const ScrollRange& range, int delta);

// ---- Memory dump, in client pixels.
constexpr int kHeaderHeight = 20;
constexpr int kAddressColumn = 48;
constexpr int kHexLeft = 50;
constexpr int kByteStep = 16;
constexpr int kDumpRowHeight = 18;
constexpr int kHexRight = 305;  // last pixel of the hexadecimal area
constexpr int kCharactersLeft = 314;
constexpr int kBytesPerRow = 16;
constexpr int kWheelRows = 2;

// The byte under a point, and whether the point lies on its character rather than its hex digits.
struct DumpHit {
  int64_t index = -1;  // -1: no byte
  bool character = false;
};
// `top` is the address of the first row shown; `characterWidth` the width of one character
// (0 before the first paint: the character area then hits nothing).
DumpHit DumpByteAt(int x, int y, uint64_t top, uint64_t size, int characterWidth);

// The dump's range in rows: rows of the data, the whole rows below the header, the first row shown.
ScrollRange DumpScrollRange(uint64_t size, int clientHeight, uint64_t top);
// The first row after a wheel message (delta < 0 scrolls down), within 0 and maximum - page.
int64_t DumpWheelRow(const ScrollRange& range, int delta);

// ---- Edited values.
// Characters of an in-place value editor's text that are read.
constexpr int kMaxEditText = 7;
// What a value editor's text gives: the byte, or the refusal the user is told (the byte stays).
struct EditedByte {
  bool taken = false;
  uint8_t byte = 0;
  std::u16string refusal;
};
// A typed byte, read strictly: in decimal a whole number from -128 to 255 (the byte signed, as the
// tree shows it, or unsigned), in hexadecimal its digits (a sign allowed, "-1" is FF). Anything
// else is refused: an empty text, letters, a fraction, a number no byte holds.
EditedByte ReadEditedByte(const char16_t* text, bool hexadecimal);
constexpr const char16_t* kNotAByteMessage = u"Введено не значение байта (от -128 до 255): \"%s\"";
// A typed character: its byte in the Windows-1251 code page itself (the view shows every byte that
// way, so each comes back as it was), 0 for an empty text. A character the code page has no byte
// for is refused and named (the byte stays).
EditedByte ReadEditedCharacter(const char16_t* text);
constexpr const char16_t* kNotACharacterByteMessage = u"Символ не записан в байт: %s";

// After a viewer wrote a byte between clocks: when the byte is a register of the core's modules
// (data below the peripheral registers' end), the modules that sleep until something changes are
// told. Nothing for other bytes or without a core.
void NoteByteEdited(AVR* core, const uint8_t* byte);

}  // namespace viewer
}  // namespace avr
