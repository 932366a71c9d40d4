// Hit tests, scroll ranges and edited bytes of the AVR register tree and memory dump.
#include "avr/viewer_layout.h"

#include <algorithm>

#include "avr/avr.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_hex.h"
#include "model/typed_number.h"

namespace avr {
namespace viewer {

namespace {

// The refusal of a typed text, the text cut to fit.
constexpr size_t kRefusalLength = 96;
// What a typed byte may be: its signed value as the tree shows it, or its unsigned value.
constexpr double kLeastByte = -128, kGreatestByte = 255;

}  // namespace

// Tests run from most to least specific, and kPartRow is what remains. The bit cells are tried
// before the value columns, so they win wherever the two overlap.
int RowPartAt(const RowShape& row, int x, int clientWidth) {
  if (x < row.indent - kExpanderReach) return kNoPart;
  if (!row.hasIcon && row.bitRow && x >= row.indent + kCheckLeft && x < row.indent + kCheckRight) return kPartBit0;
  if (!row.hasValue) return kPartRow;
  const int bitsLeft = clientWidth - kBitsHitLeft;
  // The leftmost cell is bit 7, and every kBitStep pixels to the right lowers the bit by one.
  if (row.namedBits != 0 && x >= bitsLeft && x < clientWidth - kBitsHitRight) return kPartBit7 - (x - bitsLeft) / kBitStep;
  if (!row.bitRow) {
    // The columns are measured from the right edge and include their left border but not their
    // right one, so neighbours share no pixel.
    if (x >= clientWidth - kDecimalFromRight && x < clientWidth - kHexFromRight) return kPartDecimal;
    if (x >= clientWidth - kHexFromRight && x < clientWidth - kCharacterFromRight) return kPartHex;
    if (x >= clientWidth - kCharacterFromRight && x < clientWidth) return kPartCharacter;
  }
  return kPartRow;
}

// Works in pixels, unlike DumpScrollRange, which counts rows. Content shorter than the client gets
// the default range.
ScrollRange TreeScrollRange(int64_t visibleRows, int clientHeight, int64_t offset) {
  const int64_t total = kTreeMargin + kRowHeight * visibleRows;
  ScrollRange range;
  if (total < clientHeight) return range;
  range.maximum = total;
  range.page = clientHeight;
  // Pulls back an offset left too large when rows collapse or the window grows.
  range.position = std::min(offset, total - clientHeight);
  if (range.position < 0) range.position = 0;
  return range;
}

int64_t TreeWheelOffset(const ScrollRange& range, int delta) {
  if (delta == 0) return range.position;
  // Only the sign of delta matters: each call moves one fixed step, down for a negative value.
  const int64_t moved = range.position + (delta < 0 ? kTreeWheelStep : -kTreeWheelStep);
  return std::max<int64_t>(0, std::min(moved, range.maximum - range.page));
}

DumpHit DumpByteAt(int x, int y, uint64_t top, uint64_t size, int characterWidth) {
  DumpHit hit;
  if (x < kHexLeft || y < kHeaderHeight) return hit;
  const uint64_t rowStart = top + kBytesPerRow * static_cast<uint64_t>((y - kHeaderHeight) / kDumpRowHeight);
  if (rowStart >= size) return hit;
  uint64_t index;
  if (x <= kHexRight) {
    index = rowStart + static_cast<uint64_t>((x - kHexLeft) / kByteStep);
  } else if (x >= kCharactersLeft && characterWidth > 0 && (x - kCharactersLeft) / characterWidth < kBytesPerRow) {
    index = rowStart + static_cast<uint64_t>((x - kCharactersLeft) / characterWidth);
    hit.character = true;
  } else {
    return hit;
  }
  // A fresh DumpHit, because `character` may already be set and a miss must not carry it. This
  // happens on a partly filled last row.
  if (index >= size) return DumpHit{};
  hit.index = static_cast<int64_t>(index);
  return hit;
}

ScrollRange DumpScrollRange(uint64_t size, int clientHeight, uint64_t top) {
  ScrollRange range;
  // Rounded up, so a last row holding a single byte can still be reached.
  range.maximum = static_cast<int64_t>((size + kBytesPerRow - 1) / kBytesPerRow);
  const int below = clientHeight - kHeaderHeight;
  // Counts whole rows below the header; a client no taller than the header gives 0.
  range.page = below > 0 ? below / kDumpRowHeight : 0;
  range.position = static_cast<int64_t>(top / kBytesPerRow);
  return range;
}

int64_t DumpWheelRow(const ScrollRange& range, int delta) {
  if (delta == 0) return range.position;
  if (delta > 0) return std::max<int64_t>(0, range.position - kWheelRows);
  // The outer max matters when everything fits on one page: maximum - page is then negative, and
  // the row must stay at 0.
  return std::max<int64_t>(0, std::min(range.position + kWheelRows, range.maximum - range.page));
}

// Hex text is read as an 8-bit pattern, decimal text as a whole number from -128 to 255. Each
// failing path returns with `taken` untouched and a refusal to show.
EditedByte ReadEditedByte(const char16_t* text, bool hexadecimal) {
  if (!text) text = u"";
  EditedByte edited;
  // Blanks alone are no byte in either form (both readers trim by TrimTypedBlanks).
  if (ReadTypedNumber(text).kind == TypedNumberKind::kEmpty) {
    edited.refusal = kEmptyWholeNumberMessage;
    return edited;
  }
  int64_t value = 0;
  if (hexadecimal) {
    const TypedHex read = ReadTypedHex(text);
    if (read.kind == TypedNumberKind::kNotANumber) {
      edited.refusal = FormatString(kNotAHexNumberMessage, text);
      return edited;
    }
    uint64_t pattern = 0;
    if (!read.FitsBits(8, &pattern)) {
      edited.refusal = FormatString(kNotAByteMessage, text);
      return edited;
    }
    value = static_cast<int64_t>(pattern);
  } else {
    const TypedNumber read = ReadTypedNumber(text);
    // 1e-400 reads as 0 but names no whole number.
    const bool notWhole = read.kind == TypedNumberKind::kNumber && (!IsWholeNumber(read.value) || read.tooSmall);
    if (read.kind == TypedNumberKind::kNotANumber || notWhole) {
      char16_t refusal[kRefusalLength];
      FormatTypedNumberRefusal(refusal, kRefusalLength, text, notWhole,
                               NumberFieldTakes({true, kLeastByte, kGreatestByte, false, false}));
      edited.refusal = refusal;
      return edited;
    }
    // Written as a negated range test so that a NaN would be refused as well.
    if (!(read.value >= kLeastByte && read.value <= kGreatestByte)) {
      edited.refusal = FormatString(kNotAByteMessage, text);
      return edited;
    }
    value = static_cast<int64_t>(read.value);
  }
  edited.taken = true;
  // Masking gives negative input its two's complement byte: -1 is stored as 0xFF and -128 as 0x80,
  // while 200 stays 0xC8.
  edited.byte = static_cast<uint8_t>(value & 0xFF);
  return edited;
}

EditedByte ReadEditedCharacter(const char16_t* text) {
  EditedByte edited;
  // Clearing the field is accepted, not refused, and yields the default byte of EditedByte.
  if (!text || !text[0]) {
    edited.taken = true;
    return edited;
  }
  // Only the first character counts; whatever follows it is ignored.
  const int byte = CodePage1251Byte(text[0]);
  if (byte < 0) {
    edited.refusal = FormatString(kNotACharacterByteMessage, UnwritableCharacterRefusal(text, 0).c_str());
    return edited;
  }
  edited.taken = true;
  edited.byte = static_cast<uint8_t>(byte);
  return edited;
}

void NoteByteEdited(AVR* core, const uint8_t* byte) {
  if (!core) return;
  // The byte may lie in any memory of the core (or elsewhere): compare addresses as numbers.
  const uintptr_t at = reinterpret_cast<uintptr_t>(byte), data = reinterpret_cast<uintptr_t>(core->data);
  // Testing `at >= data` first keeps the unsigned subtraction from wrapping for a byte below the
  // data space. Bytes at or past PeripheralSpaceEnd are not reported.
  if (at >= data && at - data < core->PeripheralSpaceEnd()) core->NoteChange();
}

}  // namespace viewer
}  // namespace avr
