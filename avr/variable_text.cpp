// The debugger's value text of a data-segment variable.
#include "avr/variable_text.h"

#include "avr/limits.h"

// Turns a range of data-space bytes into comma-separated hex items, checking each address on its
// own, so a variable that runs past the end still shows its readable part.
std::u16string FormatVariableValue(const uint8_t* data, uint32_t sramSize, int64_t address, int64_t size) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  constexpr size_t kItemLength = 4;  // "0x1F" or "??"
  constexpr size_t kLimit = static_cast<size_t>(avr::limits::kMaxVariableText);
  std::u16string text;
  for (int64_t i = 0; i < size; ++i) {
    const size_t separator = text.empty() ? 0 : 2;
    // Separator and item are counted together, so the text never ends in a dangling comma.
    if (text.size() + separator + kItemLength > kLimit) break;
    if (separator) text += u", ";
    const int64_t at = address + i;
    if (at < 0 || at >= static_cast<int64_t>(sramSize)) {
      text += u"??";
      continue;
    }
    const uint8_t byte = data[at];
    text += u"0x";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}
